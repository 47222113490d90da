/*
 * Collects encoder output in one malloc'ed block that holds m_length written bytes out of
 * m_capacity, until take hands the block to a ByteBuffer.
 */
#include "runtime/render/image/PngOutputBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tavix {

PngOutputBuffer::~PngOutputBuffer() {
    std::free(m_data);
}

bool PngOutputBuffer::reserve(size_t capacity) {
    if (capacity <= m_capacity) {
        return true;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(capacity));
    if (!block) {
        return false;
    }
    if (m_length) {
        std::memcpy(block, m_data, m_length);
    }
    std::free(m_data);
    m_data = block;
    m_capacity = capacity;
    return true;
}

bool PngOutputBuffer::append(const void* bytes, size_t count) {
    if (count == 0) {
        return true;
    }
    // Example: capacity 100, length 90, a 30-byte write gives larger 100 and a new block of 200;
    // the SIZE_MAX guard keeps 2 x larger from overflowing.
    if (count > m_capacity - m_length) {
        const size_t larger = m_capacity > count ? m_capacity : count;
        if (larger > SIZE_MAX / 2 || !reserve(2 * larger)) {
            return false;
        }
    }
    std::memcpy(m_data + m_length, bytes, count);
    m_length += count;
    return true;
}

ByteBuffer PngOutputBuffer::take() {
    ByteBuffer out;
    if (m_length) {
        out.adopt(m_data, m_length);
    } else {
        // A block that was reserved but never written to is freed, not handed over.
        std::free(m_data);
    }
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
    return out;
}

}  // namespace tavix
