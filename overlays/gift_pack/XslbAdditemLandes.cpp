/*
 * Builds the landscape picker from SxlbPocCell tiles on the landscape grid, then places it.
 */
#include "overlays/gift_pack/XslbAdditemLandes.h"

void XslbAdditemLandes::addView() {
    buildViews(kTitle, landscapeGridLayout(), {},
               [] { return std::make_shared<SxlbPocCell>(kCellIdentifier); });
    placeLandscape();
}
