/*
 * Holds the goods entries of a reward pop-up and feeds them to its grid, one tile each. The type
 * chooses whether a tile gets a gift record or a prize record. A tap on the panel informs the
 * delegate before the base class dismisses the pop-up.
 */
#include "overlays/gift_pack/RewardPopup.h"

#include "overlays/gift_pack/RewardTile.h"

void RewardPopup::setItemdataArray(const oskit::Value& goods) {
    // Anything but an array empties the list, so the grid shows no tiles.
    m_items = goods.isArray() ? goods.array() : std::vector<oskit::Value>();
}

void RewardPopup::chose_item_Image() {
    // With no delegate set, only the dismissal happens.
    if (auto delegate = m_delegate.lock()) {
        delegate->poptransferData("t");
    }
    GoodsPanelController::chose_item_Image();
}

int RewardPopup::numberOfItems(oskit::ui::CollectionView&, int) {
    return static_cast<int>(m_items.size());
}

oskit::ui::CollectionViewCellPtr RewardPopup::cellForItem(oskit::ui::CollectionView& view,
                                                          oskit::ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell(kCellIdentifier, indexPath);
    auto* tile = dynamic_cast<RewardTile*>(cell.get());
    const std::size_t index = static_cast<std::size_t>(indexPath.item());
    // A cell of another class, or an index past the list, is returned unfilled.
    if (tile && index < m_items.size()) {
        if (m_type == kGiftGoods) {
            tile->setGiftmodel(PopgiftModel::PopgiftDict(m_items[index]));
        } else {
            tile->setModel(PopDialogModel::PopDialogDict(m_items[index]));
        }
    }
    return cell;
}
