#include "runtime/render/vector/SoftwareLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/PixelTexture.h"
#include "runtime/render/vector/PathCrossings.h"

namespace tavix {

namespace {

using Premultiplied = SoftwareLayer::Colour;

Premultiplied premultiply(const VectorColor& colour) {
    const float a = std::clamp(colour.a, 0.0f, 1.0f);
    const float straight[3] = {colour.r, colour.g, colour.b};
    Premultiplied out{};
    for (int i = 0; i < 3; ++i) {
        out.channel[i] = static_cast<uint32_t>(std::lround(std::clamp(straight[i], 0.0f, 1.0f) * a * 255.0f));
    }
    out.channel[3] = static_cast<uint32_t>(std::lround(a * 255.0f));
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(out.channel[i]);
    }
    std::memcpy(&out.packed, bytes, 4);
    return out;
}

// The drawn box of a layer as a quad over the target, its texture made and dropped at the draw.
class LayerDrawCommand final : public QueuedDrawCommand {
public:
    LayerDrawCommand(std::unique_ptr<uint32_t[]> pixels, int x, int y, int width, int height)
        : m_pixels(std::move(pixels)), m_x(x), m_y(y), m_width(width), m_height(height) {}

    void draw(QuadTarget& target) override {
        const GLuint texture = makePixelTexture(m_width, m_height, m_pixels.get(), GL_NEAREST);
        const float x0 = static_cast<float>(m_x), y0 = static_cast<float>(m_y);
        const float x1 = x0 + static_cast<float>(m_width), y1 = y0 + static_cast<float>(m_height);
        const Vertex corners[4] = {{x0, y1, 0, 1}, {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x1, y0, 1, 0}};
        target.drawQuad(texture, corners);
        // The GL keeps the texture for the queued draw; its name may come back for another one.
        target.bindTexture(0);
        GLState::deleteTexture(texture);
    }

private:
    std::unique_ptr<uint32_t[]> m_pixels;
    int m_x, m_y, m_width, m_height;
};

}  // namespace

void SoftwareLayer::resize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == m_width && height == m_height) {
        return;
    }
    m_width = width;
    m_height = height;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    forgetDrawnBox();
}

// An empty box that any drawn span widens without a test of its own.
void SoftwareLayer::forgetDrawnBox() {
    m_left = m_top = INT_MAX;
    m_right = m_bottom = INT_MIN;
}

void SoftwareLayer::clear() {
    for (int y = m_top; y < m_bottom; ++y) {
        std::fill_n(&m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(m_left)],
                    m_right - m_left, 0u);
    }
    forgetDrawnBox();
}

void SoftwareLayer::endFrame() {
    const bool keep = m_drawnThisFrame && m_drawnLastFrame;
    m_drawnLastFrame = m_drawnThisFrame;
    m_drawnThisFrame = false;
    if (!keep && empty()) {
        m_pixels.clear();
        m_pixels.shrink_to_fit();
    }
}

