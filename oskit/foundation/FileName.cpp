/*
 * Escapes any text into a single file name, byte by byte.
 */
#include "oskit/foundation/FileName.h"

namespace oskit {

namespace {

bool isPlainNameByte(unsigned char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
        return true;
    }
    // A leading dot would hide the file, and "." or ".." would name a folder.
    return c == '.' && !first;
}

}  // namespace

// "%" alone cannot come from a non-empty text, because every '%' written is followed by two hex
// digits.
std::string escapedFileName(std::string_view text) {
    if (text.empty()) {
        return "%";
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isPlainNameByte(c, i == 0)) {
            name += static_cast<char>(c);
        } else {
            // The byte is written as two upper-case hex digits: "a/b" becomes "a%2Fb" and ".x"
            // becomes "%2Ex".
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 15];
        }
    }
    return name;
}

}  // namespace oskit
