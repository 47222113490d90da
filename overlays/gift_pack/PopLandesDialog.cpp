/*
 * Builds the landscape pop-up's views with 95-point tiles and no grid frame, then places them.
 */
#include "overlays/gift_pack/PopLandesDialog.h"

#include "overlays/gift_pack/RewardTile.h"

void PopLandesDialog::addView() {
    buildViews(kTitle, landscapeGridLayout(), {},
               [] { return std::make_shared<PopzpLandesCell>(kCellIdentifier); });
    placeLandscape();
}