std::unique_ptr<QueuedDrawCommand> SoftwareLayer::take() {
    if (empty()) {
        return nullptr;
    }
    m_drawnThisFrame = true;
    const int width = m_right - m_left;
    const int height = m_bottom - m_top;
    // Every pixel is copied in: no zeros written first.
    auto pixels = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint32_t* row =
            &m_pixels[static_cast<size_t>(m_top + y) * static_cast<size_t>(m_width) + static_cast<size_t>(m_left)];
        std::copy_n(row, width, pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    auto command = std::make_unique<LayerDrawCommand>(std::move(pixels), m_left, m_top, width, height);
    clear();
    return command;
}

// Two channels at a time (red and blue, green and alpha) times `factor` / 256.
inline uint32_t scalePixel(uint32_t pixel, uint32_t factor) {
    const uint32_t redBlue = ((pixel & 0x00FF00FFu) * factor >> 8) & 0x00FF00FFu;
    const uint32_t greenAlpha = ((pixel >> 8) & 0x00FF00FFu) * factor & 0xFF00FF00u;
    return redBlue | greenAlpha;
}

// Coverage 0-1 as a factor 0-256.
inline uint16_t factorOf(float coverage) {
    return static_cast<uint16_t>(std::min(coverage, 1.0f) * 256.0f + 0.5f);
}

uint32_t* SoftwareLayer::spanRow(int y, int& from, int& to) {
    from = std::max(0, from);
    to = std::min(m_width, to);
    if (y < 0 || y >= m_height || from >= to) {
        return nullptr;
    }
    if (m_pixels.empty()) [[unlikely]] {
        m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
    }
    m_left = std::min(m_left, from);
    m_top = std::min(m_top, y);
    m_right = std::max(m_right, to);
    m_bottom = std::max(m_bottom, y + 1);
    return &m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
}

// Source-over of the colour at each pixel's factor; `factors` holds x1 - x0 of them.
void SoftwareLayer::blendSpan(int y, int x0, int x1, const Colour& c, const uint16_t* factors) {
    int from = x0, to = x1;
    uint32_t* row = spanRow(y, from, to);
    if (!row) {
        return;
    }
    // Shapes go down row by row: the next row's pixels are fetched while this one blends.
    if (y + 1 < m_height) {
        for (int x = from; x < to; x += 16) {
            __builtin_prefetch(row + m_width + x, 1);
        }
        __builtin_prefetch(row + m_width + to - 1, 1);
    }
    // One formula for every factor: 0 leaves the pixel, 256 of an opaque colour writes the colour.
    const uint16_t* k = factors - x0;
    int x = from;
#if defined(__SSE2__)
    // Four pixels at a time, each channel in 16 bits: the same products and shifts as scalePixel
    // (a channel times a factor stays below 65536), and a sum that never passes 255 for
    // premultiplied pixels, so the pack's saturation never cuts.
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c.packed)), zero);
    const __m128i full = _mm_set1_epi16(256);
    const auto blendTwo = [&](__m128i destination, __m128i factor) {
        const __m128i source = _mm_srli_epi16(_mm_mullo_epi16(colour, factor), 8);
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
        const __m128i kept = _mm_srli_epi16(_mm_mullo_epi16(destination, _mm_sub_epi16(full, alpha)), 8);
        return _mm_add_epi16(source, kept);
    };
    for (; x + 4 <= to; x += 4) {
        const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + x));
        const __m128i pairs = _mm_unpacklo_epi16(four, four);
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i low = blendTwo(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi32(pairs, pairs));
        const __m128i high = blendTwo(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi32(pairs, pairs));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < to; ++x) {
        const uint32_t source = scalePixel(c.packed, k[x]);
        row[x] = source + scalePixel(row[x], 256 - (source >> 24));
    }
}

// The colour over every pixel of [x0, x1) whole.
void SoftwareLayer::fillSpan(int y, int x0, int x1, const Colour& c) {
    int from = x0, to = x1;
    uint32_t* row = spanRow(y, from, to);
    if (!row) {
        return;
    }
    if (c.channel[3] == 255) {
        std::fill(row + from, row + to, c.packed);
    } else {
        for (int x = from; x < to; ++x) {
            row[x] = c.packed + scalePixel(row[x], 256 - c.channel[3]);
        }
    }
}

