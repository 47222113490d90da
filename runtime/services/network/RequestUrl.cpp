#include "runtime/services/network/RequestUrl.h"

#include <array>

namespace tavix {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes a URL query may hold as they are, a table: every request's URL goes through here.
constexpr std::array<bool, 256> kQueryAllowed = [] {
    std::array<bool, 256> allowed{};
    for (int c = 'a'; c <= 'z'; ++c) {
        allowed[c] = true;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        allowed[c] = true;
    }
    for (int c = '0'; c <= '9'; ++c) {
        allowed[c] = true;
    }
    for (char c : std::string_view("!$&'()*+,-./:;=?@_~")) {
        allowed[static_cast<unsigned char>(c)] = true;
    }
    return allowed;
}();

}  // namespace

std::string encodeRequestUrl(std::string_view url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    // Runs of bytes that stay as they are go over whole.
    size_t kept = 0;
    for (size_t i = 0; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool escape = c == '%' && i + 2 < url.size() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]);
        if (kQueryAllowed[c] || escape) {
            continue;
        }
        encoded.append(url, kept, i - kept);
        encoded += '%';
        encoded += kHex[c >> 4];
        encoded += kHex[c & 0xF];
        kept = i + 1;
    }
    encoded.append(url, kept, url.size() - kept);
    return encoded;
}

}  // namespace tavix
