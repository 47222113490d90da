#pragma once

#include <string>
#include <string_view>

namespace tavix {

// Percent-encodes every byte of a URL text that may not stand in a URL query (as UTF-8), keeping
// escapes that are already there: "a b%20c" becomes "a%20b%20c", not "...%2520c".
std::string encodeRequestUrl(std::string_view url);

}  // namespace tavix
