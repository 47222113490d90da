#pragma once

// What of a recorded quad decides whether it may be drawn as one GL point, from its four vertices
// alone: the walk asks as it records a quad (the vertices are still in the cache), the executor
// for quads the walk could not answer for. What depends on where and how the quad is drawn (the
// target's size, the texture's smoothing, GL's largest point, the texture coordinates' exactness
// across the target) is the executor's to check (OpenGLRendererPoints.cpp).

#include "runtime/render/displaylist/renderer/Renderer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavix::quadpoint {

// Both set-ups snap edges to 1/256 of a pixel, each after its own rounding: an edge near a pixel
// centre may touch the pixel one way and not the other. They were seen to differ up to 1/512 off
// the centre; twice that leaves room for the rounding of positions far from the origin.
constexpr float kCentreMargin = 1.0f / 256;
// Between pixels a quad's sides carry the rounding of its position: this far from a whole
// size they still are one.
constexpr float kSizeSlack = 1.0f / 1024;
// Above this, a quad's two triangles cost no more set-up than the pixels they fill.
constexpr float kLargestPointQuad = 64;
// Points of one look this wide at most carry their corners exactly enough for the shared program
// (ShaderTable.cpp); wider ones are drawn each with its own look.
constexpr float kLargestSharedPoint = 16;

// std::floor without a library call (every quad of a draw asks several times): values from 2^23
// up are whole, and NaN and the infinities come back as they are. Inlined by force: the compiler
// otherwise split off its body into a call made about ten times a quad.
[[gnu::always_inline]] inline float floorOf(float value) {
    if (!(std::fabs(value) < 8388608.0f)) {
        return value;
    }
    const auto truncated = static_cast<float>(static_cast<int32_t>(value));
    return truncated > value ? truncated - 1 : truncated;
}

[[gnu::always_inline]] inline bool whole(float value) {
    return value == floorOf(value);
}

// Whether an edge between pixels stays clear of the pixel centres (NaN does not).
[[gnu::always_inline]] inline bool clearOfCentres(float edge) {
    return std::fabs(edge - floorOf(edge) - 0.5f) >= kCentreMargin;
}

// Whether the five floats of two points' looks (size and texture rectangle) are alike to the bit:
// a call to memcmp cost more than the rest of a point's check.
[[gnu::always_inline]] inline bool sameLook(const float* a, const float* b) {
    uint32_t wordsA[5];
    uint32_t wordsB[5];
    std::memcpy(wordsA, a, sizeof wordsA);
    std::memcpy(wordsB, b, sizeof wordsB);
    return ((wordsA[0] ^ wordsB[0]) | (wordsA[1] ^ wordsB[1]) | (wordsA[2] ^ wordsB[2]) | (wordsA[3] ^ wordsB[3]) |
            (wordsA[4] ^ wordsB[4])) == 0;
}

// Where a point may stand: on whole pixels (the same pixels and texels as the triangles), or
// between pixels with no edge near a pixel centre (the same pixels; when the texture is smoothed,
// colours a rounding apart).
enum Placement : uint8_t { kNoPoint = 0, kOnGrid = 1, kBetweenPixels = 2 };

// The point of a quad: the rectangle it covers, its size, the texture rectangle from its top left
// (mirrored quads give negative extents) and its colour.
struct Shape {
    float left;
    float top;
    float width;
    float height;
    float size;
    float texture[4];
    uint32_t colour;
};

// The centre of a point of `shape`, worked out one way wherever it is.
[[gnu::always_inline]] inline float centreX(const Shape& shape) {
    return shape.left + shape.width * 0.5f;
}
[[gnu::always_inline]] inline float centreY(const Shape& shape) {
    return shape.top + shape.height * 0.5f;
}

// The placement of the quad at `quad` (four vertices: x, y, u, v, colour) as a point, and its
// shape when it has one.
[[gnu::always_inline]] inline Placement shapeOf(const float* quad, Shape& out) {
    constexpr size_t kFloatsPerVertex = Renderer::kFloatsPerVertex;
    const float* v0 = quad;
    const float* v1 = quad + kFloatsPerVertex;
    const float* v2 = quad + 2 * kFloatsPerVertex;
    const float* v3 = quad + 3 * kFloatsPerVertex;
    // A quad that is no point mostly shows at its first corner, before the rest of it is read.
    const bool cornerOnGrid = whole(v0[0]) && whole(v0[1]);
    if (!cornerOnGrid && !(clearOfCentres(v0[0]) && clearOfCentres(v0[1]))) {
        return kNoPoint;
    }
    // Corners around the rectangle from v0, texture axes along the target's (NaN fails here too).
    if (v0[1] != v1[1] || v1[0] != v2[0] || v2[1] != v3[1] || v3[0] != v0[0] || v0[3] != v1[3] ||
        v1[2] != v2[2] || v2[3] != v3[3] || v3[2] != v0[2]) {
        return kNoPoint;
    }
    if (std::memcmp(v0 + 4, v1 + 4, sizeof(float)) != 0 || std::memcmp(v0 + 4, v2 + 4, sizeof(float)) != 0 ||
        std::memcmp(v0 + 4, v3 + 4, sizeof(float)) != 0) {
        return kNoPoint;
    }
    // Mirrored quads (render targets draw upside down) too: a point's texture runs from the left
    // and the top of the target.
    const bool leftFirst = v0[0] < v1[0];
    const bool topFirst = v0[1] < v3[1];
    const float left = leftFirst ? v0[0] : v1[0];
    const float top = topFirst ? v0[1] : v3[1];
    const float width = std::fabs(v1[0] - v0[0]);
    const float height = std::fabs(v3[1] - v0[1]);
    const float size = floorOf(width + 0.5f);
    if (!(size >= 1) || size > kLargestPointQuad) {
        return kNoPoint;
    }
    const auto pixels = static_cast<uint32_t>(size);
    if ((pixels & (pixels - 1)) != 0) {
        return kNoPoint;
    }
    const bool onGrid = cornerOnGrid && width == size && height == size && whole(left) && whole(top);
    if (!onGrid && !(std::fabs(width - size) <= kSizeSlack && std::fabs(height - size) <= kSizeSlack &&
                     clearOfCentres(left) && clearOfCentres(left + width) && clearOfCentres(top) &&
                     clearOfCentres(top + height))) {
        return kNoPoint;
    }
    out.left = left;
    out.top = top;
    out.width = width;
    out.height = height;
    out.size = size;
    out.texture[0] = leftFirst ? v0[2] : v1[2];
    out.texture[1] = topFirst ? v0[3] : v3[3];
    out.texture[2] = leftFirst ? v1[2] - v0[2] : v0[2] - v1[2];
    out.texture[3] = topFirst ? v3[3] - v0[3] : v0[3] - v3[3];
    std::memcpy(&out.colour, v0 + 4, sizeof out.colour);
    return onGrid ? kOnGrid : kBetweenPixels;
}

}  // namespace tavix::quadpoint
