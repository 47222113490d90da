#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix {

// Pixels of a target some draws touch: which rectangles a set of draws covers, asked for and
// filled box by box. Starting afresh costs nothing: each start marks with a new stamp, and the
// store is cleared only when the stamps run out.
class CoveredPixels {
public:
    // The largest target the store grows to (bytes, one a pixel).
    static constexpr int64_t kMostPixels = 2048 * 2048;

    // Forgets every cover, for a target of the size; false (and nothing kept) when the target is
    // larger than kMostPixels.
    bool start(int width, int height);
    // Boxes are whole pixels [left, right) x [top, bottom), cut to the target.
    void cover(int left, int top, int right, int bottom);
    bool anyCovered(int left, int top, int right, int bottom) const;
    // Boxes that anyCovered will be asked about, marked in blocks of 8 x 8 pixels beforehand:
    // covering a box no such block meets changes no answer, and spares writing its pixels all
    // over a large store.
    void expectQuestion(int left, int top, int right, int bottom);
    bool mayBeAsked(int left, int top, int right, int bottom) const;
    // Whether the block of the pixel (inside the target) may be asked about: one look, for the
    // many small boxes whose neighbourhood was expected whole.
    bool mayBeAskedAt(int x, int y) const {
        return m_asked[static_cast<size_t>(y >> kBlockShift) * static_cast<size_t>(m_blocksWide) +
                       static_cast<size_t>(x >> kBlockShift)] == m_stamp;
    }

private:
    static constexpr int kBlockShift = 3;

    bool cut(int& left, int& top, int& right, int& bottom) const;

    std::vector<uint8_t> m_stamps;
    // A block's stamp when a question may touch it.
    std::vector<uint8_t> m_asked;
    int m_blocksWide = 0;
    int m_width = 0;
    int m_height = 0;
    uint8_t m_stamp = 0;
};

}  // namespace tavix
