/*
 * Converts text between UTF-8, WTF-8 and UTF-16. Two decoders sit underneath. decodeOne serves
 * utf8ToUtf16, utf8CharCount and utf8DecodeChar: it trusts the length a lead byte announces and
 * takes whatever bytes follow. wtf8Sequence serves wtf8ToUtf16 and isStrictUtf8: it accepts only
 * well-formed sequences. The two UTF-16 writers join surrogate pairs the same way before
 * encodeUtf8, but only utf16ToUtf8 turns a lone surrogate into U+FFFD. appendUtf16 is the shared
 * way back to UTF-16 units.
 */
#include "runtime/core/Utf.h"

#include <cstring>

namespace tavix {

namespace {

bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Sequence length announced by a lead byte; 1 for ASCII and for bytes that cannot lead.
int sequenceLength(uint8_t lead) {
    if (lead >= 0xC0 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 4;
    }
    if (lead >= 0xF8 && lead <= 0xFB) {
        return 5;
    }
    if (lead >= 0xFC && lead <= 0xFD) {
        return 6;
    }
    return 1;
}

enum class Decoded { Char, Cut, End };

// Decodes one character at bytes[*pos]; `length` < 0 means the text ends at a NUL, otherwise it
// ends at the length only. Cut means the sequence ran into the end, which ends the input.
Decoded decodeOne(const uint8_t* bytes, long length, size_t* pos, uint32_t* codePoint) {
    // With a length, only the index bounds the input; without one, bytes[i] itself is read, so the
    // text must end in a NUL.
    auto atEnd = [&](size_t i) { return length >= 0 ? i >= static_cast<size_t>(length) : bytes[i] == 0; };
    if (atEnd(*pos)) {
        return Decoded::End;
    }
    uint8_t lead = bytes[*pos];
    int n = sequenceLength(lead);
    // ASCII and bytes that cannot lead (stray continuation bytes, FE, FF) stand for one unit;
    // masking with 0x7F turns 0xA9 into 0x29.
    if (n == 1) {
        *codePoint = lead & 0x7F;
        ++*pos;
        return Decoded::Char;
    }
    // Keeps the payload bits of the lead byte: for n = 2 the mask is 0x1F, so C3 A9 gives (0x03 <<
    // 6) | 0x29 = 0xE9.
    uint32_t value = lead & (0x7Fu >> n);
    for (int k = 1; k < n; ++k) {
        if (atEnd(*pos + k)) {
            return Decoded::Cut;
        }
        value = (value << 6) | (bytes[*pos + k] & 0x3F);
    }
    *pos += n;
    *codePoint = value;
    return Decoded::Char;
}

// One unit, or a surrogate pair above U+FFFF.
void appendUtf16(std::u16string& units, uint32_t codePoint) {
    if (codePoint > 0xFFFF) {
        // Worked: U+1F600 - 0x10000 = 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
        // 0xDE00.
        codePoint -= 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(codePoint));
    }
}

// The length of the well-formed WTF-8 sequence at bytes[pos] (surrogate values allowed, overlong
// forms and values past U+10FFFF not), with its value; 0 when none starts there.
size_t wtf8Sequence(std::string_view bytes, size_t pos, uint32_t* codePoint) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[pos + k]); };
    const uint8_t lead = at(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    // The second byte's range is narrower after E0, F0 and F4, which is what rules out overlong
    // forms and values past U+10FFFF.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so at(1) is never read past the end; a lead byte with too few
    // bytes left after it counts as no sequence.
    if (bytes.size() - pos < length || at(1) < low || at(1) > high) {
        return 0;
    }
    // Worked: ED A0 80 gives 0x0D, then 0x360, then 0xD800, a lone high surrogate, which WTF-8
    // accepts and isStrictUtf8 rejects.
    uint32_t value = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((at(k) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (at(k) & 0x3F);
    }
    *codePoint = value;
    return length;
}

}  // namespace

