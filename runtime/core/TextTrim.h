#pragma once

#include <cctype>
#include <string_view>

namespace tavix {

// The text without leading and trailing white space (header names, values and directives).
inline std::string_view trimWhitespace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace tavix
