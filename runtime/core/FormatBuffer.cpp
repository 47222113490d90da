/*
 * Keeps a NUL-terminated text that starts in the object's own inline bytes and moves to a malloc'd
 * block once it outgrows them. append and vappendf check the free room, pick a larger capacity and
 * let reserveFor move the text there. appendf and format are varargs front ends to vappendf;
 * format clears first, so it replaces the text.
 */
#include "runtime/core/FormatBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tavix {

namespace {
constexpr size_t kMiB = 1024 * 1024;

// Clears the low five bits, so 644 becomes 640.
size_t roundDown32(size_t n) { return n & ~size_t(31); }
}  // namespace

// Starting empty but NUL-terminated lets data() be read as a C string at once.
FormatBuffer::FormatBuffer() : m_data(m_inline), m_capacity(kInlineSize), m_length(0) { m_inline[0] = '\0'; }

FormatBuffer::~FormatBuffer() {
    if (m_data != m_inline) {
        std::free(m_data);
    }
}

size_t FormatBuffer::grownCapacity(size_t capacity, size_t needed) {
    // Doubles below 1 MiB and then grows by 1 MiB a step. The exact term wins for one large
    // append: capacity 512 with 2000 needed gives max(1024, 2528) = 2528.
    size_t doubled = capacity < kMiB ? capacity * 2 : capacity + kMiB;
    size_t exact = roundDown32(needed + capacity + 32);
    return doubled > exact ? doubled : exact;
}

void FormatBuffer::reserveFor(size_t newCapacity) {
    char* block = static_cast<char*>(std::malloc(newCapacity));
    if (!block) {
        // Throwing before anything changes leaves the old text and capacity intact.
        throw std::bad_alloc();
    }
    // Copying m_length + 1 bytes carries the NUL across.
    std::memcpy(block, m_data, m_length + 1);
    if (m_data != m_inline) {
        std::free(m_data);
    }
    m_data = block;
    m_capacity = newCapacity;
}

void FormatBuffer::append(const char* text, long length) {
    size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    if (m_capacity - m_length < n + 1) {
        reserveFor(grownCapacity(m_capacity, n));
    }
    std::memcpy(m_data + m_length, text, n);
    m_length += n;
    m_data[m_length] = '\0';
}

size_t FormatBuffer::vappendf(const char* format, va_list args) {
    for (;;) {
        size_t freeBytes = m_capacity - m_length;
        va_list copy;
        // Each vsnprintf call consumes a va_list, so every retry formats from a fresh copy.
        va_copy(copy, args);
        int written = std::vsnprintf(m_data + m_length, freeBytes, format, copy);
        va_end(copy);
        // vsnprintf returns the full length it wanted, so the text fits only when that length plus
        // the NUL is within the free room.
        if (written >= 0 && static_cast<size_t>(written) < freeBytes) {
            m_length += static_cast<size_t>(written);
            return static_cast<size_t>(written);
        }
        if (written < 0) {
            // An illegal byte sequence (EILSEQ) or a text past INT_MAX: keep what was there before.
            m_data[m_length] = '\0';
            return 0;
        }
        // With 12 bytes free and 20 wanted, 9 are missing, so capacity 512 grows to max(1024, 544)
        // = 1024 and the loop formats again.
        size_t missing = static_cast<size_t>(written) + 1 - freeBytes;
        size_t doubled = m_capacity < kMiB ? m_capacity * 2 : m_capacity + kMiB;
        size_t exact = roundDown32(m_capacity + missing + 31);
        reserveFor(doubled > exact ? doubled : exact);
    }
}

size_t FormatBuffer::appendf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = vappendf(format, args);
    va_end(args);
    return n;
}

size_t FormatBuffer::format(const char* format, ...) {
    clear();
    va_list args;
    va_start(args, format);
    size_t n = vappendf(format, args);
    va_end(args);
    return n;
}

// Keeps the current block and capacity, heap or inline.
void FormatBuffer::clear() {
    m_length = 0;
    m_data[0] = '\0';
}

}  // namespace tavix
