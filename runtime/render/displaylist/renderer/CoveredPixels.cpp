/*
 * Records which pixels of a target a set of draws covers, and which 8 x 8 blocks later questions
 * may touch, with one byte per pixel or block holding the stamp of the start that last marked it.
 * start must come first: it sizes both stores and bumps the stamp, so older marks stop matching.
 * cover and anyCovered write and read the pixel store, and expectQuestion and mayBeAsked do the
 * same with the block store. Each box is first cut to the target.
 */
#include "runtime/render/displaylist/renderer/CoveredPixels.h"

#include <algorithm>
#include <cstring>

namespace tavix {

// A rejected size returns false and keeps the previous store. Blocks round up, so a width of 20
// gives 3 blocks across.
bool CoveredPixels::start(int width, int height) {
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMostPixels) {
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    constexpr int kBlock = 1 << kBlockShift;
    const int blocksWide = (width + kBlock - 1) >> kBlockShift;
    const auto blocks = static_cast<size_t>(blocksWide) * static_cast<size_t>((height + kBlock - 1) >> kBlockShift);
    if (width != m_width || height != m_height || m_stamps.size() != pixels) {
        m_width = width;
        m_height = height;
        m_stamps.assign(pixels, 0);
        m_blocksWide = blocksWide;
        m_asked.assign(blocks, 0);
        m_stamp = 0;
    }
    // After a resize the stamp becomes 1, and 0 is never a live stamp. After 255 starts it wraps
    // to 0, so both stores are zeroed and it restarts at 1.
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        std::fill(m_asked.begin(), m_asked.end(), 0);
        m_stamp = 1;
    }
    return true;
}

// Clamps the box to the target in place and returns false when nothing is left, for example with
// left 10 and right 5.
bool CoveredPixels::cut(int& left, int& top, int& right, int& bottom) const {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    return left < right && top < bottom;
}

void CoveredPixels::cover(int left, int top, int right, int bottom) {
    if (!cut(left, top, right, bottom)) {
        return;
    }
    const auto width = static_cast<size_t>(right - left);
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = m_stamps.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(left);
        // Most boxes are a few pixels wide: a call to memset costs more than the bytes (and a
        // loop would be turned into one).
        switch (width) {
            case 4:
                row[3] = m_stamp;
                [[fallthrough]];
            case 3:
                row[2] = m_stamp;
                [[fallthrough]];
            case 2:
                row[1] = m_stamp;
                [[fallthrough]];
            case 1:
                row[0] = m_stamp;
                break;
            default:
                std::memset(row, m_stamp, width);
        }
    }
}

// Stamps left by earlier starts do not match, so those pixels count as uncovered.
bool CoveredPixels::anyCovered(int left, int top, int right, int bottom) const {
    if (!cut(left, top, right, bottom)) {
        return false;
    }
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = m_stamps.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width);
        for (int x = left; x < right; ++x) {
            if (row[x] == m_stamp) {
                return true;
            }
        }
    }
    return false;
}

void CoveredPixels::expectQuestion(int left, int top, int right, int bottom) {
    if (!cut(left, top, right, bottom)) {
        return;
    }
    // Blocks run from the first pixel's block to the last pixel's block inclusive: left 5 and
    // right 17 mark blocks 0 to 2.
    for (int y = top >> kBlockShift; y <= (bottom - 1) >> kBlockShift; ++y) {
        uint8_t* row = m_asked.data() + static_cast<size_t>(y) * static_cast<size_t>(m_blocksWide);
        std::memset(row + (left >> kBlockShift), m_stamp,
                    static_cast<size_t>(((right - 1) >> kBlockShift) - (left >> kBlockShift) + 1));
    }
}

// The answer is per block, so true may come from a marked box that only shares a block with this
// one.
bool CoveredPixels::mayBeAsked(int left, int top, int right, int bottom) const {
    if (!cut(left, top, right, bottom)) {
        return false;
    }
    for (int y = top >> kBlockShift; y <= (bottom - 1) >> kBlockShift; ++y) {
        const uint8_t* row = m_asked.data() + static_cast<size_t>(y) * static_cast<size_t>(m_blocksWide);
        for (int x = left >> kBlockShift; x <= (right - 1) >> kBlockShift; ++x) {
            if (row[x] == m_stamp) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace tavix
