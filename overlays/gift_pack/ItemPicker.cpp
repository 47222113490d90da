/*
 * Holds one slot's candidates, filters them to the row's goods once the panel loads, and serves
 * them to the grid as GroupModel tiles.
 */
#include "overlays/gift_pack/ItemPicker.h"

#include <algorithm>

void ItemPicker::setXslbItemdataArray(const oskit::Value& candidates) {
    m_items = candidates.isArray() ? candidates.array() : std::vector<oskit::Value>();
}

void ItemPicker::viewDidLoad() {
    GoodsPanelController::viewDidLoad();
    // This runs after the base load, so root_goodsid must be set before the view loads or the
    // wrong candidates are dropped.
    getAddData();
}

void ItemPicker::getAddData() {
    std::erase_if(m_items,
                  [&](const oskit::Value& item) { return item["parentid"].intValue() != m_rootGoodsid; });
}

void ItemPicker::popItemImageClick(const GroupModel& model) {
    // The delegate gets the pick before the panel is dismissed.
    transferToDelegate(model, m_index);
    dismiss(true);
}

int ItemPicker::numberOfItems(oskit::ui::CollectionView&, int) {
    return static_cast<int>(m_items.size());
}

oskit::ui::CollectionViewCellPtr ItemPicker::cellForItem(oskit::ui::CollectionView& view,
                                                         oskit::ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell(kCellIdentifier, indexPath);
    const auto index = static_cast<std::size_t>(indexPath.item());
    // A tile past the end of the filtered list is returned unfilled.
    if (cell && index < m_items.size()) {
        showCandidate(*cell, GroupModel::groupModelWithDict(m_items[index]));
    }
    return cell;
}
