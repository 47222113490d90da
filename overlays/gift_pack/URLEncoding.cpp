/*
 * Encodes text for URLs by escaping everything but the unreserved characters. Decodes form-style
 * text by turning "+" into spaces and undoing the escapes, then refuses any result that is not
 * well-formed UTF-8.
 */
#include "overlays/gift_pack/URLEncoding.h"

#include "oskit/foundation/PercentEscape.h"

namespace {

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t point = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            // The mask keeps the lead's payload bits, and least is the smallest point this length
            // may carry. So 0xC0 0x80, an overlong NUL, decodes to 0 and is refused.
            length = 2, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07, least = 0x10000;
        } else {
            // A continuation byte, or a byte of 0xF8 and above, cannot lead a sequence.
            return false;
        }
        // A sequence cut off by the end of the text is refused.
        if (bytes.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // For example, 0xED 0xA0 0x80 builds 0xD, then 0x360, then 0xD800, a surrogate, and is
        // refused.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

namespace URLEncoding {

std::string urlEncodeString(std::string_view text) {
    return oskit::percentEscaped(text, "-._~");
}

std::optional<std::string> decodeFromPercentEscapeString(std::string_view text) {
    std::string spaced(text);
    for (char& c : spaced) {
        // Done before decoding, so an escaped %2B stays a literal plus.
        if (c == '+') {
            c = ' ';
        }
    }
    std::optional<std::string> decoded = oskit::percentDecoded(spaced);
    if (!decoded || !isUtf8(*decoded)) {
        return std::nullopt;
    }
    return decoded;
}

}  // namespace URLEncoding
