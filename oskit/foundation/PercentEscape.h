#pragma once

#include <string>
#include <string_view>

namespace oskit {

// Every byte but ASCII letters, digits and the characters of `keptPunctuation` written as %XX
// (upper-case hex).
std::string percentEscaped(std::string_view bytes, std::string_view keptPunctuation);

}  // namespace oskit
