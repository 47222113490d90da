#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/render/vector/PathCache.h"
#include "runtime/render/vector/PathCrossings.h"
#include "runtime/render/vector/RenderParams.h"
#include "runtime/render/vector/VectorPaint.h"

namespace tavix {

// Premultiplied RGBA pixels of the view, transparent where nothing was drawn, into which small
// plain-colour shapes and glyphs are drawn on the CPU with source-over. A software GL pays for every
// triangle on its raster threads, and a frame waits for the slowest of them; here a disc or a label
// costs a few rows of pixels. The drawn part then goes onto the target as one quad: drawing shapes
// into a clear layer and the layer over the target is the same as drawing them over the target,
// as source-over is associative. Coverage is the exact area of each pixel inside (or, for discs, the
// distance from the edge). Main thread only.
class SoftwareLayer {
public:
    // A colour premultiplied, in 0-255, and packed as the pixels hold it (R, G, B, A in memory order).
    struct Colour {
        uint32_t channel[4];
        uint32_t packed;
    };
    // Shapes larger than this (in pixels, either way) are left to GL.
    static constexpr int kLargestShape = 256;
    // Views of more pixels draw everything with GL (the layer would double their memory).
    static constexpr int64_t kLargestView = 4096 * 4096;

    // The view's size; its pixels are made at the first draw.
    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_right <= m_left || m_bottom <= m_top; }

    // An axis-aligned rectangle (x0, y0)-(x1, y1), any size.
    void fillRect(const VectorColor& colour, float x0, float y0, float x1, float y1);
    // False when the disc is too large.
    bool fillDisc(const VectorColor& colour, float x, float y, float radius);
    // The sub-paths of `cache` filled by its rule; false when too large.
    bool fillPaths(const VectorColor& colour, const PathCache& cache);
    // The sub-paths of `cache` stroked `width` pixels wide; false when too large.
    bool strokePaths(const VectorColor& colour, const PathCache& cache, float width, LineCap cap, LineJoin join,
                     float miterLimit);
    // A block of one-channel coverage (`stride` bytes a row) whose top-left corner lands on
    // (x, y), sampled as bilinear filtering samples it there, tinted by `colour`.
    void blendCoverage(const VectorColor& colour, const uint8_t* coverage, int stride, int blockWidth,
                       int blockHeight, float x, float y);

    // What was drawn since the last take, as a command drawing it over the target (its texture
    // made at the draw); the layer is clear again after. None when nothing was drawn.
    std::unique_ptr<QueuedDrawCommand> take();
    // Forgets what was drawn.
    void clear();
    // At the end of each frame, once taken: the pixels are kept only for a canvas drawing shapes
    // frame after frame; one that drew them once, or has stopped, gives them back.
    void endFrame();
    // Bytes held for the view's pixels.
    size_t heldBytes() const { return m_pixels.capacity() * sizeof(uint32_t); }

private:
    struct Point {
        float x, y;
    };
    // Coverage accumulation over the box of a shape: edges add signed area, a running sum along
    // each row gives the winding-weighted coverage.
    bool beginShape(float minX, float minY, float maxX, float maxY);
    void addEdge(Point from, Point to);
    // A closed polygon, turned to wind positively so that overlapping pieces add up.
    void addPolygon(const Point* points, size_t count);
    void addCircle(Point centre, float radius);
    // Even-odd folds the accumulated winding: an area wound twice is empty again.
    void finishShape(const VectorColor& colour, FillRule rule = FillRule::NonZero);
    void strokePath(const PathCache& cache, const FlatPath& path, float half, LineCap cap, LineJoin join,
                    float miterLimit);
    void blendSpan(int y, int x0, int x1, const Colour& colour, const uint16_t* factors);
    void fillSpan(int y, int x0, int x1, const Colour& colour);
    // Row y of the pixels, [from, to) cut to the view and marked drawn; null when nothing is left.
    uint32_t* spanRow(int y, int& from, int& to);
    void forgetDrawnBox();

    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
    // Drawn box so far; empty as forgetDrawnBox leaves it.
    int m_left = INT_MAX, m_top = INT_MAX, m_right = INT_MIN, m_bottom = INT_MIN;
    // Whether shapes were taken in this frame and in the one before.
    bool m_drawnThisFrame = false;
    bool m_drawnLastFrame = false;
    // The shape being accumulated.
    std::vector<float> m_cells;
    // The cells edges wrote in each row of the shape, first to last (none when first > last).
    struct RowCells {
        int first, last;
    };
    std::vector<RowCells> m_rowCells;
    int m_shapeX = 0, m_shapeY = 0, m_shapeWidth = 0, m_shapeHeight = 0;
    std::vector<Point> m_scratch;
    std::vector<OutlineEdge> m_outline;
    std::vector<uint16_t> m_factors;
    std::vector<float> m_mixed;
    std::vector<uint8_t> m_padded;
};

}  // namespace tavix
