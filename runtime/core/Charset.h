#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tavix {

// Converts text in the named charset (an IANA name such as "GBK" or "Shift_JIS") to UTF-8.
// An unknown name, null input or bytes that do not decode give no result.
std::optional<std::string> convertToUtf8(const char* bytes, size_t length, const char* charsetName);

// Text in the named charset as UTF-16, for a script's text decoder: byte sequences that do not
// decode become U+FFFD, or give no result when `fatal`. An unknown name gives no result.
// With `pending`, the bytes are one chunk of a stream: a sequence cut off at their end is left
// out of the text and its length (the bytes to put before the next chunk) goes to `*pending`.
std::optional<std::u16string> decodeToUtf16(const char* bytes, size_t length, const char* charsetName, bool fatal,
                                            size_t* pending = nullptr);

}  // namespace tavix
