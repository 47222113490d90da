#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavix {

// Cuts text longer than `maxLength` UTF-16 units at the start of the user-perceived character
// (base plus combining marks, emoji sequences, surrogate pairs) that contains that index, so
// no such sequence is split.
std::u16string truncateToComposedCharacters(std::u16string_view text, size_t maxLength);
// The same on UTF-8 text; the maximum still counts UTF-16 units.
std::string truncateToComposedCharacters(std::string_view utf8, size_t maxLength);

}  // namespace tavix
