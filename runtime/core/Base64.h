#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

// Standard alphabet with '=' padding.

// Writes the encoding and a NUL into `output`; returns the number of characters, or -1 when a
// group of four characters and a NUL would not fit.
long encodeBase64(const uint8_t* bytes, size_t n, char* output, size_t outputSize);
std::string base64Encode(const void* bytes, size_t n);

// Characters outside the alphabet (padding, white space, anything else) are skipped. Writes at
// most `outputSize` bytes and returns the number written.
size_t decodeBase64(const char* text, size_t n, uint8_t* output, size_t outputSize);
std::string base64Decode(const char* text, size_t n);

}  // namespace tavix
