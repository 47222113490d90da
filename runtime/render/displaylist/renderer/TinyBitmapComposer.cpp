#include "runtime/render/displaylist/renderer/TinyBitmapComposer.h"

#include "runtime/render/displaylist/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavix {

namespace {

constexpr size_t kStride = Renderer::kFloatsPerVertex;
constexpr int kSubpixels = 256;
// Parallelogram sides agree this closely (pixels, and texture coordinates) or the quad is GL's.
constexpr float kShapeSlack = 1.0f / 4096;
constexpr float kTextureSlack = 1.0f / 65536;

uint32_t colourOf(const float* vertex) {
    uint32_t colour;
    std::memcpy(&colour, vertex + 4, sizeof colour);
    return colour;
}

// a * b / 255 rounded, for bytes.
inline uint32_t times(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A corner in the rasteriser's fixed point (1/256 of a pixel) in the recording's axes: the
// position goes through clip space and back as the vertex shader and the viewport take it (the
// target's y is turned over and back), then snaps to the nearest step.
struct FixedPoint {
    int64_t x;
    int64_t y;
};

FixedPoint snapped(float x, float y, float halfWidth, float halfHeight, int height) {
    const float windowX = (x / halfWidth - 1.0f) * halfWidth + halfWidth;
    const float windowY = (y / -halfHeight + 1.0f) * halfHeight + halfHeight;
    return {std::lrint(windowX * kSubpixels),
            static_cast<int64_t>(height) * kSubpixels - std::lrint(windowY * kSubpixels)};
}

// Pixels of a triangle: its centre inside, or on an edge on the left or lower side of the
// triangle (a horizontal edge counts when the triangle lies above it: GL's target is upside down).
class TriangleEdges {
public:
    TriangleEdges(FixedPoint a, FixedPoint b, FixedPoint c) {
        const FixedPoint corners[3] = {a, b, c};
        const int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        m_empty = area == 0;
        const int64_t sign = area > 0 ? 1 : -1;
        for (int i = 0; i < 3; ++i) {
            const FixedPoint from = corners[i];
            const FixedPoint to = corners[(i + 1) % 3];
            // E(p) = sign * cross(to - from, p - from) = dx * p.x + dy * p.y + c, > 0 inside.
            m_dx[i] = -sign * (to.y - from.y);
            m_dy[i] = sign * (to.x - from.x);
            m_c[i] = -(m_dx[i] * from.x + m_dy[i] * from.y);
            // The inward normal is (dx, dy): a left edge has it to the right, a lower one above.
            const bool inclusive = m_dx[i] > 0 || (m_dx[i] == 0 && m_dy[i] < 0);
            if (!inclusive) {
                m_c[i] -= 1;  // E == 0 is outside
            }
        }
    }
    bool empty() const { return m_empty; }
    bool covers(int64_t x, int64_t y) const {
        return m_dx[0] * x + m_dy[0] * y + m_c[0] >= 0 && m_dx[1] * x + m_dy[1] * y + m_c[1] >= 0 &&
               m_dx[2] * x + m_dy[2] * y + m_c[2] >= 0;
    }

private:
    int64_t m_dx[3];
    int64_t m_dy[3];
    int64_t m_c[3];
    bool m_empty;
};

// The first pixel whose centre is at or past `edge` (fixed point).
inline int firstCentreFrom(int64_t edge) {
    // Centre of pixel i: i * 256 + 128 >= edge.
    const int64_t shifted = edge - kSubpixels / 2 + kSubpixels - 1;
    return static_cast<int>(shifted >= 0 ? shifted / kSubpixels
                                         : -((-shifted + kSubpixels - 1) / kSubpixels));
}

// The texel between the four nearest to (s, t) in 1/256 of a texel, edges clamped, premultiplied.
struct Sampler {
    const uint8_t* rgba;
    int width;
    int height;
    size_t rowBytes;

    void sample(float u, float v, uint32_t out[4]) const {
        const float x = u * static_cast<float>(width) - 0.5f;
        const float y = v * static_cast<float>(height) - 0.5f;
        const auto fixedX = static_cast<int32_t>(std::floor(x * kSubpixels));
        const auto fixedY = static_cast<int32_t>(std::floor(y * kSubpixels));
        const int32_t x0 = fixedX >> 8;
        const int32_t y0 = fixedY >> 8;
        const uint32_t wx = static_cast<uint32_t>(fixedX) & 255u;
        const uint32_t wy = static_cast<uint32_t>(fixedY) & 255u;
        const int32_t left = std::clamp(x0, 0, width - 1);
        const int32_t right = std::clamp(x0 + 1, 0, width - 1);
        const int32_t top = std::clamp(y0, 0, height - 1);
        const int32_t bottom = std::clamp(y0 + 1, 0, height - 1);
        const uint8_t* row0 = rgba + static_cast<size_t>(top) * rowBytes;
        const uint8_t* row1 = rgba + static_cast<size_t>(bottom) * rowBytes;
        const uint8_t* a = row0 + left * 4;
        const uint8_t* b = row0 + right * 4;
        const uint8_t* c = row1 + left * 4;
        const uint8_t* d = row1 + right * 4;
        for (int k = 0; k < 4; ++k) {
            const uint32_t upper = a[k] * (256 - wx) + b[k] * wx;
            const uint32_t lower = c[k] * (256 - wx) + d[k] * wx;
            out[k] = (upper * (256 - wy) + lower * wy + 32768) >> 16;
        }
    }
};

inline void blendOnto(uint8_t* pixel, const uint32_t source[4]) {
    const uint32_t alpha = source[3];
    if (alpha == 255) {
        for (int k = 0; k < 4; ++k) {
            pixel[k] = static_cast<uint8_t>(source[k]);
        }
        return;
    }
    const uint32_t keep = 255 - alpha;
    for (int k = 0; k < 4; ++k) {
        pixel[k] = static_cast<uint8_t>(std::min<uint32_t>(255, source[k] + times(pixel[k], keep)));
    }
}

bool near(float a, float b, float slack) {
    return std::fabs(a - b) <= slack;
}

}  // namespace

bool TinyBitmapComposer::composable(const float* quads, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float* v0 = quads + i * Renderer::kFloatsPerQuad;
        const float* v1 = v0 + kStride;
        const float* v2 = v0 + 2 * kStride;
        const float* v3 = v0 + 3 * kStride;
        const uint32_t colour = colourOf(v0);
        if (colourOf(v1) != colour || colourOf(v2) != colour || colourOf(v3) != colour) {
            return false;
        }
        float least[2] = {v0[0], v0[1]};
        float most[2] = {v0[0], v0[1]};
        for (const float* v : {v1, v2, v3}) {
            for (int axis = 0; axis < 2; ++axis) {
                // NaN fails the comparisons below.
                least[axis] = std::min(least[axis], v[axis]);
                most[axis] = std::max(most[axis], v[axis]);
            }
            if (!std::isfinite(v[2]) || !std::isfinite(v[3])) {
                return false;
            }
        }
        if (!(most[0] - least[0] <= kLargestSide - 1) || !(most[1] - least[1] <= kLargestSide - 1) ||
            !(std::fabs(least[0]) < 65536) || !(std::fabs(least[1]) < 65536)) {
            return false;
        }
        // Opposite sides alike, in place and in the texture: one affine map covers both triangles.
        for (int k = 0; k < 4; ++k) {
            const float slack = k < 2 ? kShapeSlack : kTextureSlack;
            if (!near(v0[k] + v2[k], v1[k] + v3[k], slack * 2)) {
                return false;
            }
        }
    }
    return true;
}

