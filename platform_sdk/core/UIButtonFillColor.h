#pragma once

#include <cstdint>

#include "oskit/ui/Button.h"

// Button backgrounds of one colour per state.
class UIButtonFillColor {
public:
    // The background image for `state` becomes the one-point image of the colour.
    static void setBackgroundColor(oskit::ui::Button& button, const oskit::ui::Color& color,
                                   std::uint32_t state);
    static oskit::ui::ImagePtr imageWithColor(const oskit::ui::Color& color);
};
