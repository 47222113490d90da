#pragma once

#include <string_view>

#include "oskit/foundation/AsciiClass.h"

namespace tavix {

// The text without leading and trailing white space (header names, values and directives).
inline std::string_view trimWhitespace(std::string_view text) {
    while (!text.empty() && oskit::asciiIsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && oskit::asciiIsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace tavix