void SoftwareLayer::fillRect(const VectorColor& colour, float x0, float y0, float x1, float y1) {
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, static_cast<float>(m_width)), y1 = std::min(y1, static_cast<float>(m_height));
    if (!(x0 < x1) || !(y0 < y1)) {
        return;
    }
    const Colour c = premultiply(colour);
    const int left = static_cast<int>(std::floor(x0)), right = static_cast<int>(std::ceil(x1));
    const int top = static_cast<int>(std::floor(y0)), bottom = static_cast<int>(std::ceil(y1));
    // Pixels wholly inside across.
    const int innerLeft = static_cast<int>(std::ceil(x0)), innerRight = static_cast<int>(std::floor(x1));
    const size_t width = static_cast<size_t>(right - left);
    m_factors.resize(width * 2);
    uint16_t* whole = m_factors.data();
    uint16_t* part = whole + width;
    for (int x = left; x < right; ++x) {
        whole[x - left] = factorOf(std::min(static_cast<float>(x + 1), x1) - std::max(static_cast<float>(x), x0));
    }
    for (int y = top; y < bottom; ++y) {
        const float coverY = std::min(static_cast<float>(y + 1), y1) - std::max(static_cast<float>(y), y0);
        if (coverY >= 1.0f) {
            fillSpan(y, innerLeft, innerRight, c);
            if (left < innerLeft) {
                blendSpan(y, left, left + 1, c, whole);
            }
            if (innerRight < right && right - 1 >= innerLeft) {
                blendSpan(y, right - 1, right, c, whole + (right - 1 - left));
            }
            continue;
        }
        for (int x = left; x < right; ++x) {
            part[x - left] = factorOf(
                (std::min(static_cast<float>(x + 1), x1) - std::max(static_cast<float>(x), x0)) * coverY);
        }
        blendSpan(y, left, right, c, part);
    }
}

// Coverage from the distance to the edge, as a disc drawn by GL gets it.
bool SoftwareLayer::fillDisc(const VectorColor& colour, float cx, float cy, float radius) {
    if (!(radius > 0) || radius * 2 > kLargestShape || !std::isfinite(cx) || !std::isfinite(cy)) {
        return false;
    }
    const float reach = radius + 0.5f;
    const int left = static_cast<int>(std::floor(cx - reach)), right = static_cast<int>(std::ceil(cx + reach));
    const int top = static_cast<int>(std::floor(cy - reach)), bottom = static_cast<int>(std::ceil(cy + reach));
    if (right <= 0 || bottom <= 0 || left >= m_width || top >= m_height) {
        return true;
    }
    const Colour c = premultiply(colour);
    const float inner = radius - 0.5f;
    // Room for the three factors past the row that four at a time may write.
    m_factors.resize(static_cast<size_t>(right - left) + 3);
    uint16_t* factors = m_factors.data() - left;
    // The factors of the edge pixels [from, to) of a row; up to three after them may be written too.
    const auto edge = [&](float dy, int from, int to) {
        int x = from;
#if defined(__SSE2__)
        // The same operations in the same order as one at a time (square roots are exact in both).
        const __m128 centre = _mm_set1_ps(cx), dySquared = _mm_set1_ps(dy * dy), r = _mm_set1_ps(radius);
        const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(256.0f);
        for (; x < to; x += 4) {
            const __m128 px = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
            const __m128 dx = _mm_sub_ps(_mm_add_ps(px, half), centre);
            const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dySquared));
            const __m128 cover =
                _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_sub_ps(r, distance), half), _mm_setzero_ps()), one);
            const __m128i factor = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cover, full), half));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(factors + x), _mm_packs_epi32(factor, factor));
        }
#endif
        for (; x < to; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            factors[x] = factorOf(std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f));
        }
    };
    // Whole runs up to this long go with their edges in one blend (a whole pixel's factor of 256
    // blends as a fill), longer ones are filled.
    constexpr int kShortRun = 64;
    for (int y = top; y < bottom; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - cy;
        // Pixels whose centre is half a pixel or more inside the edge are whole.
        const float innerHalf = inner > 0 && inner * inner > dy * dy ? std::sqrt(inner * inner - dy * dy) : -1.0f;
        const int wholeLeft = innerHalf >= 0 ? static_cast<int>(std::ceil(cx - innerHalf - 0.5f)) : right;
        const int wholeRight =
            innerHalf >= 0 ? std::max(wholeLeft, static_cast<int>(std::floor(cx + innerHalf - 0.5f)) + 1) : right;
        edge(dy, left, wholeLeft);
        edge(dy, wholeRight, right);
        if (wholeRight - wholeLeft <= kShortRun) {
            std::fill(factors + wholeLeft, factors + wholeRight, uint16_t{256});
            blendSpan(y, left, right, c, factors + left);
        } else {
            blendSpan(y, left, wholeLeft, c, factors + left);
            fillSpan(y, wholeLeft, wholeRight, c);
            blendSpan(y, wholeRight, right, c, factors + wholeRight);
        }
    }
    return true;
}

