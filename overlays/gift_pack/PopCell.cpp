/*
 * Sizes a prop tile from a third of the main screen's width less 72 points.
 */
#include "overlays/gift_pack/PopCell.h"

#include "oskit/ui/Screen.h"

double PopCell::columnWidth(double screenWidth) {
    // Example: a 375-point screen gives (375 - 72) / 3 = 101.
    return static_cast<float>((static_cast<float>(screenWidth) - 40.0f - 20.0f - 12.0f) / 3.0f);
}

PopCell::PopCell(std::string reuseIdentifier)
    : PropTile(std::move(reuseIdentifier), columnWidth(oskit::ui::Screen::main().size().width) / 2 - 30,
               columnWidth(oskit::ui::Screen::main().size().width), 0) {}
