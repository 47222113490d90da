#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix {

// The RC4 (ARCFOUR) stream cipher, keyed by the bytes of a text; no keystream bytes are dropped.
// Enciphering and deciphering are the same operation.
class Rc4Cipher {
public:
    explicit Rc4Cipher(std::string_view key);
    void apply(uint8_t* bytes, size_t size);

private:
    uint8_t m_state[256];
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};

}  // namespace tavix