bool SoftwareLayer::beginShape(float minX, float minY, float maxX, float maxY) {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY) ||
        maxX - minX > kLargestShape || maxY - minY > kLargestShape) {
        return false;
    }
    m_shapeX = static_cast<int>(std::floor(minX));
    m_shapeY = static_cast<int>(std::floor(minY));
    m_shapeWidth = static_cast<int>(std::ceil(maxX)) - m_shapeX + 2;
    m_shapeHeight = static_cast<int>(std::ceil(maxY)) - m_shapeY + 1;
    // The cells are all zero between shapes (finishShape clears what edges wrote), whatever their
    // width was.
    const size_t cells = static_cast<size_t>(m_shapeWidth) * static_cast<size_t>(m_shapeHeight);
    if (m_cells.size() < cells) {
        m_cells.resize(cells, 0.0f);
    }
    m_rowCells.assign(static_cast<size_t>(m_shapeHeight), {INT_MAX, INT_MIN});
    return true;
}

// Adds the signed area the edge leaves to its right in each cell it crosses, and the rest of each
// row's share to the cell after; a running sum along a row then gives each pixel's coverage.
// Where the processor has them, floor and ceil are one instruction each (the same results).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v2", "default")))
#endif
void SoftwareLayer::addEdge(Point from, Point to) {
    from.x -= static_cast<float>(m_shapeX), from.y -= static_cast<float>(m_shapeY);
    to.x -= static_cast<float>(m_shapeX), to.y -= static_cast<float>(m_shapeY);
    // An edge with a point that is no number covers nothing it could be said to cover; one past
    // the float range has no slope. Either would index cells far outside the shape.
    if (from.y == to.y || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
        !std::isfinite(to.y)) {
        return;
    }
    float direction = 1;
    if (from.y > to.y) {
        std::swap(from, to);
        direction = -1;
    }
    const float dxdy = (to.x - from.x) / (to.y - from.y);
    if (!std::isfinite(dxdy)) {
        return;
    }
    float x = from.x;
    // Rows limited before they become ints: a float past the int range has no int.
    const float shapeBottom = static_cast<float>(m_shapeHeight);
    const int yStart = static_cast<int>(std::clamp(from.y, 0.0f, shapeBottom));
    const int yEnd = static_cast<int>(std::ceil(std::clamp(to.y, 0.0f, shapeBottom)));
    for (int y = yStart; y < yEnd; ++y) {
        float* row = &m_cells[static_cast<size_t>(y) * static_cast<size_t>(m_shapeWidth)];
        RowCells& written = m_rowCells[static_cast<size_t>(y)];
        const float dy = std::min(static_cast<float>(y + 1), to.y) - std::max(static_cast<float>(y), from.y);
        const float xNext = x + dxdy * dy;
        const float d = dy * direction;
        const float x0 = std::clamp(std::min(x, xNext), 0.0f, static_cast<float>(m_shapeWidth - 2));
        const float x1 = std::clamp(std::max(x, xNext), 0.0f, static_cast<float>(m_shapeWidth - 2));
        const float x0Floor = std::floor(x0);
        const int x0i = static_cast<int>(x0Floor);
        const float x1Ceil = std::ceil(x1);
        const int x1i = static_cast<int>(x1Ceil);
        written.first = std::min(written.first, x0i);
        written.last = std::max(written.last, std::max(x0i + 1, x1i));
        if (x1i <= x0i + 1) {
            const float middle = 0.5f * (x0 + x1) - x0Floor;
            row[x0i] += d - d * middle;
            row[x0i + 1] += d * middle;
        } else {
            const float s = 1.0f / (x1 - x0);
            const float x0f = x0 - x0Floor;
            const float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
            const float x1f = x1 - x1Ceil + 1;
            const float am = 0.5f * s * x1f * x1f;
            row[x0i] += d * a0;
            if (x1i == x0i + 2) {
                row[x0i + 1] += d * (1 - a0 - am);
            } else {
                const float a1 = s * (1.5f - x0f);
                row[x0i + 1] += d * (a1 - a0);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi) {
                    row[xi] += d * s;
                }
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                row[x1i - 1] += d * (1 - a2 - am);
            }
            row[x1i] += d * am;
        }
        x = xNext;
    }
}