// Picks the byte count from the value's range before writing, so a null output asks only for the
// size; values up to 0x7FFFFFFF use the five- and six-byte forms.
int encodeUtf8(uint32_t codePoint, char* output) {
    int n;
    if (codePoint < 0x80) {
        n = 1;
    } else if (codePoint < 0x800) {
        n = 2;
    } else if (codePoint < 0x10000) {
        n = 3;
    } else if (codePoint < 0x200000) {
        n = 4;
    } else if (codePoint < 0x4000000) {
        n = 5;
    } else {
        n = 6;
    }
    if (output) {
        if (n == 1) {
            output[0] = static_cast<char>(codePoint);
            return 1;
        }
        static constexpr uint8_t kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        // Fills the continuation bytes from the end, six bits each, leaving the remaining high
        // bits for the lead byte: U+00E9 writes 0xA9, then 0xC0 | 0x03 = 0xC3.
        for (int k = n - 1; k > 0; --k) {
            output[k] = static_cast<char>(0x80 | (codePoint & 0x3F));
            codePoint >>= 6;
        }
        output[0] = static_cast<char>(kLeadMarks[n] | codePoint);
    }
    return n;
}

std::string utf16ToUtf8(const char16_t* units, long count) {
    std::string text;
    if (!units) {
        return text;
    }
    size_t n = count < 0 ? std::char_traits<char16_t>::length(units) : static_cast<size_t>(count);
    text.reserve(n);
    char bytes[6];
    for (size_t i = 0; i < n; ++i) {
        uint32_t unit = units[i];
        if (isHighSurrogate(unit) && i + 1 < n && isLowSurrogate(units[i + 1])) {
            // Worked: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the low unit
            // is skipped.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Text that leaves as UTF-8 keeps its length in characters, as a browser's encoder does.
            unit = 0xFFFD;
        }
        text.append(bytes, encodeUtf8(unit, bytes));
    }
    return text;
}

std::u16string utf8ToUtf16(const char* bytes, long length) {
    std::u16string units;
    if (!bytes) {
        return units;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    size_t pos = 0;
    uint32_t codePoint = 0;
    while (decodeOne(p, length, &pos, &codePoint) == Decoded::Char) {
        // Values a UTF-16 string cannot hold, including large ones from five- and six-byte forms,
        // are dropped with no replacement; a Cut or End result ends the loop.
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            continue;
        }
        appendUtf16(units, codePoint);
    }
    return units;
}

std::string utf16ToWtf8(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    // Four bytes suffice here, since a joined pair is at most U+10FFFF and a lone surrogate is
    // written as its three-byte value.
    char bytes[4];
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t unit = units[i];
        if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        text.append(bytes, encodeUtf8(unit, bytes));
    }
    return text;
}

std::u16string wtf8ToUtf16(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (size_t pos = 0; pos < bytes.size();) {
        uint32_t codePoint = 0;
        const size_t length = wtf8Sequence(bytes, pos, &codePoint);
        // A malformed byte costs one U+FFFD and one step, so C3 41 gives U+FFFD then 'A' instead
        // of swallowing the 41.
        if (length == 0) {
            units.push_back(u'\uFFFD');
            ++pos;
            continue;
        }
        pos += length;
        appendUtf16(units, codePoint);
    }
    return units;
}

bool isStrictUtf8(std::string_view bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
        uint32_t codePoint = 0;
        const size_t length = wtf8Sequence(bytes, pos, &codePoint);
        // Same well-formedness as wtf8ToUtf16, with surrogate values, which only WTF-8 permits,
        // refused as well.
        if (length == 0 || isHighSurrogate(codePoint) || isLowSurrogate(codePoint)) {
            return false;
        }
        pos += length;
    }
    return true;
}

size_t utf8CharCount(const char* bytes, long length) {
    if (!bytes) {
        return 0;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    size_t count = 0;
    size_t pos = 0;
    uint32_t codePoint = 0;
    for (;;) {
        Decoded result = decodeOne(p, length, &pos, &codePoint);
        if (result == Decoded::End) {
            return count;
        }
        // A cut sequence still started a character.
        ++count;
        // Cut ends the input, so counting stops after the partial character.
        if (result == Decoded::Cut) {
            return count;
        }
    }
}

uint32_t utf8DecodeChar(const char* bytes) {
    size_t pos = 0;
    uint32_t codePoint = 0;
    // A cut sequence and an empty string both give 0, the same as a NUL character.
    if (!bytes || decodeOne(reinterpret_cast<const uint8_t*>(bytes), -1, &pos, &codePoint) != Decoded::Char) {
        return 0;
    }
    return codePoint;
}

}  // namespace tavix
