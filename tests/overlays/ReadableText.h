#pragma once

#include <string>
#include <vector>

#include "oskit/ui/Color.h"
#include "oskit/ui/Geometry.h"
#include "oskit/ui/View.h"

// How readable each text of a screen is, measured on its rendered pixels: the glyphs of every
// visible label and button title are found by drawing the text in black and then in white (the
// pixels that change are the glyphs), and their colour is compared with what the screen shows
// under those pixels once the text is taken away.
namespace readabletext {

struct Reading {
    std::string text;
    oskit::ui::Rect frame;  // in the window
    // The contrast ratio (1 to 21) that nine in ten of the text's glyph pixels reach against the
    // pixel under them; 1 when no glyph shows at all.
    double contrast = 1;
    // The share of the text's glyphs that reach the screen (views on top or clipping take the rest).
    double shown = 0;
};

// The contrast ratio of two opaque colours (WCAG: lighter + 0.05 over darker + 0.05).
double contrastRatio(const oskit::ui::Color& a, const oskit::ui::Color& b);

// Every visible text under `root` (a window, or any view of one), back to front; with `only`, the
// texts inside that view alone (the front dialog's, whose dimmed background hides the rest).
// Texts that lie wholly outside the window or their clipping views are left out, and so are texts a
// scrolling list cuts off (the player scrolls them in to read them).
std::vector<Reading> readTexts(oskit::ui::View& root, const oskit::ui::View* only = nullptr);

// The texts that read worse than `minimum` or that show less than `minimumShown` of their glyphs,
// one line each ("text" at (x, y): contrast C, shown S), for a test's failure message; empty when
// every text reads.
std::string unreadable(const std::vector<Reading>& readings, double minimum = 4.5, double minimumShown = 0.9);

}  // namespace readabletext
