#pragma once

#include <optional>
#include <string>
#include <string_view>

// Percent-encoding of text for URL parts.
namespace URLEncoding {

// Every byte but ASCII letters, digits and "-._~" as %XX: the URL delimiters
// :/?#[]@!$&'()*+,;= and {}<> are escaped too, the ASCII apostrophe included.
std::string urlEncodeString(std::string_view text);
// "+" read as a space, then the %XX escapes decoded; nothing when an escape is broken or the
// bytes are not UTF-8.
std::optional<std::string> decodeFromPercentEscapeString(std::string_view text);

}  // namespace URLEncoding
