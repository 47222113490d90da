#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavix {

// Converts text in the named charset (an IANA name such as "GBK" or "Shift_JIS") to UTF-8.
// An unknown name, null input or bytes that do not decode give no result.
std::optional<std::string> convertToUtf8(const char* bytes, size_t length, const char* charsetName);

}  // namespace tavix
