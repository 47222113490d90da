/*
 * Implements CommandReader's bounded reads. Each read checks the words left before reading. Any
 * shortfall sets the failed flag, after which fits refuses every further read. Positions count
 * 32-bit words, and byte offsets into the buffer are position times 4.
 */
#include "runtime/render/displaylist/CommandReader.h"

#include <algorithm>

namespace tavix {

CommandReader::CommandReader(const ScriptBufferReader& buffer, size_t begin, size_t end)
    : m_buffer(buffer), m_end(std::min(end, buffer.count<uint32_t>())) {
    m_position = std::min(begin, m_end);
}

int32_t CommandReader::count(size_t wordsEach) {
    const int32_t value = int32();
    // Comparing against remaining divided by wordsEach avoids overflow: with 10 words left and 3
    // per item, counts up to 3 pass. wordsEach 0 only rejects negatives.
    if (m_failed || value < 0 || (wordsEach != 0 && static_cast<size_t>(value) > remaining() / wordsEach)) {
        m_failed = true;
        return -1;
    }
    return value;
}

void CommandReader::alignFloat64() {
    if (m_position % 2 != 0) {
        skip(1);
    }
}

double CommandReader::float64() {
    if (!fits(2)) {
        m_failed = true;
        return 0;
    }
    double value = 0;
    m_buffer.read(m_position * 4, &value, sizeof value);
    m_position += 2;
    return value;
}

std::string CommandReader::text() {
    if (m_failed) {
        return {};
    }
    const size_t start = m_position * 4;
    const size_t limit = m_end * 4;
    // Scans byte by byte up to the end word for the terminator.
    for (size_t at = start; at < limit; ++at) {
        char c = 0;
        m_buffer.read(at, &c, 1);
        if (c == 0) {
            const size_t length = at - start;
            std::string text(length, '\0');
            m_buffer.read(start, text.data(), length);
            // Moves past the text and its NUL in whole words: length 3 takes 1 word, length 4 or 5
            // takes 2.
            m_position += (length >> 2) + 1;
            return text;
        }
    }
    m_failed = true;
    return {};
}

bool CommandReader::floats(size_t count, float* out) {
    if (!fits(count) || !m_buffer.read(m_position * 4, out, count * sizeof(float))) {
        m_failed = true;
        return false;
    }
    m_position += count;
    return true;
}

void CommandReader::skip(size_t words) {
    if (!fits(words)) {
        m_failed = true;
        return;
    }
    m_position += words;
}

CommandReader CommandReader::take(size_t words) {
    if (!fits(words)) {
        m_failed = true;
        // On failure, an empty reader at the current position; each of its reads fails too.
        return CommandReader(m_buffer, m_position, m_position);
    }
    CommandReader part(m_buffer, m_position, m_position + words);
    m_position += words;
    return part;
}

}  // namespace tavix
