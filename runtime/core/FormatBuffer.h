#pragma once

#include <cstdarg>
#include <cstddef>

namespace tavix {

// A growable printf buffer that keeps texts up to 511 bytes on the stack. The text is always
// NUL-terminated. Not copyable: it may point at its own inline bytes.
class FormatBuffer {
public:
    static constexpr size_t kInlineSize = 512;

    FormatBuffer();
    ~FormatBuffer();
    FormatBuffer(const FormatBuffer&) = delete;
    FormatBuffer& operator=(const FormatBuffer&) = delete;

    // Appends `length` bytes of `text` (length -1: up to its NUL).
    void append(const char* text, long length = -1);
    // printf-style append; returns the number of bytes added. On an illegal byte sequence the text
    // is cut back to where it was and 0 is returned.
    size_t vappendf(const char* format, va_list args);
    size_t appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Replaces the text.
    size_t format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* data() const { return m_data; }
    size_t length() const { return m_length; }
    size_t capacity() const { return m_capacity; }
    bool isInline() const { return m_data == m_inline; }
    void clear();

    // The capacity the buffer grows to when `needed` more bytes (plus the NUL) must fit.
    static size_t grownCapacity(size_t capacity, size_t needed);

private:
    void reserveFor(size_t newCapacity);

    char* m_data;
    size_t m_capacity;
    size_t m_length;
    char m_inline[kInlineSize];
};

}  // namespace tavix
