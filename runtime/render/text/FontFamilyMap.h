#pragma once

#include <string>

namespace tavix {

// The platform family for a web font-family name (the Chinese system families and their usual
// Latin names); any other name comes back unchanged.
std::string mapFontFamily(const std::string& name);

// The first family of a CSS family list ("'Microsoft YaHei', Arial, sans-serif"), without quotes
// and surrounding blanks; the text itself when it is no list.
std::string firstFontFamily(const std::string& list);

}  // namespace tavix
