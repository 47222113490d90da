// The landscape shop's lists, its item choice and its three purchases: a time-limited pack with
// its three chosen items, the sponsorship pack (claimed at once when the order says it is free)
// and a purchase-limited pack.

#include "oskit/foundation/Log.h"
#include "overlays/gift_pack/Biz.h"
#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/GiftRequests.h"
#include "overlays/gift_pack/LandscapeRowConstraints.h"
#include "overlays/gift_pack/MZzlbCellLandes.h"
#include "overlays/gift_pack/XglbModel.h"

using oskit::Value;

namespace {

// Fixed row heights. Any table that is not the time-limited one uses the purchase-limited height.
constexpr double kTimeLimitedRowHeight = 110;
constexpr double kPurchaseLimitedRowHeight = 140;

}  // namespace

// --- item choice

void DiscountGiftLayout::showSelectMenu(GroupCell&, std::int32_t goodsid, std::int64_t row, std::int64_t column,
                                        std::int64_t column_01_id, std::int64_t column_02_id,
                                        std::int64_t column_03_id) {
    // Set before the early returns, so m_itempost always holds the column of the last tapped slot.
    // The select block later passes it to chooseItem.
    m_itempost = static_cast<std::int32_t>(column);
    // With no item pool loaded, the tap does nothing and shows no toast.
    if (m_xslbItems.empty()) {
        return;
    }
    // The ids now in the row's three slots go with goodsid to candidates, which builds the
    // picker's list.
    const std::int64_t chosen[] = {column_01_id, column_02_id, column_03_id};
    m_listData = GiftRequests::candidates(m_xslbItems, goodsid, chosen);
    // An empty list is toasted instead of opening an empty picker.
    if (m_listData.empty()) {
        toast(kNoMoreItems);
        return;
    }
    auto picker = std::make_shared<XslbAdditemLandes>();
    // The row becomes the picker's index, the same row index transferData uses to find a cell.
    picker->setIndex(row);
    picker->setXslbItemdataArray(m_listData);
    picker->setRoot_goodsid(goodsid);
    picker->setDelegate(std::static_pointer_cast<XslbAdditemLandesDelegate>(self()));
    presentDialog(picker);
}

void DiscountGiftLayout::transferData(const GroupModel& model, std::int64_t index) {
    // Looks up the time-limited table's cell at the index in section 0. If no cell or no select
    // block is found, the pick is dropped.
    auto cell = m_views.xslbTableView().cellForRow(oskit::ui::IndexPath{0, static_cast<int>(index)});
    auto* groupCell = dynamic_cast<GroupCell*>(cell.get());
    if (groupCell && groupCell->selectBlock()) {
        // true marks a real pick, so the block fills the slot before reloading.
        groupCell->selectBlock()(true, model);
    }
}

// --- purchases

void DiscountGiftLayout::order(const Value& activity, const Value& goods, const Value& amount, const std::string& subids,
                               std::function<void(DiscountGiftLayout&, const Value&)> paid) {
    // Every purchase funnels through here with the shop held as self(). The paid callback gets the
    // shop and the reply as arguments.
    GiftRequests::order<DiscountGiftLayout>(self(), activity, goods, amount, subids, std::move(paid));
}

void DiscountGiftLayout::invoiceRecordsListCellBtnClick(oskit::ui::Button&, const std::string& lable01,
                                                        const std::string& lable02, const std::string& lable03,
                                                        const std::string& subids, const std::string& goodsid,
                                                        const std::string& amount) {
    // A slot still labelled kEmptySlot stops the order with a toast.
    if (lable01 == kEmptySlot || lable02 == kEmptySlot || lable03 == kEmptySlot) {
        toast(kChooseThree);
        return;
    }
    // The shop closes right after sending. The reply later starts payment through m_orders on the
    // shop passed in.
    order(m_xslbActivityId, goodsid, amount, subids,
          [](DiscountGiftLayout& shop, const Value& reply) { shop.m_orders.pay(reply); });
    close();
}

void DiscountGiftLayout::zzlbOnclick() {
    // m_zzlbIsPay picks the action: kClaim claims, kBuy orders, and any other state is ignored.
    if (m_zzlbIsPay == kClaim) {
        getzzlbDatalingqu();
        return;
    }
    if (m_zzlbIsPay != kBuy) {
        return;
    }
    // The ids are sent as decimal text from intValue, with no sub-item ids.
    order(std::to_string(m_zzActivityId.intValue()), std::to_string(m_zzGoodsId.intValue()), m_zzPrice, "",
          [](DiscountGiftLayout& shop, const Value& reply) {
              // When the reply's data.is_free reads "1", the gift is claimed and the shop stays
              // open. Otherwise payment starts and the shop closes.
              if (reply["data"]["is_free"].description() == "1") {
                  shop.getzzlbDatalingqu();
                  return;
              }
              shop.m_orders.pay(reply);
              shop.close();
          });
}

void DiscountGiftLayout::getzzlbDatalingqu() {
    // A closed shop claims after its paid sponsorship's result: it lives on until the claimed
    // goods are shown.
    std::shared_ptr<DiscountGiftLayout> keep = m_orders.isClosed() ? self() : nullptr;
    // While the shop is open, keep is null and the request adds no reference. Once closed, the
    // lambda's copy holds the shop until the reply has run.
    request(GiftPath::kReceiveGift, GiftRequests::claimBody(m_zzActivityId),
            [keep](DiscountGiftLayout& shop, const Value& data) {
                (void)keep;
                // The goods list is stored before toPop(1) so the popup has the claimed goods.
                shop.m_popData = data["goodslist"];
                shop.toPop(1);
            });
}

