#include "overlays/gift_pack/XslbAdditemLandes.h"

void XslbAdditemLandes::addView() {
    buildViews(kTitle, landscapeGridLayout(), {},
               [] { return std::make_shared<SxlbPocCell>(kCellIdentifier); });
    placeLandscape();
}

void XslbAdditemLandes::showCandidate(oskit::ui::CollectionViewCell& tile, const GroupModel& candidate) {
    if (auto* cell = dynamic_cast<SxlbPocCell*>(&tile)) {
        cell->setModel(candidate);
        cell->setDelegate(std::dynamic_pointer_cast<SxlbPocCellDelegate>(shared_from_this()));
    }
}

void XslbAdditemLandes::transferToDelegate(const GroupModel& model, std::int64_t index) {
    if (auto delegate = m_delegate.lock()) {
        delegate->transferData(model, index);
    }
}