void SoftwareLayer::addPolygon(const Point* points, size_t count) {
    float area = 0;
    for (size_t i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    for (size_t i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        if (area >= 0) {
            addEdge(a, b);
        } else {
            addEdge(b, a);
        }
    }
}

void SoftwareLayer::addCircle(Point centre, float radius) {
    // Segments short enough to stay within an eighth of a pixel of the circle.
    const float step = std::acos(std::clamp(1.0f - 0.125f / radius, -1.0f, 1.0f));
    const int segments = std::clamp(static_cast<int>(std::ceil(6.2831853f / std::max(step, 1e-3f))), 8, 64);
    Point points[64];
    for (int i = 0; i < segments; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        points[i] = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    }
    addPolygon(points, static_cast<size_t>(segments));
}

void SoftwareLayer::finishShape(const VectorColor& colour, FillRule rule) {
    const bool evenOdd = rule == FillRule::EvenOdd;
    const Colour c = premultiply(colour);
    m_factors.resize(static_cast<size_t>(m_shapeWidth));
    uint16_t* factors = m_factors.data();
    for (int y = 0; y < m_shapeHeight; ++y) {
        const RowCells written = m_rowCells[static_cast<size_t>(y)];
        if (written.first > written.last) {
            continue;
        }
        // Before the first written cell the sum is zero; after the last one it stays what it was.
        float* row = &m_cells[static_cast<size_t>(y) * static_cast<size_t>(m_shapeWidth)];
        float sum = 0;
        int first = m_shapeWidth, last = 0;
        uint16_t factor = 0;
        for (int x = written.first; x <= written.last; ++x) {
            sum += row[x];
            row[x] = 0;
            float coverage = std::abs(sum);
            if (evenOdd) {
                coverage -= 2.0f * std::floor(coverage * 0.5f);
                coverage = coverage > 1.0f ? 2.0f - coverage : coverage;
            }
            factor = factorOf(coverage);
            factors[x] = factor;
            if (factor != 0) {
                first = std::min(first, x);
                last = x + 1;
            }
        }
        if (factor != 0) {
            std::fill(factors + written.last + 1, factors + m_shapeWidth, factor);
            last = m_shapeWidth;
        }
        if (first < last) {
            blendSpan(m_shapeY + y, m_shapeX + first, m_shapeX + last, c, m_factors.data() + first);
        }
    }
}

namespace {

// Whether the path turns one way at every corner and goes round once (its direction's x and y
// change sign at most twice each): such a path cannot cross itself.
bool convexOnce(const PathCache& cache, const FlatPath& path) {
    const PathPoint* pts = cache.points.data() + path.first;
    float turn = 0;
    int xFlips = 0, yFlips = 0;
    float lastDx = 0, lastDy = 0;
    for (int i = 0; i < path.count; ++i) {
        const PathPoint& a = pts[i];
        const PathPoint& b = pts[(i + 1) % path.count];
        const PathPoint& c = pts[(i + 2) % path.count];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float cross = dx * (c.y - b.y) - dy * (c.x - b.x);
        if (cross != 0) {
            if (turn != 0 && (cross > 0) != (turn > 0)) {
                return false;
            }
            turn = cross;
        }
        if (dx != 0) {
            xFlips += lastDx != 0 && (dx > 0) != (lastDx > 0);
            lastDx = dx;
        }
        if (dy != 0) {
            yFlips += lastDy != 0 && (dy > 0) != (lastDy > 0);
            lastDy = dy;
        }
    }
    return xFlips <= 2 && yFlips <= 2;
}

}  // namespace

bool SoftwareLayer::fillPaths(const VectorColor& colour, const PathCache& cache) {
    if (cache.bounds[2] <= 0 || cache.bounds[3] <= 0 || cache.bounds[0] >= static_cast<float>(m_width) ||
        cache.bounds[1] >= static_cast<float>(m_height)) {
        return std::isfinite(cache.bounds[0] + cache.bounds[1] + cache.bounds[2] + cache.bounds[3]);
    }
    if (!beginShape(cache.bounds[0], cache.bounds[1], cache.bounds[2], cache.bounds[3])) {
        return false;
    }
    // Summed windings give each pixel its covered part only where nothing winds twice or
    // against another part: where edges cross, the fill's outline is drawn instead.
    if ((cache.paths.size() > 1 || (cache.paths.size() == 1 && !convexOnce(cache, cache.paths[0]))) &&
        crossingFillOutline(cache, m_outline)) {
        for (const OutlineEdge& edge : m_outline) {
            addEdge({edge.x0, edge.y0}, {edge.x1, edge.y1});
        }
        finishShape(colour, FillRule::NonZero);
        return true;
    }
    for (const FlatPath& path : cache.paths) {
        for (int i = 0; i < path.count; ++i) {
            const PathPoint& a = cache.points[static_cast<size_t>(path.first + i)];
            const PathPoint& b = cache.points[static_cast<size_t>(path.first + (i + 1) % path.count)];
            if (path.fanReversed) {
                addEdge({b.x, b.y}, {a.x, a.y});
            } else {
                addEdge({a.x, a.y}, {b.x, b.y});
            }
        }
    }
    finishShape(colour, cache.fillRule);
    return true;
}

// Each segment a quad, each join a wedge (or a disc) on its outer side, each round cap a disc:
// pieces that wind one way, so their coverage adds up to their union.
void SoftwareLayer::strokePath(const PathCache& cache, const FlatPath& path, float half, LineCap cap,
                               LineJoin join, float miterLimit) {
    const auto point = [&](int i) {
        const PathPoint& p = cache.points[static_cast<size_t>(path.first + i)];
        return Point{p.x, p.y};
    };
    const auto piece = [&](std::initializer_list<Point> points) {
        m_scratch.push_back({static_cast<float>(points.size()), 0});
        m_scratch.insert(m_scratch.end(), points.begin(), points.end());
    };
    const auto disc = [&](Point centre) {
        m_scratch.push_back({-1, 0});
        m_scratch.push_back(centre);
    };
    const int count = path.count;
    const int segments = path.closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const Point a = point(i), b = point((i + 1) % count);
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 1e-6f)) {
            continue;
        }
        const Point d{(b.x - a.x) / length, (b.y - a.y) / length};
        const Point n{-d.y * half, d.x * half};
        Point start = a, end = b;
        if (cap == LineCap::Square && !path.closed) {
            if (i == 0) {
                start = {a.x - d.x * half, a.y - d.y * half};
            }
            if (i == segments - 1) {
                end = {b.x + d.x * half, b.y + d.y * half};
            }
        }
        piece({{start.x + n.x, start.y + n.y},
               {end.x + n.x, end.y + n.y},
               {end.x - n.x, end.y - n.y},
               {start.x - n.x, start.y - n.y}});
    }
    if (cap == LineCap::Round && !path.closed) {
        disc(point(0));
        disc(point(count - 1));
    }
    const int firstJoin = path.closed ? 0 : 1;
    const int lastJoin = path.closed ? count : count - 1;
    for (int i = firstJoin; i < lastJoin; ++i) {
        const Point before = point((i + count - 1) % count), p = point(i), after = point((i + 1) % count);
        const float inLength = std::hypot(p.x - before.x, p.y - before.y);
        const float outLength = std::hypot(after.x - p.x, after.y - p.y);
        if (!(inLength > 1e-6f) || !(outLength > 1e-6f)) {
            continue;
        }
        if (join == LineJoin::Round) {
            disc(p);
            continue;
        }
        const Point dA{(p.x - before.x) / inLength, (p.y - before.y) / inLength};
        const Point dB{(after.x - p.x) / outLength, (after.y - p.y) / outLength};
        const float cross = dA.x * dB.y - dA.y * dB.x;
        const float dot = dA.x * dB.x + dA.y * dB.y;
        if (std::abs(cross) < 1e-6f && dot > 0) {
            continue;
        }
        const float side = cross > 0 ? -half : half;
        const Point nA{-dA.y * side, dA.x * side};
        const Point nB{-dB.y * side, dB.x * side};
        const float cosHalf = std::sqrt(std::max(0.0f, (1 + dot) * 0.5f));
        if (join == LineJoin::Miter && cosHalf > 1e-6f && 1.0f / cosHalf <= miterLimit) {
            const float k = 1.0f / (1 + dot);
            piece({p, {p.x + nA.x, p.y + nA.y}, {p.x + (nA.x + nB.x) * k, p.y + (nA.y + nB.y) * k},
                   {p.x + nB.x, p.y + nB.y}});
        } else {
            piece({p, {p.x + nA.x, p.y + nA.y}, {p.x + nB.x, p.y + nB.y}});
        }
    }
}

