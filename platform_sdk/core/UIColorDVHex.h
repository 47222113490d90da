#pragma once

#include <string>

#include "oskit/ui/Color.h"

// Colours from hexadecimal text.
class UIColorDVHex {
public:
    // "#RRGGBB", "0XRRGGBB" or "RRGGBB" between blanks and line breaks, any case; anything else
    // (fewer or more digits) gives the clear colour. A pair that does not begin with a hexadecimal
    // digit counts as 0.
    static oskit::ui::Color colorWithHexString(const std::string& text);
};
