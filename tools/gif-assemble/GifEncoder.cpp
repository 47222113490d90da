/*
 * Builds an animated GIF89a in one growing byte buffer. The constructor writes the header, a fixed
 * 256-colour table and a looping extension. Each addFrame appends a control block, an image
 * descriptor and the frame's pixels as LZW-compressed palette indices. paletteIndex maps each RGBA
 * pixel to index 0 (transparent) or to a colour-cube entry from 1 to 216. CodeWriter packs the
 * variable-width codes into sub-blocks. finish returns a copy of the buffer with the trailer.
 */
#include "GifEncoder.h"

#include <array>

namespace {

// With a minimum code size of 8, codes 0 to 255 stand for single indices, 256 clears the table,
// 257 ends the data, and codes stay within 12 bits.
constexpr int kMinCodeSize = 8;
constexpr int kClear = 1 << kMinCodeSize;
constexpr int kEnd = kClear + 1;
constexpr int kMaxCode = 4095;

// For example, an opaque (200, 100, 0) gives levels 4, 2 and 0, so the index is 1 + 144 + 12 + 0 =
// 157.
std::uint8_t paletteIndex(const std::uint8_t* px) {
    if (px[3] < 128) {
        return 0;
    }
    auto level = [](std::uint8_t c) { return (c * 5 + 127) / 255; };
    return static_cast<std::uint8_t>(1 + level(px[0]) * 36 + level(px[1]) * 6 + level(px[2]));
}

// Packs variable-width codes, least significant bit first, into 255-byte sub-blocks.
class CodeWriter {
public:
    // At most 7 bits stay pending after each call, so a code of up to 12 bits fits in the 32-bit
    // holder.
    void put(int code, int width) {
        m_bits |= static_cast<std::uint32_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // Pads the last partial byte, then writes length-prefixed sub-blocks. For example, 600 bytes
    // become blocks of 255, 255 and 90, followed by the zero terminator.
    void flushTo(std::vector<std::uint8_t>& out) {
        if (m_count > 0) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits & 0xFF));
        }
        for (std::size_t at = 0; at < m_bytes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, m_bytes.size() - at);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       m_bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        out.push_back(0);
    }

private:
    std::uint32_t m_bits = 0;
    int m_count = 0;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace

GifEncoder::GifEncoder(int width, int height) : m_width(width), m_height(height) {
    for (char c : {'G', 'I', 'F', '8', '9', 'a'}) {
        byte(static_cast<std::uint8_t>(c));
    }
    word(width);
    word(height);
    // 0xF7 means a global table is present, 8-bit colour resolution, unsorted, and a size of
    // 2^(7+1) = 256.
    byte(0xF7);  // a global table of 256 colours
    byte(0);
    byte(0);
    for (int i = 0; i < 256; ++i) {
        // This undoes paletteIndex. Entry 157 has cube 156, which gives levels 4, 2 and 0, written
        // as 204, 102 and 0. Entries 0 and 217 to 255 are black.
        const int cube = i - 1;
        const bool used = i >= 1 && i <= 216;
        byte(used ? static_cast<std::uint8_t>(cube / 36 * 51) : 0);
        byte(used ? static_cast<std::uint8_t>(cube / 6 % 6 * 51) : 0);
        byte(used ? static_cast<std::uint8_t>(cube % 6 * 51) : 0);
    }
    // Loop for ever.
    const std::uint8_t loop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                 'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    m_out.insert(m_out.end(), std::begin(loop), std::end(loop));
}

void GifEncoder::word(int v) {
    byte(static_cast<std::uint8_t>(v & 0xFF));
    byte(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void GifEncoder::addFrame(const std::vector<std::uint8_t>& rgba, int delayHundredths) {
    // Each frame replaces the last (restore to background) with index 0 transparent.
    byte(0x21);
    byte(0xF9);
    byte(4);
    // 0x09 sets disposal 2 (bits 2 to 4) plus the transparent-index flag. The delay follows, then
    // transparent index 0 and the block terminator.
    byte(0x09);
    word(delayHundredths);
    byte(0);
    byte(0);
    // The image covers the whole canvas from (0, 0), with no local table and no interlace.
    byte(0x2C);
    word(0);
    word(0);
    word(m_width);
    word(m_height);
    byte(0);
    byte(kMinCodeSize);

    // LZW: a table of (prefix code, next index) pairs, started again when it is full.
    std::vector<std::array<std::uint16_t, 256>> next(kMaxCode + 1);
    CodeWriter codes;
    int width = kMinCodeSize + 1;
    int last = kEnd;
    auto reset = [&] {
        for (auto& row : next) {
            row.fill(0);
        }
        width = kMinCodeSize + 1;
        last = kEnd;
    };
    reset();
    codes.put(kClear, width);
    const std::size_t pixels = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    int current = paletteIndex(rgba.data());
    for (std::size_t i = 1; i < pixels; ++i) {
        const std::uint8_t k = paletteIndex(rgba.data() + i * 4);
        if (next[static_cast<std::size_t>(current)][k]) {
            current = next[static_cast<std::size_t>(current)][k];
            continue;
        }
        // Emits the longest known string and adds its extension as code last + 1. For example,
        // once last reaches 512, later codes take 10 bits.
        codes.put(current, width);
        next[static_cast<std::size_t>(current)][k] = static_cast<std::uint16_t>(++last);
        if (last >= (1 << width)) {
            ++width;
        }
        // At 4095 the table is full: a clear code goes out at the current width, then the table
        // and width restart.
        if (last == kMaxCode) {
            codes.put(kClear, width);
            reset();
        }
        current = k;
    }
    codes.put(current, width);
    codes.put(kEnd, width);
    codes.flushTo(m_out);
}

std::vector<std::uint8_t> GifEncoder::finish() {
    // Copies the buffer, so m_out itself never holds the trailer.
    std::vector<std::uint8_t> out = m_out;
    out.push_back(0x3B);
    return out;
}