bool SoftwareLayer::strokePaths(const VectorColor& colour, const PathCache& cache, float width, LineCap cap,
                                LineJoin join, float miterLimit) {
    const float half = width * 0.5f;
    if (!(half > 0) || width > kLargestShape) {
        return false;
    }
    // Pieces as a count (a negative count: a disc of the stroke's half width around the one point)
    // and their points.
    m_scratch.clear();
    for (const FlatPath& path : cache.paths) {
        if (path.count >= 2) {
            strokePath(cache, path, half, cap, join, miterLimit);
        }
    }
    float minX = 3.4e38f, minY = 3.4e38f, maxX = -3.4e38f, maxY = -3.4e38f;
    for (size_t i = 0; i < m_scratch.size();) {
        const int count = static_cast<int>(m_scratch[i].x);
        const float reach = count < 0 ? half + 1 : 0;
        for (int j = 1; j <= std::abs(count); ++j) {
            const Point& p = m_scratch[i + static_cast<size_t>(j)];
            minX = std::min(minX, p.x - reach), minY = std::min(minY, p.y - reach);
            maxX = std::max(maxX, p.x + reach), maxY = std::max(maxY, p.y + reach);
        }
        i += static_cast<size_t>(std::abs(count)) + 1;
    }
    if (m_scratch.empty()) {
        return true;
    }
    if (maxX <= 0 || maxY <= 0 || minX >= static_cast<float>(m_width) || minY >= static_cast<float>(m_height)) {
        return std::isfinite(minX + minY + maxX + maxY);
    }
    if (!beginShape(minX, minY, maxX, maxY)) {
        return false;
    }
    for (size_t i = 0; i < m_scratch.size();) {
        const int count = static_cast<int>(m_scratch[i].x);
        if (count < 0) {
            addCircle(m_scratch[i + 1], half);
        } else {
            addPolygon(&m_scratch[i + 1], static_cast<size_t>(count));
        }
        i += static_cast<size_t>(std::abs(count)) + 1;
    }
    finishShape(colour);
    return true;
}

