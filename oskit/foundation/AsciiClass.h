#pragma once

namespace oskit {

// Character classes as protocols, numbers and tags mean them: ASCII only, whatever C locale the
// process has set. The C library's isalpha and friends follow the locale (a Latin-1 locale takes
// \xE9 for a letter) and are undefined for a plain char above 0x7F, which is negative here; these
// take any char. Header-only like AsciiCase.h, for the same reason.

constexpr bool asciiIsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool asciiIsAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool asciiIsAlnum(char c) {
    return asciiIsDigit(c) || asciiIsAlpha(c);
}

constexpr bool asciiIsHexDigit(char c) {
    return asciiIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The C locale's white space: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool asciiIsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace oskit
