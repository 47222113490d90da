#include "oskit/foundation/Md5.h"

#include <openssl/evp.h>

namespace oskit {

std::array<std::uint8_t, 16> md5Digest(std::string_view bytes) {
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    // MD5 is in OpenSSL's default provider; it cannot fail for want of a provider.
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

std::string lowerHex(const std::uint8_t* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

std::string md5Hex(std::string_view bytes) {
    const auto digest = md5Digest(bytes);
    return lowerHex(digest.data(), digest.size());
}

}  // namespace oskit
