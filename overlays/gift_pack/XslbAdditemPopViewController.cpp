#include "overlays/gift_pack/XslbAdditemPopViewController.h"

#include <cmath>

#include "oskit/ui/Screen.h"

using oskit::ui::Rect;

XslbAdditemPopViewController::Frames XslbAdditemPopViewController::framesFor(oskit::ui::Size size) {
    const double W = size.width;
    const double H = size.height;
    const double w = W - 40;
    const double h0 = H / 2 - 120;
    const double x0 = W / 2 - w / 2;
    const double y0 = H / 2 - h0 / 2;
    // Only 667 and 812 have frames of their own; a tie goes to the smaller set.
    const bool tall = std::abs(H - 812) < std::abs(H - 667);
    if (tall) {
        return {Rect(x0, y0, w, H / 2 - 120), Rect(w - 10, y0 - 10, 40, 40), Rect(x0, y0 + 7, w, 20),
                Rect(x0 + 10, y0 + 40, w - 20, H / 2 - 212)};
    }
    // The grid is as tall as two rows of tiles, names and all (at 667 points H / 2 - 190 cut the
    // second row's names off), and ends above the panel's foot.
    return {Rect(x0, y0, w, H / 2 - 100), Rect(w - 10, y0 - 10, 40, 40), Rect(x0, y0 + 5, w, 20),
            Rect(x0 + 10, y0 + 40, w - 20, H / 2 - 162)};
}

void XslbAdditemPopViewController::addView() {
    const oskit::ui::Size screen = oskit::ui::Screen::main().size();
    const Frames frames = framesFor(screen);
    oskit::ui::FlowLayout layout = portraitGridLayout(screen.width);
    layout.itemSize.width = PopCell::columnWidth(screen.width);
    buildViews(kTitle, layout, frames.grid, [] { return std::make_shared<PopCell>(kCellIdentifier); });
    root_view().setFrame(frames.panel);
    root_back_img().setFrame(frames.close);
    root_title().setFrame(frames.title);
}
