#pragma once

#include <string>
#include <string_view>

namespace oskit {

// Case as protocols and markup mean it (header names, schemes, tags, keywords): only A-Z and a-z
// change; every other byte, UTF-8 included, stays as it is whatever C locale the process has set
// (the C library's tolower and strcasecmp follow the locale). Header-only, so the oskit libraries
// that this one links (oskit/app) use it as well.

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline void lowerAscii(std::string& text) {
    for (char& c : text) {
        c = asciiLower(c);
    }
}

inline std::string asciiLowered(std::string_view text) {
    std::string result(text);
    lowerAscii(result);
    return result;
}

inline std::string asciiUppered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = asciiUpper(c);
    }
    return result;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace oskit
