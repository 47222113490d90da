// The landscape shop's lists: each table answers from its own list, whichever tab is current.

#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "overlays/gift_pack/LandscapeRowConstraints.h"
#include "overlays/gift_pack/MZzlbCellLandes.h"

// Any table other than the time-limited one counts from m_xglbData, whichever tab is current.
int DiscountGiftLayout::numberOfRows(oskit::ui::TableView& tableView, int) {
    const bool timeLimited = &tableView == &m_views.xslbTableView();
    return static_cast<int>(timeLimited ? m_xslbData.size() : m_xglbData.size());
}

// Same table test as the row count, with one fixed height per table.
std::optional<double> DiscountGiftLayout::heightForRow(oskit::ui::TableView& tableView, oskit::ui::IndexPath) {
    return &tableView == &m_views.xslbTableView() ? kTimeLimitedRowHeight : kPurchaseLimitedRowHeight;
}

oskit::ui::TableViewCellPtr DiscountGiftLayout::cellForRow(oskit::ui::TableView& tableView,
                                                           oskit::ui::IndexPath indexPath) {
    // A negative row turns into a huge unsigned value here and fails the bound checks below.
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (&tableView == &m_views.xslbTableView()) {
        auto cell = tableView.dequeueReusableCell(GroupLandseCellTableViewCell::kReuseIdentifier, indexPath);
        auto* groupCell = dynamic_cast<GroupLandseCellTableViewCell*>(cell.get());
        // A cell of another type, or a row past the data, is returned unconfigured.
        if (groupCell && row < m_xslbData.size()) {
            groupCell->setDelegate(std::static_pointer_cast<GroupLandseCellTableDelegate>(self()));
            groupCell->setTableView(std::static_pointer_cast<oskit::ui::TableView>(tableView.shared_from_this()));
            // slotChoice(row) gives the row the block that applies picks from the item picker.
            groupCell->setSelectBlock(slotChoice(row));
            LandscapeRowConstraints::constrainGroupRow(*groupCell, tableView);
            groupCell->setModel(m_xslbData[row]);
        }
        return cell;
    }
    auto cell = tableView.dequeueReusableCell(XglbLandesCell::kReuseIdentifier, indexPath);
    auto packCell = std::dynamic_pointer_cast<XglbLandesCell>(cell);
    if (packCell && row < m_xglbData.size()) {
        // Held weakly for mxglbCell. It is the last pack cell configured, not necessarily a
        // visible one.
        m_lastXglbCell = packCell;
        packCell->setBackgroundColor(oskit::ui::Color::clear());
        // Rows are constrained against the purchase-limited tab's title bar.
        LandscapeRowConstraints::constrainLimitedRow(*packCell,
                                                     *m_views.tab(DiscountGiftLayoutViews::kPurchaseLimited).titleBar);
        fillPackRow(*packCell, row);
    }
    return cell;
}

// The collection counts the sponsorship items, whichever tab is current.
int DiscountGiftLayout::numberOfItems(oskit::ui::CollectionView&, int) {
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
    // Cells are square, with their side derived from the sponsorship container's current width.
    const double side =
        MZzlbCellLandes::itemSide(m_views.tab(DiscountGiftLayoutViews::kSponsorship).container->bounds().size.width);
    return oskit::ui::Size{side, side};
}
