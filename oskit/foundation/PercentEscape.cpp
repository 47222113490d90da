#include "oskit/foundation/PercentEscape.h"

namespace oskit {

std::string percentEscaped(std::string_view bytes, std::string_view keptPunctuation) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                          (byte < 0x80 && keptPunctuation.find(c) != std::string_view::npos);
        if (kept) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

}  // namespace oskit
