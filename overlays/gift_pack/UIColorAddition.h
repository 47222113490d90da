#pragma once

#include <cstdint>
#include <string>

#include "oskit/ui/Color.h"

// Colours of the overlays from plain numbers and text.
class UIColorAddition {
public:
    // Opaque; each component is the byte over 255.
    static oskit::ui::Color colorWithRed(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // The platform SDK's hexadecimal rule: "#RRGGBB", "0XRRGGBB" or "RRGGBB" between blanks, any
    // case; anything else is the clear colour.
    static oskit::ui::Color colorWithHexString(const std::string& text);
};
