#pragma once

#include "runtime/core/ScriptBufferReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

// A cursor over the 32-bit words of a display-list command buffer, bounded by an end word that
// lies inside the buffer. A read past the end gives 0 (or an empty text), moves nothing and marks
// the reader failed, so a command that does not fit is noticed instead of read from other memory.
class CommandReader {
public:
    // Words [begin, end) of `buffer`; `end` is cut to the words the buffer holds.
    CommandReader(const ScriptBufferReader& buffer, size_t begin, size_t end);

    size_t position() const { return m_position; }
    size_t end() const { return m_end; }
    size_t remaining() const { return m_end - m_position; }
    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }
    // Whether `words` more words lie before the end.
    bool fits(size_t words) const { return !m_failed && words <= remaining(); }

    uint32_t uint32() {
        if (!fits(1)) {
            m_failed = true;
            return 0;
        }
        return m_buffer.at<uint32_t>(m_position++);
    }
    int32_t int32() { return static_cast<int32_t>(uint32()); }
    float float32() {
        if (!fits(1)) {
            m_failed = true;
            return 0;
        }
        return m_buffer.at<float>(m_position++);
    }
    // A flag word: true when it is 1.
    bool flag() { return int32() == 1; }
    // A count word for `wordsEach` words per item that follow: the count when it is not negative
    // and its items fit, else -1 (and the reader fails).
    int32_t count(size_t wordsEach);
    // Skips the pad word that puts the next float64 on an even word of the buffer.
    void alignFloat64();
    double float64();
    // A NUL-terminated UTF-8 text padded to whole words; an empty text and a failure when no
    // terminator lies before the end.
    std::string text();
    void skip(size_t words);
    // Moves to word `position` (not beyond the end).
    void seek(size_t position) { m_position = position < m_end ? position : m_end; }
    // `count` floats into `out`; false (and failed) when they do not fit.
    bool floats(size_t count, float* out);
    // The next `words` words as a reader of their own; this reader moves past them.
    CommandReader take(size_t words);

private:
    ScriptBufferReader m_buffer;
    size_t m_position;
    size_t m_end;
    bool m_failed = false;
};

}  // namespace tavix
