/*
 * Implements btoa and atob over UTF-16 text by narrowing each unit to one byte, running the
 * byte-level Base64 helpers, and widening the resulting bytes back to units.
 */
#include "runtime/core/TavixNativeText.h"

#include "runtime/core/Base64.h"

namespace tavix::TavixNative {

namespace {

std::u16string encodeLatin1(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t unit : text) {
        if (unit > 0xff) {
            // A unit above 255 cannot be one byte, so the whole encoding fails with an empty
            // result rather than a partial one.
            return std::u16string();
        }
        bytes.push_back(static_cast<char>(unit));
    }
    const std::string encoded = base64Encode(bytes.data(), bytes.size());
    return std::u16string(encoded.begin(), encoded.end());
}

std::u16string decodeLatin1(std::u16string_view text) {
    // Units above 255 are not in the alphabet, so the decoder skips them like any other stranger.
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t unit : text) {
        narrow.push_back(unit > 0xff ? '\x01' : static_cast<char>(unit));
    }
    const std::string bytes = base64Decode(narrow.data(), narrow.size());
    std::u16string result;
    result.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        // Each byte is read unsigned, so 0xE9 becomes U+00E9 rather than a negative value.
        result.push_back(static_cast<char16_t>(byte));
    }
    return result;
}

}  // namespace

std::u16string btoa_atob(std::u16string_view text, bool encode) {
    return encode ? encodeLatin1(text) : decodeLatin1(text);
}

}  // namespace tavix::TavixNative
