// Both shops' item choice and their three purchases: a time-limited pack with its three chosen
// items, the sponsorship pack (claimed at once when the order says it is free) and a
// purchase-limited pack.

#include "oskit/foundation/Log.h"
#include "overlays/gift_pack/Biz.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "overlays/gift_pack/GiftShopController.h"

using oskit::Value;

// --- item choice

void GiftShopController::showSelectMenu(GroupCell&, std::int32_t goodsid, std::int64_t row, std::int64_t column,
                                        std::int64_t column_01_id, std::int64_t column_02_id,
                                        std::int64_t column_03_id) {
    // The slot number (1 to 3) is kept before any check because slotChoice later writes the picked
    // item into m_xslbData at this position.
    m_itempost = static_cast<std::int32_t>(column);
    // With no time-limited items loaded, the tap opens nothing.
    if (m_xslbItems.empty()) {
        return;
    }
    const std::int64_t chosen[] = {column_01_id, column_02_id, column_03_id};
    // GroupCell passes 0 for an empty slot, so candidates gets the pack id and the row's three
    // choices, zeros included.
    m_listData = GiftRequests::candidates(m_xslbItems, goodsid, chosen);
    // When nothing is left to offer, the user is told so and no picker opens.
    if (m_listData.empty()) {
        tell(m_form.noMoreItems);
        return;
    }
    std::shared_ptr<ItemPicker> picker = makePicker();
    picker->setIndex(row);
    picker->setXslbItemdataArray(m_listData);
    picker->setRoot_goodsid(goodsid);
    presentDialog(picker);
}

void GiftShopController::fillSlot(const GroupModel& model, std::int64_t index) {
    auto cell = packTable().cellForRow(oskit::ui::IndexPath{0, static_cast<int>(index)});
    auto* groupCell = dynamic_cast<GroupCell*>(cell.get());
    // A row whose cell is not a GroupCell, or that has no select block, takes no choice.
    if (groupCell && groupCell->selectBlock()) {
        groupCell->selectBlock()(true, model);
    }
}

GroupCell::SelectBlock GiftShopController::slotChoice(std::size_t row) {
    std::weak_ptr<GiftShopController> weak = selfAs<GiftShopController>();
    // The block holds the shop weakly, so calling it after the shop is gone does nothing, and it
    // checks the row against m_xslbData before writing. A false flag skips the choice but still
    // reloads the table.
    return [weak, row](bool flag, const GroupModel& item) {
        auto shop = weak.lock();
        if (!shop || row >= shop->m_xslbData.size()) {
            return;
        }
        if (flag) {
            shop->m_xslbData[row].chooseItem(shop->m_itempost, item);
        }
        shop->packTable().reloadData();
    };
}

// --- purchases

void GiftShopController::order(const Value& activity, const Value& goods, const Value& amount,
                               const std::string& subids,
                               std::function<void(GiftShopController&, const Value&)> paid,
                               std::function<void(GiftShopController&)> refused) {
    GiftRequests::order<GiftShopController>(selfAs<GiftShopController>(), activity, goods, amount, subids,
                                            std::move(paid), std::move(refused));
}

void GiftShopController::invoiceRecordsListCellBtnClick(oskit::ui::Button&, const std::string& lable01,
                                                        const std::string& lable02, const std::string& lable03,
                                                        const std::string& subids, const std::string& goodsid,
                                                        const std::string& amount) {
    // A name still reading kEmptySlot means that slot was never filled; all three must be chosen
    // before ordering.
    if (lable01 == kEmptySlot || lable02 == kEmptySlot || lable03 == kEmptySlot) {
        tell(m_form.chooseThree);
        return;
    }
    order(m_xslbActivityId, goodsid, amount, subids, [](GiftShopController& shop, const Value& reply) {
        oskit::nsLogDebug("--%s--", reply.description().c_str());
        shop.m_orders.pay(reply);
    });
    // The shop closes as soon as the order is sent; the reply is paid later through m_orders.
    close();
}

void GiftShopController::zzlbOnclick() {
    // m_zzlbIsPay decides the tap: kClaim claims at once, kBuy orders, and any other value does
    // nothing.
    if (m_zzlbIsPay == kClaim) {
        getzzlbDatalingqu();
        return;
    }
    if (m_zzlbIsPay != kBuy) {
        return;
    }
    // The shop stays open until the reply: another tap meanwhile would pay the same pack twice.
    if (m_sponsorOrdering) {
        oskit::nsLogText("gift shop: the sponsorship's order is on its way; this tap orders nothing");
        return;
    }
    // Both the paid and the refused callback clear the flag, so after a refused order the next tap
    // can try again.
    m_sponsorOrdering = true;
    order(
        std::to_string(m_zzActivityId.intValue()), std::to_string(m_zzGoodsId.intValue()), m_zzPrice, "",
        [](GiftShopController& shop, const Value& reply) {
            shop.m_sponsorOrdering = false;
            // A free order is claimed at once and the shop stays open for the pop-up; otherwise
            // the reply is paid and the shop closes.
            if (reply["data"]["is_free"].description() == "1") {
                shop.getzzlbDatalingqu();
                return;
            }
            shop.m_orders.pay(reply);
            shop.close();
        },
        [](GiftShopController& shop) { shop.m_sponsorOrdering = false; });
}

void GiftShopController::getzzlbDatalingqu() {
    // A closed shop claims after its paid sponsorship's result (or a free order's reply): it lives
    // on until the claimed goods are shown.
    std::shared_ptr<GiftShopController> keep = m_orders.isClosed() ? selfAs<GiftShopController>() : nullptr;
    request(GiftPath::kReceiveGift, GiftRequests::claimBody(m_zzActivityId),
            [keep](GiftShopController& shop, const Value& data) {
                (void)keep;
                // The claim reply's goodslist becomes the pop-up's data, which toPop(1) then
                // shows.
                shop.m_popData = data["goodslist"];
                shop.toPop(1);
            });
}

void GiftShopController::xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                                          const std::string& aomunt) {
    // No item choice is needed here: the order goes out with empty subids and the shop closes
    // without waiting.
    order(activityId, goodsid, aomunt, "",
          [](GiftShopController& shop, const Value& reply) { shop.m_orders.pay(reply); });
    close();
}
