#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace oskit {

// Every byte but ASCII letters, digits and the characters of `keptPunctuation` written as %XX
// (upper-case hex).
std::string percentEscaped(std::string_view bytes, std::string_view keptPunctuation);

// Each %XX (either case) as its byte; nothing when a "%" is not followed by two hex digits.
// Other characters, "+" included, stay as they are.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace oskit