void DiscountGiftLayout::xglbBuyItemClick(const std::string& activityId, const std::string& goodsid,
                                          const std::string& aomunt) {
    // Purchase-limited packs send no sub-item ids, and the shop closes right after the order is
    // sent.
    order(activityId, goodsid, aomunt, "", [](DiscountGiftLayout& shop, const Value& reply) { shop.m_orders.pay(reply); });
    close();
}

// --- lists: each table answers from its own list, whichever tab is current

int DiscountGiftLayout::numberOfRows(oskit::ui::TableView& tableView, int) {
    // Any table other than the time-limited one counts from m_xglbData, whichever tab is current.
    const bool timeLimited = &tableView == &m_views.xslbTableView();
    return static_cast<int>(timeLimited ? m_xslbData.size() : m_xglbData.size());
}

std::optional<double> DiscountGiftLayout::heightForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath) {
    // Same table test as the row count, with one height per table.
    return &tableView == &m_views.xslbTableView() ? kTimeLimitedRowHeight : kPurchaseLimitedRowHeight;
}

oskit::ui::TableViewCellPtr DiscountGiftLayout::cellForRow(oskit::ui::TableView& tableView,
                                                           oskit::ui::IndexPath indexPath) {
    // A negative row becomes a huge unsigned value and fails the bound checks below.
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (&tableView == &m_views.xslbTableView()) {
        auto cell = tableView.dequeueReusableCell(GroupLandseCellTableViewCell::kReuseIdentifier, indexPath);
        auto* groupCell = dynamic_cast<GroupLandseCellTableViewCell*>(cell.get());
        // A cell of another type, or a row past m_xslbData, is returned unconfigured.
        if (groupCell && row < m_xslbData.size()) {
            groupCell->setDelegate(std::static_pointer_cast<GroupLandseCellTableDelegate>(self()));
            groupCell->setTableView(std::static_pointer_cast<oskit::ui::TableView>(tableView.shared_from_this()));
            std::weak_ptr<DiscountGiftLayout> weak = self();
            // Captures the shop weakly and the row by value. If the shop is gone or its data has
            // shrunk below the row, the call does nothing.
            groupCell->setSelectBlock([weak, row](bool flag, const GroupModel& item) {
                auto shop = weak.lock();
                if (!shop || row >= shop->m_xslbData.size()) {
                    return;
                }
                // With flag false nothing is chosen and the table only reloads. For example, after
                // tapping column 1 on row 2, a pick passes 1 and the item to chooseItem on
                // m_xslbData[2].
                if (flag) {
                    shop->m_xslbData[row].chooseItem(shop->m_itempost, item);
                }
                // The whole table reloads so the row redraws from its updated model.
                shop->m_views.xslbTableView().reloadData();
            });
            LandscapeRowConstraints::constrainGroupRow(*groupCell, tableView);
            groupCell->setModel(m_xslbData[row]);
        }
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(XglbLandesCell::kReuseIdentifier, indexPath);
    auto packCell = std::dynamic_pointer_cast<XglbLandesCell>(cell);
    if (packCell && row < m_xglbData.size()) {
        // Kept weakly for mxglbCell. It is the last pack cell configured, not necessarily a
        // visible one.
        m_lastXglbCell = packCell;
        packCell->setBackgroundColor(oskit::ui::Color::clear());
        LandscapeRowConstraints::constrainLimitedRow(*packCell,
                                                     *m_views.tab(DiscountGiftLayoutViews::kPurchaseLimited).titleBar);
        // The offset is reset so a reused cell does not keep another row's scroll position.
        packCell->setCollectionViewOffsetX(0);
        packCell->setXglbmodel(XglbModel::XglbWithDict(m_xglbData[row]));
        packCell->setDelegate(std::static_pointer_cast<XglbLandesCellDelegate>(self()));
        // The row's goods_list feeds the cell's item model.
        packCell->setItemmodel(m_xglbData[row]["goods_list"]);
    }
    return cell;
}

int DiscountGiftLayout::numberOfItems(oskit::ui::CollectionView&, int) {
    // The collection counts the sponsorship items, whichever tab is current.
    return static_cast<int>(m_zzlbItems.size());
}

oskit::ui::CollectionViewCellPtr DiscountGiftLayout::cellForItem(oskit::ui::CollectionView& view,
                                                                 oskit::ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell(MZzlbCellLandes::kReuseIdentifier, indexPath);
    const std::size_t item = static_cast<std::size_t>(indexPath.item());
    // A cell of another type, or an item past m_zzlbItems, is returned unconfigured.
    if (auto* card = dynamic_cast<MZzlbCellLandes*>(cell.get()); card && item < m_zzlbItems.size()) {
        card->setZzlbmodel(GroupModel::groupModelWithDict(m_zzlbItems[item]));
    }
    return cell;
}

std::optional<oskit::ui::Size> DiscountGiftLayout::sizeForItem(oskit::ui::CollectionView&, oskit::ui::IndexPath) {
    // The side follows the sponsorship container's current width, and the cells are square.
    const double side =
        MZzlbCellLandes::itemSide(m_views.tab(DiscountGiftLayoutViews::kSponsorship).container->bounds().size.width);
    return oskit::ui::Size{side, side};
}
