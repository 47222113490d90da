/*
 * Implements RC4: the constructor mixes the key into a 256-entry permutation, and apply XORs each
 * byte with the next keystream byte, so successive calls continue one stream.
 */
#include "runtime/services/files/Rc4Cipher.h"

#include <utility>

namespace tavix {

Rc4Cipher::Rc4Cipher(std::string_view key) {
    for (int i = 0; i < 256; ++i) {
        m_state[i] = static_cast<uint8_t>(i);
    }
    // The mixing takes key bytes modulo the key's size, which must not be zero.
    if (key.empty()) {
        return;
    }
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_state[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(m_state[i], m_state[j]);
    }
}

void Rc4Cipher::apply(uint8_t* bytes, size_t size) {
    for (size_t n = 0; n < size; ++n) {
        m_i = static_cast<uint8_t>(m_i + 1);
        m_j = static_cast<uint8_t>(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        bytes[n] ^= m_state[static_cast<uint8_t>(m_state[m_i] + m_state[m_j])];
    }
}

}  // namespace tavix
