#pragma once

#include <string>
#include <string_view>

namespace oskit {

// A file name for any text (a suite name, a database name from a game) that stays one name inside
// its folder: letters, digits, '-', '_' and a '.' that is not the first byte are kept; every
// other byte is written as %XX (so '/', a leading '.', NUL and '%' itself never appear raw), and
// the empty text becomes "%". Different texts give different names.
std::string escapedFileName(std::string_view text);

}  // namespace oskit
