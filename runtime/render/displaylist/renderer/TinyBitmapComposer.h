#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix {

// Premultiplied RGBA pixels the composer writes: row y of the target (the recording's y, top row
// first) starts at pixels + y * stride (a negative stride when the rows lie bottom up).
struct LayerPixels {
    uint8_t* pixels = nullptr;
    ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
};

// A texture's texels as GL holds them (premultiplied RGBA), GL's row 0 (texture coordinate 0) first.
struct Texels {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
};

// Whole pixels [left, right) x [top, bottom) of a target.
struct PixelBox {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
};

// Draws tiny bitmaps (the display list's quads: four vertices of x, y, u, v and a colour) on the CPU
// as the software rasteriser draws their two triangles with the plain texture program, smoothed,
// blended ONE, ONE_MINUS_SRC_ALPHA: the same pixels (corners snapped to 1/256 of a pixel, edges
// through a pixel centre counted on the left and lower side, as GL fills), each sampled between
// its four nearest texels (edges clamped), times the vertex colour. The colours come out a
// rounding apart from GL's.
class TinyBitmapComposer {
public:
    // The widest and tallest a quad's pixels may reach: larger ones are no longer tiny, and GL
    // fills them at least as fast.
    static constexpr int kLargestSide = 16;

    // Whether every one of `count` quads is a parallelogram (turned and scaled ones too) in place
    // and in the texture, with one colour, finite and at most kLargestSide pixels across.
    static bool composable(const float* quads, size_t count);
    // Draws the quads in order into `layer`, appending the boxes of pixels each touched.
    static void compose(const float* quads, size_t count, const Texels& texels, const LayerPixels& layer,
                        std::vector<PixelBox>& touched);
};

}  // namespace tavix
