#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/core/ByteBuffer.h"

namespace tavix {

// The growable memory sink the PNG encoder writes into. A write that does not fit moves the bytes
// into a block of twice the larger of the capacity and the write. A write that cannot be taken (the
// allocation fails, or the size could not be doubled) is refused and the buffer stays as it was: the
// encoder must then fail, as a PNG with a missing piece is no picture.
class PngOutputBuffer {
public:
    PngOutputBuffer() = default;
    ~PngOutputBuffer();
    PngOutputBuffer(const PngOutputBuffer&) = delete;
    PngOutputBuffer& operator=(const PngOutputBuffer&) = delete;

    // Allocates `capacity` bytes up front; false when that fails.
    bool reserve(size_t capacity);
    [[nodiscard]] bool append(const void* bytes, size_t count);
    // Hands the written bytes over; the buffer is empty afterwards.
    ByteBuffer take();

    const uint8_t* data() const { return m_data; }
    size_t length() const { return m_length; }
    size_t capacity() const { return m_capacity; }

private:
    uint8_t* m_data = nullptr;
    size_t m_length = 0;
    size_t m_capacity = 0;
};

}  // namespace tavix
