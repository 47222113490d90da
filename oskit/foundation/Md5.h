#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace oskit {

// MD5 through OpenSSL: the 16-byte digest, and the same as 32 lower-case hexadecimal digits.
std::array<std::uint8_t, 16> md5Digest(std::string_view bytes);
std::string md5Hex(std::string_view bytes);
// Each byte as two lower-case hexadecimal digits.
std::string lowerHex(const std::uint8_t* bytes, std::size_t length);

}  // namespace oskit
