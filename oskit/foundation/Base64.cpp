/*
 * Converts bytes to and from Base64 text using one alphabet string and a 256-entry reverse table
 * built from it at compile time. Encoding packs each three bytes into a 24-bit group and writes
 * four 6-bit digits, padding a one- or two-byte tail with '='. Decoding shifts digits into the
 * same kind of group, writes three bytes per four digits, and then checks what is left over
 * against the chosen form.
 */
#include "oskit/foundation/Base64.h"

#include <array>
#include <cstdint>

namespace oskit {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the 64 digits maps to -1, '=' included, and decoding treats -1 as "not a
// digit".
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) {
        entry = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(std::string_view bytes, Base64Lines lines) {
    std::string out;
    const std::size_t groups = (bytes.size() + 2) / 3;
    out.reserve(groups * 4 + (lines == Base64Lines::Length64CrLf ? groups / 8 * 2 : 0));
    std::size_t lineLength = 0;
    // A line break is written just before the 65th character of a line. So 48 bytes (64
    // characters) get no CR LF, and 49 bytes (68 characters) get one after the 64th.
    const auto put = [&](char c) {
        if (lines == Base64Lines::Length64CrLf && lineLength == 64) {
            out += "\r\n";
            lineLength = 0;
        }
        out += c;
        ++lineLength;
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16 |
                                    static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        put(kAlphabet[group >> 18 & 63]);
        put(kAlphabet[group >> 12 & 63]);
        put(kAlphabet[group >> 6 & 63]);
        put(kAlphabet[group & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One leftover byte 'A' (65) gives group 65 << 16, whose top two digits are 16 and 16,
        // written "QQ==".
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        put(kAlphabet[group >> 18 & 63]);
        put(kAlphabet[group >> 12 & 63]);
        put(rest == 2 ? kAlphabet[group >> 6 & 63] : '=');
        put('=');
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text, Base64Decoding decoding) {
    const bool lenient = decoding == Base64Decoding::IgnoreUnknown;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int filled = 0;
    int padding = 0;
    for (const char c : text) {
        const std::int8_t digit = kDecode[static_cast<unsigned char>(c)];
        if (digit >= 0) {
            if (padding > 0) {
                // Nothing but line ends may follow the padding.
                if (!lenient) {
                    return std::nullopt;
                }
                continue;
            }
            // Each digit adds six bits; after four digits the 24 bits are split into three bytes
            // and the group starts over.
            group = group << 6 | static_cast<std::uint32_t>(digit);
            if (++filled == 4) {
                out += static_cast<char>(group >> 16);
                out += static_cast<char>(group >> 8 & 0xFF);
                out += static_cast<char>(group & 0xFF);
                group = 0;
                filled = 0;
            }
        } else if (c == '=' && !lenient) {
            // In the two strict forms '=' is only counted here; the checks after the loop decide
            // whether the count and the digits before it make whole groups.
            ++padding;
        } else if (lenient || ((c == '\r' || c == '\n') && decoding == Base64Decoding::SkipLineEnds)) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    // Two digits left give one byte, three give two; a single one gives none and is malformed.
    if (filled == 1 || padding > 2 || (!lenient && (filled + padding) % 4 != 0) || (!lenient && filled == 0 && padding > 0)) {
        return std::nullopt;
    }
    // Leftover digits are left-aligned as if padded: "QQ==" leaves 1040 after two digits, shifted
    // by 12 to 4259840, whose top byte is 65, 'A'.
    if (filled >= 2) {
        group <<= 6 * (4 - filled);
        out += static_cast<char>(group >> 16);
        if (filled == 3) {
            out += static_cast<char>(group >> 8 & 0xFF);
        }
    }
    return out;
}

}  // namespace oskit
