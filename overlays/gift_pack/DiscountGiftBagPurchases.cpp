// The shop's item choice and its three purchases: a time-limited pack with its three chosen items,
// the sponsorship pack (claimed at once when the order says it is free) and a purchase-limited pack.

#include <algorithm>

#include "oskit/foundation/Log.h"
#include "overlays/gift_pack/Biz.h"
#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "shell/qy_sdk/PreservationData.h"

using oskit::Value;

// Records the tapped slot's column before anything else, so m_itempost always holds the column of
// the last tapped slot, even when no picker opens.
void DiscountGiftBag::showSelectMenu(GroupCell&, std::int32_t goodsid, std::int64_t row, std::int64_t column,
                                     std::int64_t column_01_id, std::int64_t column_02_id,
                                     std::int64_t column_03_id) {
    m_itempost = static_cast<std::int32_t>(column);
    // With no item pool loaded yet, the tap does nothing at all, not even an alert.
    if (m_xslbItems.empty()) {
        return;
    }
    // The three ids currently in the row's slots go with the pack's goodsid to candidates, which
    // builds the picker's list.
    const std::int64_t chosen[] = {column_01_id, column_02_id, column_03_id};
    m_listData = GiftRequests::candidates(m_xslbItems, goodsid, chosen);
    // An empty candidate list raises an alert instead of opening a picker with nothing in it.
    if (m_listData.empty()) {
        showAlertControllerWithMessage(kNoMoreItems);
        return;
    }
    // The picker gets the row as its index, the same kind of row index transferData uses to find a
    // cell in section 0.
    auto picker = std::make_shared<XslbAdditemPopViewController>();
    picker->setIndex(row);
    picker->setXslbItemdataArray(m_listData);
    picker->setRoot_goodsid(goodsid);
    picker->setDelegate(std::static_pointer_cast<XslbAdditemPopViewDelegate>(self()));
    presentDialog(picker);
}

// Looks up the table's cell at row index in section 0 and hands the picked model to its select
// block with true. If no cell comes back, or the cell has no block, the pick is dropped.
void DiscountGiftBag::transferData(const GroupModel& model, std::int64_t index) {
    auto cell = m_table->cellForRow(oskit::ui::IndexPath{0, static_cast<int>(index)});
    auto* groupCell = dynamic_cast<GroupCell*>(cell.get());
    if (groupCell && groupCell->selectBlock()) {
        groupCell->selectBlock()(true, model);
    }
}

// Every purchase goes through here, passing this shop as self() to the shared order request. The
// paid callback receives the shop and the reply as arguments.
void DiscountGiftBag::order(const Value& activity, const Value& goods, const Value& amount, const std::string& subids,
                            std::function<void(DiscountGiftBag&, const Value&)> paid) {
    GiftRequests::order<DiscountGiftBag>(self(), activity, goods, amount, subids, std::move(paid));
}

void DiscountGiftBag::invoiceRecordsListCellBtnClick(oskit::ui::Button&, const std::string& lable01,
                                                     const std::string& lable02, const std::string& lable03,
                                                     const std::string& subids, const std::string& goodsid,
                                                     const std::string& amount) {
    // All three slots must hold an item. A slot whose label is still kEmptySlot stops the order
    // with an alert.
    if (lable01 == kEmptySlot || lable02 == kEmptySlot || lable03 == kEmptySlot) {
        showAlertControllerWithMessage(kChooseThree);
        return;
    }
    // The shop closes right after sending. The callback gets the shop as its argument instead of
    // capturing it, and the reply is logged and then paid through m_orders.
    order(m_xslbActivityId, goodsid, amount, subids, [](DiscountGiftBag& shop, const Value& reply) {
        oskit::nsLogText("--" + reply.description() + "--");
        shop.m_orders.pay(reply);
    });
    close();
}

// m_zzlbIsPay picks the action: kClaim claims at once, kBuy places an order, and any other state
// does nothing.
void DiscountGiftBag::zzlbOnclick() {
    if (m_zzlbIsPay == kClaim) {
        getzzlbDatalingqu();
        return;
    }
    if (m_zzlbIsPay != kBuy) {
        return;
    }
    // The ids go through intValue and back to decimal text, and the order carries no sub-item ids.
    order(std::to_string(m_zzActivityId.intValue()), std::to_string(m_zzGoodsId.intValue()), m_zzPrice, "",
          [](DiscountGiftBag& shop, const Value& reply) {
              // A free order skips payment: the gift is claimed at once and the shop stays open.
              // Otherwise payment starts and the shop closes.
              if (reply["data"]["is_free"].description() == "1") {
                  shop.getzzlbDatalingqu();
                  return;
              }
              shop.m_orders.pay(reply);
              shop.close();
          });
}

// Claims the sponsorship gift for m_zzActivityId and shows the returned goodslist in popup 1.
void DiscountGiftBag::getzzlbDatalingqu() {
    request(GiftPath::kReceiveGift, GiftRequests::claimBody(m_zzActivityId), [](DiscountGiftBag& shop, const Value& data) {
        shop.m_popData = data["goodslist"];
        shop.toPop(1);
    });
}

void DiscountGiftBag::xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                                       const std::string& aomunt) {
    // Purchase-limited packs carry no chosen items, so subids is empty. The shop closes right
    // after the order is sent.
    order(activityId, goodsid, aomunt, "", [](DiscountGiftBag& shop, const Value& reply) { shop.m_orders.pay(reply); });
    close();
}
