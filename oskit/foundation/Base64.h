#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace oskit {

// Base64 with the standard alphabet and '=' padding, in the forms the platform's data class offers.

enum class Base64Lines {
    // One unbroken line.
    Unbroken,
    // Lines of 64 characters separated by CR LF (none after the last line).
    Length64CrLf,
};

std::string base64Encode(std::string_view bytes, Base64Lines lines = Base64Lines::Unbroken);

enum class Base64Decoding {
    // Only the alphabet, with the padding making whole groups of four.
    Strict,
    // As Strict, but CR and LF are skipped wherever they stand (text written in lines).
    SkipLineEnds,
    // Every character outside the alphabet is skipped; missing padding is allowed.
    IgnoreUnknown,
};

// The decoded bytes; none when the text breaks the chosen form.
std::optional<std::string> base64Decode(std::string_view text, Base64Decoding decoding = Base64Decoding::Strict);

}  // namespace oskit
