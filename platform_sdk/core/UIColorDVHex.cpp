#include "platform_sdk/core/UIColorDVHex.h"

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/AsciiClass.h"

using oskit::ui::Color;

namespace {

// The hexadecimal number a scanner reads at the start of a two-character pair.
int readPair(const std::string& pair) {
    int value = 0;
    for (char c : pair) {
        // Reading stops at the first character that is not a hex digit, so "1G" reads as 1 and
        // "G1" reads as 0.
        if (!oskit::asciiIsHexDigit(c)) {
            break;
        }
        value = value * 16 + (oskit::asciiIsDigit(c) ? c - '0' : oskit::asciiUpper(c) - 'A' + 10);
    }
    return value;
}

}  // namespace

// Parses "RRGGBB" text, optionally prefixed by "0X" and then "#", in any letter case and with
// blanks around it. The result is an opaque colour with each channel equal to its byte divided by
// 255 in single precision. Anything else gives the clear colour. For example, " #ff8000 " gives
// channels 1, about 0.502 and 0.
Color UIColorDVHex::colorWithHexString(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    std::string s = oskit::asciiUppered(std::string_view(text).substr(begin, end - begin));
    // Checked before the prefixes are stripped, so short text fails here and prefixed text is
    // checked again for exactly six digits below.
    if (s.size() < 6) {
        return Color::clear();
    }
    // The "0X" prefix is stripped before "#", so "0X#FF8000" also parses.
    if (s.rfind("0X", 0) == 0) {
        s.erase(0, 2);
    }
    if (s.rfind('#', 0) == 0) {
        s.erase(0, 1);
    }
    if (s.size() != 6) {
        return Color::clear();
    }
    // Single precision, as the platform computes it.
    auto channel = [&](std::size_t at) {
        return static_cast<double>(static_cast<float>(readPair(s.substr(at, 2))) / 255.0f);
    };
    return {channel(0), channel(2), channel(4), 1};
}
