/*
 * Owns one malloc'ed block and its size. copy, adopt and move assignment call clear first, so the
 * old block is freed, and an emptied buffer is null with size 0.
 */
#include "runtime/core/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace tavix {

ByteBuffer::~ByteBuffer() {
    std::free(m_data);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept {
    // Swapping with the default empty state leaves other empty.
    swap(other);
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        clear();
        swap(other);
    }
    return *this;
}

void ByteBuffer::copy(const void* bytes, size_t size) {
    clear();
    if (size == 0) {
        return;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    if (!block) {
        // The buffer was already cleared, so a failed allocation leaves it empty, not holding the
        // old bytes.
        throw std::bad_alloc();
    }
    std::memcpy(block, bytes, size);
    m_data = block;
    m_size = size;
}

void ByteBuffer::adopt(void* block, size_t size) {
    clear();
    m_data = static_cast<uint8_t*>(block);
    m_size = size;
}

void ByteBuffer::dropFront(size_t n) {
    if (n == 0) {
        return;
    }
    if (n < m_size) {
        // The block keeps its allocated size; dropping 4 of 10 bytes moves the last 6 to the
        // front.
        std::memmove(m_data, m_data + n, m_size - n);
        m_size -= n;
        return;
    }
    clear();
}

void ByteBuffer::clear() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void ByteBuffer::swap(ByteBuffer& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

}  // namespace tavix
