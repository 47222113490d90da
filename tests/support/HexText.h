#pragma once

#include <string>
#include <string_view>

namespace tavix::test {

// Bytes as lower-case hex, two digits each: what a server received, shown exactly in a page's text.
inline std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

}  // namespace tavix::test
