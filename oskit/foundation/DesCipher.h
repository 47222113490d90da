#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace oskit {

// Single DES in ECB mode with PKCS#7 padding, through OpenSSL 3. DES lives in OpenSSL's legacy
// provider, which is loaded into a library context of our own (the process's default context is
// left as it is); when it cannot be loaded every call fails with a message that says so.
using DesKey = std::array<std::uint8_t, 8>;

// None, with a reason in `error`, when the cipher is unavailable or (decrypting) the bytes are not
// whole blocks or their padding is wrong.
std::optional<std::string> desEcbEncrypt(const DesKey& key, std::string_view plain, std::string* error = nullptr);
std::optional<std::string> desEcbDecrypt(const DesKey& key, std::string_view cipher, std::string* error = nullptr);

}  // namespace oskit