// Bilinear filtering at a block placed (fx, fy) past a whole pixel: each pixel mixes the texel under
// it with the one up and to the left by those fractions (in 256ths); outside the block reads as clear.
// The sums are whole numbers below 2^24, so floats hold them exactly, four at a time.
void SoftwareLayer::blendCoverage(const VectorColor& colour, const uint8_t* coverage, int stride, int blockWidth,
                                  int blockHeight, float x, float y) {
    const float left = std::floor(x), top = std::floor(y);
    const uint32_t wx = static_cast<uint32_t>(std::lround((x - left) * 256.0f));
    const uint32_t wy = static_cast<uint32_t>(std::lround((y - top) * 256.0f));
    const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
    const int columns = blockWidth + (wx > 0 ? 1 : 0);
    const int rows = blockHeight + (wy > 0 ? 1 : 0);
    if (columns <= 0 || rows <= 0) {
        return;
    }
    const Colour c = premultiply(colour);
    // Whole groups of four, with room to read past the last column.
    const size_t padded = (static_cast<size_t>(columns) + 3) & ~size_t{3};
    // A block row with a clear texel before it and clear ones after it.
    m_padded.assign(padded + 8, 0);
    m_mixed.resize(padded * 2);
    float* above = m_mixed.data();
    float* here = above + padded;
    m_factors.resize(padded);
    const float hereWeight = static_cast<float>(256 - wx), beforeWeight = static_cast<float>(wx);
    // Each block row mixed across (texel x 256).
    const auto across = [&](int row, float* out) {
        if (row < 0 || row >= blockHeight) {
            std::fill_n(out, padded, 0.0f);
            return;
        }
        std::memcpy(m_padded.data() + 1, coverage + static_cast<size_t>(row) * static_cast<size_t>(stride),
                    static_cast<size_t>(blockWidth));
        const uint8_t* texels = m_padded.data();
        size_t column = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128 hw = _mm_set1_ps(hereWeight), bw = _mm_set1_ps(beforeWeight);
        const auto four = [&](const uint8_t* bytes) {
            int word;
            std::memcpy(&word, bytes, 4);
            const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
            return _mm_cvtepi32_ps(wide);
        };
        for (; column < padded; column += 4) {
            const __m128 mixed = _mm_add_ps(_mm_mul_ps(hw, four(texels + column + 1)),
                                            _mm_mul_ps(bw, four(texels + column)));
            _mm_storeu_ps(out + column, mixed);
        }
#endif
        for (; column < padded; ++column) {
            out[column] = hereWeight * texels[column + 1] + beforeWeight * texels[column];
        }
        // The texels past the block are clear again for the next row.
        std::fill_n(m_padded.data() + 1, blockWidth, uint8_t{0});
    };
    const float lowWeight = static_cast<float>(256 - wy), highWeight = static_cast<float>(wy);
    across(-1, here);
    for (int row = 0; row < rows; ++row) {
        std::swap(above, here);
        across(row, here);
        const int py = y0 + row;
        if (py < 0 || py >= m_height) {
            continue;
        }
        // texel x 65536 in 0-255 x 65536; as a factor 0-256, 255 reaching 256.
        uint16_t* factors = m_factors.data();
        bool any = false;
        size_t column = 0;
#if defined(__SSE2__)
        const __m128 lw = _mm_set1_ps(lowWeight), hw = _mm_set1_ps(highWeight);
        const __m128 half = _mm_set1_ps(32768.0f), scale = _mm_set1_ps(1.0f / 65536.0f);
        __m128i seen = _mm_setzero_si128();
        for (; column < padded; column += 4) {
            const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(lw, _mm_loadu_ps(here + column)),
                                                     _mm_mul_ps(hw, _mm_loadu_ps(above + column))),
                                          half);
            const __m128i mixed = _mm_cvttps_epi32(_mm_mul_ps(sum, scale));
            const __m128i factor = _mm_add_epi32(mixed, _mm_srli_epi32(mixed, 7));
            seen = _mm_or_si128(seen, factor);
            const __m128i packed = _mm_packs_epi32(factor, factor);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(factors + column), packed);
        }
        any = _mm_movemask_epi8(_mm_cmpeq_epi32(seen, _mm_setzero_si128())) != 0xFFFF;
#endif
        for (; column < padded; ++column) {
            const auto mixed = static_cast<uint32_t>((lowWeight * here[column] + highWeight * above[column] + 32768.0f) *
                                                     (1.0f / 65536.0f));
            factors[column] = static_cast<uint16_t>(mixed + (mixed >> 7));
            any = any || factors[column] != 0;
        }
        if (any) {
            blendSpan(py, x0, x0 + columns, c, factors);
        }
    }
}

}  // namespace tavix
