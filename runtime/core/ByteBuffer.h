#pragma once

#include <cstddef>
#include <cstdint>

namespace tavix {

// An owned block of bytes from malloc. An empty buffer holds no block and size 0.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Replaces the contents with a copy of `size` bytes; size 0 leaves the buffer empty.
    void copy(const void* bytes, size_t size);
    // Takes ownership of a malloc'ed block.
    void adopt(void* block, size_t size);
    // Removes the first n bytes; removing all of them frees the block.
    void dropFront(size_t n);
    void clear();
    void swap(ByteBuffer& other) noexcept;

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool isEmpty() const { return !m_data || m_size == 0; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace tavix
