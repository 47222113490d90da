/*
 * Lays out the portrait reward pop-up from the main screen's size. The panel is 40 points narrower
 * than the screen and centred on it, with the grid inset inside it and three tiles a row.
 */
#include "overlays/gift_pack/PopDialog.h"

#include "oskit/ui/Screen.h"
#include "overlays/gift_pack/RewardTile.h"

using oskit::ui::Rect;

void PopDialog::addView() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    // On a 375×667 screen, w is 335, h0 is 213.5, x0 is 20 and y0 is 226.75, so the panel is 233.5
    // points high.
    const double w = screen.width - 40;
    const double h0 = screen.height / 2 - 120;
    const double x0 = screen.width / 2 - w / 2;
    const double y0 = screen.height / 2 - h0 / 2;
    buildViews(kTitle, portraitGridLayout(screen.width),
               Rect(x0 + 10, y0 + 40, w - 20, screen.height / 2 - 190),
               [] { return std::make_shared<PopzpCellCollectionViewCell>(kCellIdentifier); });
    root_view().setFrame(Rect(x0, y0, w, screen.height / 2 - 100));
    root_back_img().setFrame(Rect(w - 10, y0 - 10, 40, 40));
    root_title().setFrame(Rect(x0, y0 + 5, w, 20));
}