void TinyBitmapComposer::compose(const float* quads, size_t count, const Texels& texels,
                                 const LayerPixels& layer, std::vector<PixelBox>& touched) {
    if (!texels.rgba || texels.width <= 0 || texels.height <= 0 || layer.width <= 0 || layer.height <= 0) {
        return;
    }
    const Sampler sampler{texels.rgba, texels.width, texels.height, static_cast<size_t>(texels.width) * 4};
    const float halfWidth = static_cast<float>(layer.width) * 0.5f;
    const float halfHeight = static_cast<float>(layer.height) * 0.5f;
    for (size_t i = 0; i < count; ++i) {
        const float* v0 = quads + i * Renderer::kFloatsPerQuad;
        const float* v1 = v0 + kStride;
        const float* v2 = v0 + 2 * kStride;
        const float* v3 = v0 + 3 * kStride;
        const FixedPoint p0 = snapped(v0[0], v0[1], halfWidth, halfHeight, layer.height);
        const FixedPoint p1 = snapped(v1[0], v1[1], halfWidth, halfHeight, layer.height);
        const FixedPoint p2 = snapped(v2[0], v2[1], halfWidth, halfHeight, layer.height);
        const FixedPoint p3 = snapped(v3[0], v3[1], halfWidth, halfHeight, layer.height);
        const int64_t leastX = std::min({p0.x, p1.x, p2.x, p3.x});
        const int64_t mostX = std::max({p0.x, p1.x, p2.x, p3.x});
        const int64_t leastY = std::min({p0.y, p1.y, p2.y, p3.y});
        const int64_t mostY = std::max({p0.y, p1.y, p2.y, p3.y});
        // Upright quads cover whole columns and rows (a centre on the right or upper side is
        // outside); others are told pixel by pixel, triangle by triangle (the quad's indices:
        // 0 1 2 and 0 2 3).
        const bool upright = (p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x) ||
                             (p0.x == p1.x && p1.y == p2.y && p2.x == p3.x && p3.y == p0.y);
        const int64_t beyond = upright ? 0 : 1;
        const int left = std::max(firstCentreFrom(leastX), 0);
        const int right = std::min(firstCentreFrom(mostX + beyond), layer.width);
        const int top = std::max(firstCentreFrom(leastY + 1 - beyond), 0);
        const int bottom = std::min(firstCentreFrom(mostY + 1), layer.height);
        if (left >= right || top >= bottom) {
            continue;
        }
        // The texture coordinate at a pixel centre, affine over the quad (from v0 along its sides).
        const float e1x = v1[0] - v0[0];
        const float e1y = v1[1] - v0[1];
        const float e2x = v3[0] - v0[0];
        const float e2y = v3[1] - v0[1];
        const float det = e1x * e2y - e1y * e2x;
        if (!(std::fabs(det) > 0)) {
            continue;
        }
        const float du1 = v1[2] - v0[2];
        const float du2 = v3[2] - v0[2];
        const float dv1 = v1[3] - v0[3];
        const float dv2 = v3[3] - v0[3];
        // s = (dx * e2y - dy * e2x) / det, t = (e1x * dy - e1y * dx) / det.
        const float sx = e2y / det;
        const float sy = -e2x / det;
        const float tx = -e1y / det;
        const float ty = e1x / det;
        const float ux = du1 * sx + du2 * tx;
        const float uy = du1 * sy + du2 * ty;
        const float vx = dv1 * sx + dv2 * tx;
        const float vy = dv1 * sy + dv2 * ty;
        uint32_t colour[4];
        {
            const uint32_t packed = colourOf(v0);
            const auto* bytes = reinterpret_cast<const uint8_t*>(&packed);
            for (int k = 0; k < 4; ++k) {
                colour[k] = bytes[k];
            }
        }
        const bool white = colourOf(v0) == 0xFFFFFFFFu;
        const TriangleEdges first(p0, p1, p2);
        const TriangleEdges second(p0, p2, p3);
        bool any = false;
        for (int y = top; y < bottom; ++y) {
            uint8_t* row = layer.pixels + y * layer.stride;
            const float cy = static_cast<float>(y) + 0.5f - v0[1];
            const int64_t fy = static_cast<int64_t>(y) * kSubpixels + kSubpixels / 2;
            for (int x = left; x < right; ++x) {
                if (!upright) {
                    const int64_t fx = static_cast<int64_t>(x) * kSubpixels + kSubpixels / 2;
                    if (!(!first.empty() && first.covers(fx, fy)) &&
                        !(!second.empty() && second.covers(fx, fy))) {
                        continue;
                    }
                }
                const float cx = static_cast<float>(x) + 0.5f - v0[0];
                uint32_t texel[4];
                sampler.sample(v0[2] + ux * cx + uy * cy, v0[3] + vx * cx + vy * cy, texel);
                if (!white) {
                    for (int k = 0; k < 4; ++k) {
                        texel[k] = times(texel[k], colour[k]);
                    }
                }
                if ((texel[0] | texel[1] | texel[2] | texel[3]) != 0) {
                    blendOnto(row + x * 4, texel);
                }
                any = true;
            }
        }
        if (any) {
            touched.push_back(PixelBox{static_cast<uint16_t>(left), static_cast<uint16_t>(top),
                                       static_cast<uint16_t>(right), static_cast<uint16_t>(bottom)});
        }
    }
}

}  // namespace tavix
