// OpenGLRenderer: small square bitmaps drawn as GL points. A software rasteriser sets up, bins
// and shades each triangle on its own, so a bitmap of a few pixels costs two triangles' set-up
// for almost no fill; one point in its place halves that. A point covers the pixels whose
// centres lie in its square, as the two triangles do, and gl_PointCoord spans the square as the
// quad's texture coordinates do. On the pixel grid both come out exactly the same: square,
// upright, a power of two pixels wide, with coarse texture coordinates, inside a target drawn
// unscaled (GL drops a point whose centre leaves it), with no scissor or stencil test about.
// Between pixels, a smoothed picture is drawn as points too where no edge comes near a pixel
// centre: the same pixels are touched, and the colours differ by rounding (a level or two).
// Quads left triangles go after the points where no later quad covers them, or before them where
// no earlier quad does, so a few of them do not cut a draw into a run each.
#include "runtime/render/displaylist/renderer/OpenGLRenderer.h"
#include "runtime/render/displaylist/renderer/CoveredPixels.h"
#include "runtime/render/displaylist/renderer/QuadPoint.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavix {

namespace {

// Whole pixels [left, right) x [top, bottom): left, top, right, bottom.
using PixelBox = std::array<int, 4>;

using namespace quadpoint;

// A point: centre x, y, size, texture left, top, width, height, colour (four bytes).
constexpr size_t kPointFloats = 8;
constexpr GLsizei kPointStride = kPointFloats * sizeof(float);

// Texture coordinates with few enough bits that both ways of working out a pixel's coordinate
// (across the triangle, or along gl_PointCoord) are exact, so both sample the same texels with
// the same weights: whole multiples of 1/4096 below 16 (a texture whose sides are powers of two
// up to 4096, and a whole source rectangle).
bool coarse(float value) {
    return std::fabs(value) <= 16 && whole(value * 4096.0f);
}

// Whether a texture coordinate running from `start` over `extent` across the pixels
// [position, position + size) is worked out without rounding at every pixel centre: the
// coordinate, its step per pixel and the plane through the target's origin that a rasteriser
// may evaluate it from are whole multiples of 1/4096 / size / 2, and stay below 2^24 of them.
// Quads of one picture share their coordinates: the last ones looked at are kept.
class ExactAxis {
public:
    bool across(float start, float extent, float position, float size) {
        if (start != m_start || extent != m_extent || size != m_size) {
            m_start = start;
            m_extent = extent;
            m_size = size;
            m_coarse = coarse(start) && coarse(extent);
            m_base = std::fabs(start);
            m_step = std::fabs(extent) / size;
        }
        return m_coarse && (m_base + m_step * (position + size)) * size < 2048;
    }

private:
    float m_start = 0;
    float m_extent = 0;
    float m_size = 0;
    bool m_coarse = false;
    float m_base = 0;
    float m_step = 0;
};

// What the quads of one draw are checked against.
struct PointLimits {
    float largest;
    float width;
    float height;
    // Whether quads between pixels may be points: the texture is sampled smoothly, so a
    // coordinate rounded differently moves a colour by a level or two, not to another texel.
    bool betweenPixels;
    ExactAxis u;
    ExactAxis v;
};

// Writes the point of a quad of `shape` into `out`; false when the target, GL or the texture
// coordinates do not let a point cover the same pixels with the same texels.
bool pointOfShape(const Shape& shape, PointLimits& limits, float* out) {
    if (shape.size > limits.largest) {
        return false;
    }
    if (shape.left < 0 || shape.top < 0 || shape.left + shape.width > limits.width ||
        shape.top + shape.height > limits.height) {
        return false;
    }
    if (!limits.u.across(shape.texture[0], shape.texture[2], shape.left, shape.size) ||
        !limits.v.across(shape.texture[1], shape.texture[3], shape.top, shape.size)) {
        return false;
    }
    out[0] = centreX(shape);
    out[1] = centreY(shape);
    out[2] = shape.size;
    std::memcpy(out + 3, shape.texture, sizeof shape.texture);
    std::memcpy(out + 7, &shape.colour, sizeof(float));
    return true;
}

// Writes the point of the quad at `quad` (its four vertices) into `out`; false when a point
// would not cover the same pixels with the same texels (between pixels: nearly the same weights).
bool quadAsPoint(const float* quad, PointLimits& limits, float* out) {
    Shape shape;
    const Placement placement = shapeOf(quad, shape);
    if (placement == kNoPoint || (placement == kBetweenPixels && !limits.betweenPixels)) {
        return false;
    }
    return pointOfShape(shape, limits, out);
}

// Whether the `count` points from `first` share their size and texture rectangle, are all opaque
// white, and are no wider than kLargestSharedPoint.
bool pointsLookAlike(const float* first, size_t count) {
    if (count > 0 && first[2] > kLargestSharedPoint) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const float* point = first + i * kPointFloats;
        uint32_t colour;
        std::memcpy(&colour, point + 7, sizeof colour);
        if (colour != 0xFFFFFFFFu || !sameLook(point + 2, first + 2)) {
            return false;
        }
    }
    return true;
}

// How each quad of a draw goes: as triangles where it stands, as a point, or as triangles before
// or after every other quad of the draw.
enum QuadWay : uint8_t { kTrianglesInPlace, kPoint, kTrianglesFirst, kTrianglesLast };

// A triangle quad larger than this is not marked in the covered pixels: quads before it keep
// their place.
constexpr int kLargestMarkedQuad = 64 * 64;

// The whole pixels a quad may touch, cut to the target; false when its corners are not all finite.
bool quadBox(const float* quad, int width, int height, int box[4]) {
    constexpr size_t kStride = Renderer::kFloatsPerVertex;
    float least[2] = {quad[0], quad[1]};
    float most[2] = {quad[0], quad[1]};
    for (size_t corner = 1; corner < 4; ++corner) {
        for (int axis = 0; axis < 2; ++axis) {
            const float value = quad[corner * kStride + static_cast<size_t>(axis)];
            least[axis] = std::min(least[axis], value);
            most[axis] = std::max(most[axis], value);
        }
    }
    const float sides[2] = {static_cast<float>(width), static_cast<float>(height)};
    for (int axis = 0; axis < 2; ++axis) {
        if (!std::isfinite(least[axis]) || !std::isfinite(most[axis])) {
            return false;
        }
        box[axis] = static_cast<int>(std::floor(std::clamp(least[axis], -1.0f, sides[axis] + 1)));
        box[axis + 2] = static_cast<int>(std::ceil(std::clamp(most[axis], -1.0f, sides[axis] + 1)));
    }
    return true;
}

// The whole pixels a point touches. Points lie inside the target: their boxes are small whole
// numbers.
PixelBox pointBox(const float* point) {
    const float half = point[2] * 0.5f;
    return {static_cast<int>(floorOf(point[0] - half)), static_cast<int>(floorOf(point[1] - half)),
            -static_cast<int>(floorOf(-point[0] - half)), -static_cast<int>(floorOf(-point[1] - half))};
}

// The quads left triangles and the points whose pixels come within `reach` of theirs, in order:
// no other quad can change where a quad left triangles may go.
void findNearQuads(const float* quads, size_t count, const ScratchFloats& points,
                   const std::vector<uint8_t>& ways, int reach, CoveredPixels& covered, int width, int height,
                   std::vector<NearQuad>& near) {
    near.clear();
    if (!covered.start(width, height)) {
        return;
    }
    // A point's pixels come within `reach` of a quad's when its centre comes within `reach` and
    // half a point: the block of the centre alone is looked at.
    const int margin = reach + (reach + 3) / 4 + 1;
    for (size_t i = 0; i < count; ++i) {
        int box[4];
        if (ways[i] != kPoint && quadBox(quads + i * Renderer::kFloatsPerQuad, width, height, box)) {
            covered.expectQuestion(box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin);
        }
    }
    size_t point = 0;
    for (size_t i = 0; i < count; ++i) {
        NearQuad quad{static_cast<uint32_t>(i), true, {}};
        if (ways[i] == kPoint) {
            const float* at = points.data() + point++ * kPointFloats;
            // Points lie inside the target: their centres are too.
            if (!covered.mayBeAskedAt(static_cast<int>(at[0]), static_cast<int>(at[1]))) {
                continue;
            }
            quad.box = pointBox(at);
        } else {
            quad.bounded = quadBox(quads + i * Renderer::kFloatsPerQuad, width, height, quad.box.data());
        }
        near.push_back(quad);
    }
}

// One pass over the near quads, from the last back (`backward`, marking quads in place that go
// last) or from the first on (marking those that go first): a quad in place no quad drawn in place
// after it (before it) overlaps is marked. The pixels it touches then see the same draws in the
// same order.
void markTriangles(const std::vector<NearQuad>& near, std::vector<uint8_t>& ways, CoveredPixels& covered,
                   int width, int height, bool backward) {
    if (!covered.start(width, height)) {
        return;
    }
    const uint8_t mark = backward ? kTrianglesLast : kTrianglesFirst;
    // Once a quad in place is left unmarked, the quads beyond it stay in place too.
    bool keepPlaces = false;
    for (size_t step = 0; step < near.size(); ++step) {
        const NearQuad& quad = near[backward ? near.size() - 1 - step : step];
        const PixelBox& box = quad.box;
        const uint8_t way = ways[quad.index];
        if (way == kPoint) {
            covered.cover(box[0], box[1], box[2], box[3]);
            continue;
        }
        // Quads already marked go before or after every quad this pass looks at: the first pass
        // left none of them overlapping a quad in place beyond it.
        if (way != kTrianglesInPlace) {
            continue;
        }
        if (quad.bounded && !keepPlaces && !covered.anyCovered(box[0], box[1], box[2], box[3])) {
            ways[quad.index] = mark;
        } else if (quad.bounded && static_cast<int64_t>(std::max(box[2] - box[0], 0)) * std::max(box[3] - box[1], 0) <=
                                       kLargestMarkedQuad) {
            covered.cover(box[0], box[1], box[2], box[3]);
        } else {
            keepPlaces = true;
        }
    }
}

// Points turned into triangles are marked apart until their place in the points is given up.
constexpr uint8_t kTurned = 0xFF;

// Gives up the places of turned points in `points` (the rest keep their order) and draws those
// quads as triangles in place.
void dropTurnedPoints(size_t count, ScratchFloats& points, std::vector<uint8_t>& ways) {
    size_t kept = 0;
    size_t point = 0;
    for (size_t i = 0; i < count; ++i) {
        if (ways[i] == kTurned) {
            ways[i] = kTrianglesInPlace;
            ++point;
        } else if (ways[i] == kPoint) {
            if (kept != point) {
                std::memcpy(points.data() + kept * kPointFloats, points.data() + point * kPointFloats,
                            kPointFloats * sizeof(float));
            }
            ++kept;
            ++point;
        }
    }
    points.resize(kept * kPointFloats);
}

// A quad in place after both passes has quads drawn in place before and after it. Where those
// after it are points, they are drawn as triangles instead (the pixels two triangles draw, which
// points stand in for): then they and the quad may go last. `points` keeps the rest in order;
// false when no point was turned.
bool demoteCrowdingPoints(size_t count, const std::vector<NearQuad>& near, ScratchFloats& points,
                          std::vector<uint8_t>& ways, CoveredPixels& covered, int width, int height) {
    if (!covered.start(width, height)) {
        return false;
    }
    bool turned = false;
    for (const NearQuad& quad : near) {
        const PixelBox& box = quad.box;
        if (ways[quad.index] == kTrianglesInPlace && quad.bounded &&
            static_cast<int64_t>(std::max(box[2] - box[0], 0)) * std::max(box[3] - box[1], 0) <= kLargestMarkedQuad) {
            covered.cover(box[0], box[1], box[2], box[3]);
        } else if (ways[quad.index] == kPoint && covered.anyCovered(box[0], box[1], box[2], box[3])) {
            ways[quad.index] = kTurned;
            turned = true;
        }
    }
    if (!turned) {
        return false;
    }
    dropTurnedPoints(count, points, ways);
    return true;
}

// Where points and quads in place take turns more than a few times, short runs of points between
// the quads are drawn as triangles too: each draw costs a software driver about as much as a
// hundred quads drawn as triangles rather than points, and a crowded stage took turns every few
// quads (2,000 draws a frame for 10,000 bitmaps of 16 pixels). A quad drawn as triangles in place
// of its point changes no pixel.
void mergeShortPointRuns(size_t count, size_t mostRuns, ScratchFloats& points, std::vector<uint8_t>& ways) {
    constexpr size_t kShortRun = 128;
    size_t runs = 0;
    uint8_t last = kTrianglesFirst;
    for (size_t i = 0; i < count; ++i) {
        if ((ways[i] == kPoint || ways[i] == kTrianglesInPlace) && ways[i] != last) {
            last = ways[i];
            ++runs;
        }
    }
    if (runs <= mostRuns) {
        return;
    }
    bool turned = false;
    size_t runStart = 0;
    size_t runLength = 0;
    bool trianglesBefore = false;
    for (size_t i = 0; i <= count; ++i) {
        const uint8_t way = i < count ? ways[i] : static_cast<uint8_t>(kTrianglesInPlace);
        if (way == kPoint) {
            if (runLength++ == 0) {
                runStart = i;
            }
            continue;
        }
        if (way != kTrianglesInPlace) {
            continue;  // drawn before or after the rest: it breaks no run
        }
        const bool trianglesAfter = i < count;
        if (runLength > 0 && runLength < kShortRun && (trianglesBefore || trianglesAfter)) {
            for (size_t k = runStart; k < i; ++k) {
                if (ways[k] == kPoint) {
                    ways[k] = kTurned;
                }
            }
            turned = true;
        }
        runLength = 0;
        trianglesBefore = trianglesBefore || trianglesAfter;
    }
    if (turned) {
        dropTurnedPoints(count, points, ways);
    }
}

// A software rasteriser pays for every draw call, and a few quads between points that must stay
// triangles would split a draw into hundreds. Those that no later quad drawn in place overlaps
// go last; of the rest, those that no earlier quad overlaps go first. Points crowding the quads
// left in place are turned into triangles and the quads arranged again, once. `points` holds the
// draw's points, in order (fewer afterwards); `largestPoint` is the widest of them.
// Above this many pixels of near quads a point, and this many in all, arranging them costs the
// main thread more than the points save the driver (10,000 bitmaps of 16 pixels over 800 x 600:
// ~260 a point, ~4 ms a frame, and nearly all of them then went as triangles).
constexpr int64_t kMostNearPixelsPerPoint = 64;
constexpr int64_t kFewNearPixels = 512 * 512;

// False, arranging nothing, when the quads near the ones left triangles cover too many pixels
// for the points there are.
bool arrangeTriangles(const float* quads, size_t count, ScratchFloats& points, float largestPoint,
                      std::vector<uint8_t>& ways, CoveredPixels& covered, int width, int height,
                      std::vector<NearQuad>& near) {
    // A turned point meets a quad left triangles, and the points it meets in turn lie within
    // two point sizes of that quad.
    findNearQuads(quads, count, points, ways, 2 * static_cast<int>(largestPoint), covered, width, height, near);
    const int64_t mostPixels = std::max(
        static_cast<int64_t>(points.size() / kPointFloats) * kMostNearPixelsPerPoint, kFewNearPixels);
    int64_t pixels = 0;
    for (const NearQuad& quad : near) {
        const PixelBox& box = quad.box;
        pixels += quad.bounded ? static_cast<int64_t>(std::max(box[2] - box[0], 0)) * std::max(box[3] - box[1], 0) : 0;
        if (pixels > mostPixels) {
            return false;
        }
    }
    for (const bool again : {false, true}) {
        markTriangles(near, ways, covered, width, height, true);
        markTriangles(near, ways, covered, width, height, false);
        if (again || !demoteCrowdingPoints(count, near, points, ways, covered, width, height)) {
            return true;
        }
        for (uint8_t& way : ways) {
            way = way == kPoint ? kPoint : kTrianglesInPlace;
        }
    }
    return true;
}

// Between pixels a point's sides are known from its centre to a rounding: one this close to the
// target's edge is looked at in its quad. On whole pixels the centre gives them exactly.
constexpr float kEdgeMargin = 1.0f / 64;
// Up to this size of target the roundings stay far below kEdgeMargin.
constexpr float kLargestMarginTarget = 8192;

// Whether the point of a tagged quad lies inside the target, from its centre alone; false when
// that does not tell.
[[gnu::always_inline]] inline bool centreInside(const float* centre, float half, bool between, float width,
                                                float height) {
    const float margin = between ? kEdgeMargin : 0;
    return centre[0] - half >= margin && centre[1] - half >= margin && centre[0] + half <= width - margin &&
           centre[1] + half <= height - margin;
}

// The looks of a draw's tagged quads, each checked once against the target, GL and the texture:
// what a tagged quad's point needs besides lying inside the target.
class TaggedLooks {
public:
    TaggedLooks(const Renderer& recording, PointLimits& limits) : m_recording(recording), m_limits(limits) {}

    // The look of `tag` when its points may be drawn anywhere inside the target; null otherwise.
    const Renderer::PointLook* accept(uint32_t tag) {
        if ((tag & 1) != 0 && !(m_limits.betweenPixels && m_limits.width <= kLargestMarginTarget &&
                                m_limits.height <= kLargestMarginTarget)) {
            return nullptr;
        }
        const uint32_t number = tag >> 1;
        if (number != m_number) {
            m_number = number;
            m_look = m_recording.pointLook(tag);
            // A point inside the target ends at most a pixel past its side: the texture
            // coordinates that far out are exact for every point nearer the origin.
            if (m_look) {
                const float size = (*m_look)[0];
                if (!(size <= m_limits.largest) ||
                    !m_limits.u.across((*m_look)[1], (*m_look)[3], m_limits.width + 1 - size, size) ||
                    !m_limits.v.across((*m_look)[2], (*m_look)[4], m_limits.height + 1 - size, size)) {
                    m_look = nullptr;
                }
            }
        }
        return m_look;
    }

private:
    const Renderer& m_recording;
    PointLimits& m_limits;
    uint32_t m_number = 0;
    const Renderer::PointLook* m_look = nullptr;
};

// The one look of a draw whose quads the walk all tagged with it, when they all lie inside the
// target; null otherwise.
const Renderer::PointLook* commonLook(const uint32_t* tags, const float* centres, size_t quads, TaggedLooks& looks,
                                      const PointLimits& limits) {
    const uint32_t number = tags[0] >> 1;
    uint32_t between = 0;
    for (size_t i = 0; i < quads; ++i) {
        if ((tags[i] >> 1) != number) {
            return nullptr;
        }
        between |= tags[i] & 1;
    }
    const Renderer::PointLook* look = number != 0 ? looks.accept(number << 1 | between) : nullptr;
    if (!look) {
        return nullptr;
    }
    const float half = (*look)[0] * 0.5f;
    for (size_t i = 0; i < quads; ++i) {
        if (!centreInside(centres + 2 * i, half, between != 0, limits.width, limits.height)) {
            return nullptr;
        }
    }
    return look;
}

}  // namespace

bool OpenGLRenderer::drawQuadsAsPoints(int32_t triangles, size_t offset, bool smoothed) {
    if (!m_pointSprites || m_customIndices || m_scissorOn || m_stencilOn || offset % 6 != 0 ||
        triangles <= 0 || triangles % 2 != 0) {
        return false;
    }
    // A point's size is in screen pixels: the target must not be scaled onto the screen.
    const GLState* state = GLState::current();
    // The shared point program takes the target's pixels for the window's.
    if (!state || state->viewportBox[0] != 0 || state->viewportBox[1] != 0 ||
        static_cast<float>(state->viewportBox[2]) != m_viewportWidth ||
        static_cast<float>(state->viewportBox[3]) != m_viewportHeight) {
        return false;
    }
    const size_t firstQuad = offset / 6;
    const size_t quads = static_cast<size_t>(triangles) / 2;
    if ((firstQuad + quads) * kFloatsPerQuad > m_rangeFloats) {
        return false;
    }
    const float* quad = vertexArray() + m_rangeFrom + firstQuad * kFloatsPerQuad;
    PointLimits limits{m_largestPoint, m_viewportWidth, m_viewportHeight, smoothed, {}, {}};
    TaggedLooks looks(*this, limits);
    // The walk's tags of the draw's quads, when it tagged them and they start on a quad's place.
    const size_t firstSlot = (m_rangeFrom + firstQuad * kFloatsPerQuad - 1) / kFloatsPerQuad;
    const bool tagged = pointTagging() && (m_rangeFrom + firstQuad * kFloatsPerQuad - 1) % kFloatsPerQuad == 0 &&
                        firstSlot + quads <= kQuadSlots;
    const uint32_t* tags = tagged ? pointTags() + firstSlot : nullptr;
    const float* centres = tagged ? pointCentres() + 2 * firstSlot : nullptr;
    // Every quad tagged with one look and inside the target: the tags' centres go up as they
    // stand, and the quads are not read at all.
    if (const PointLook* look = tags ? commonLook(tags, centres, quads, looks, limits) : nullptr) {
        drawTaggedPoints(centres, quads, *look);
        return true;
    }
    m_points.resize(quads * kPointFloats);
    m_quadWays.assign(quads, kTrianglesInPlace);
    size_t points = 0;
    float largestPoint = 0;
    // Whether the points so far are all opaque white of one look no wider than a shared point
    // (checked as they are written: a pass over them afterwards cost as much again), and the look
    // of the first from the walk's tags, which others from the same tags share by its address.
    bool alike = true;
    const PointLook* firstLook = nullptr;
    for (size_t i = 0; i < quads; ++i, quad += kFloatsPerQuad) {
        float* point = m_points.data() + points * kPointFloats;
        const uint32_t tag = tags ? tags[i] : 0;
        const PointLook* look = tag != 0 ? looks.accept(tag) : nullptr;
        if (look && centreInside(centres + 2 * i, (*look)[0] * 0.5f, (tag & 1) != 0, limits.width, limits.height)) {
            point[0] = centres[2 * i];
            point[1] = centres[2 * i + 1];
            std::memcpy(point + 2, look->data(), sizeof *look);
            const uint32_t white = 0xFFFFFFFFu;
            std::memcpy(point + 7, &white, sizeof white);
            ++m_taggedPointQuads;
            if (points == 0) {
                firstLook = look;
            } else if (look != firstLook) {
                alike = alike && sameLook(point + 2, m_points.data() + 2);
            }
        } else if (quadAsPoint(quad, limits, point)) {
            uint32_t colour;
            std::memcpy(&colour, point + 7, sizeof colour);
            alike = alike && colour == 0xFFFFFFFFu &&
                    (points == 0 ? point[2] <= kLargestSharedPoint : sameLook(point + 2, m_points.data() + 2));
        } else {
            continue;
        }
        m_quadWays[i] = kPoint;
        largestPoint = std::max(largestPoint, point[2]);
        ++points;
    }
    if (points == 0) {
        return false;
    }
    const float* drawn = vertexArray() + m_rangeFrom + firstQuad * kFloatsPerQuad;
    const size_t pointsFound = points;
    if (points < quads) {
        if (!m_coveredPixels) {
            m_coveredPixels = std::make_unique<CoveredPixels>();
        }
        m_points.resize(points * kPointFloats);
        if (!arrangeTriangles(drawn, quads, m_points, largestPoint, m_quadWays, *m_coveredPixels,
                              static_cast<int>(m_viewportWidth), static_cast<int>(m_viewportHeight), m_nearQuads)) {
            return false;
        }
        mergeShortPointRuns(quads, m_mostPointRuns, m_points, m_quadWays);
        points = m_points.size() / kPointFloats;
        if (points == 0) {
            return false;
        }
    }
    // Points that all look alike (the usual stage of one small bitmap many times) go up as their
    // centres alone: a quarter of the bytes, which a threaded GL driver copies on the caller's
    // thread (a call this large waits for the driver's queue and runs there).
    // Points of other looks may have gone to triangles since.
    m_pointsCentresOnly = alike || (points < pointsFound && pointsLookAlike(m_points.data(), points));
    if (m_pointsCentresOnly) {
        std::memcpy(m_pointLook.data(), m_points.data() + 2, sizeof m_pointLook);
        for (size_t i = 1; i < points; ++i) {
            m_points[2 * i] = m_points[i * kPointFloats];
            m_points[2 * i + 1] = m_points[i * kPointFloats + 1];
        }
    }
    // The quads left triangles go up behind the points, in the same store (a threaded GL driver
    // runs a large upload on the caller's thread after the calls queued before: one a draw), those
    // drawn first, in place, then last, so the recording's whole vertex array goes up only when
    // another draw needs it.
    const size_t pointFloats = points * (m_pointsCentresOnly ? 2 : kPointFloats);
    m_points.resize(pointFloats);
    m_triangleBase = pointFloats * sizeof(float);
    size_t ofWay[4] = {};
    // The quads left triangles draw with the plain program where they are all opaque white (the
    // other multiplies by a white of exactly 1: the same pixels); the points' quads are not looked
    // at, which saved reading the whole draw's vertices.
    ProgramRecord* program = nullptr;
    if (points < quads) {
        for (const uint8_t way : {kTrianglesFirst, kTrianglesInPlace, kTrianglesLast}) {
            for (size_t i = 0; i < quads; ++i) {
                if (m_quadWays[i] == way) {
                    m_points.insert(m_points.end(), drawn + i * kFloatsPerQuad, drawn + (i + 1) * kFloatsPerQuad);
                    ++ofWay[way];
                }
            }
        }
        const size_t base = m_triangleBase / sizeof(float);
        const bool white = opaqueWhite(m_points.data() + base, (m_points.size() - base) / kFloatsPerVertex);
        program = &clipped(m_programs->getProgram(white ? ShaderTexturePlain : ShaderTexture));
    }
    WebGLContext& gl = *m_context.get();
    gl.bindBuffer(GL_ARRAY_BUFFER, m_pointBuffer.get());
    uploadInPieces(m_points.data(), m_points.size() * sizeof(float));
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    // The quads drawn first, runs of points and of triangles in place in the quads' order (a quad
    // drawn first or last breaks neither), then the quads drawn last.
    if (ofWay[kTrianglesFirst] > 0) {
        drawTriangleQuads(*program, 0, ofWay[kTrianglesFirst]);
    }
    size_t point = 0;
    size_t pointRun = 0;
    size_t triangle = ofWay[kTrianglesFirst];
    size_t triangleRun = 0;
    auto drawPointRun = [&] {
        if (pointRun > 0) {
            drawPoints(point - pointRun, pointRun);
            pointRun = 0;
        }
    };
    auto drawTriangleRun = [&] {
        if (triangleRun > 0) {
            drawTriangleQuads(*program, triangle - triangleRun, triangleRun);
            triangleRun = 0;
        }
    };
    for (size_t i = 0; i < quads; ++i) {
        if (m_quadWays[i] == kPoint) {
            drawTriangleRun();
            ++pointRun;
            ++point;
        } else if (m_quadWays[i] == kTrianglesInPlace) {
            drawPointRun();
            ++triangleRun;
            ++triangle;
        }
    }
    drawTriangleRun();
    drawPointRun();
    if (ofWay[kTrianglesLast] > 0) {
        drawTriangleQuads(*program, ofWay[kTrianglesFirst] + ofWay[kTrianglesInPlace], ofWay[kTrianglesLast]);
    }
    m_pointQuads += points;
    return true;
}

void OpenGLRenderer::drawTaggedPoints(const float* centres, size_t quads, const PointLook& look) {
    m_pointsCentresOnly = true;
    m_pointLook = look;
    WebGLContext& gl = *m_context.get();
    gl.bindBuffer(GL_ARRAY_BUFFER, m_pointBuffer.get());
    uploadInPieces(centres, quads * 2 * sizeof(float));
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    drawPoints(0, quads);
    m_pointQuads += quads;
    m_taggedPointQuads += quads;
}

// Mesa's threaded GL copies a call's data into its queue only up to about 8 KiB; a larger upload,
// at any offset, makes the caller wait until the driver's thread has run every call queued before
// (the last frame's draws) and then run it itself: the two threads take turns every frame. Pieces
// below that go into the queue and the caller goes on. In alternating runs under load (48-69) the
// stage of 10,000 bitmaps of 2 pixels (~90 KB of points a frame) ran a median 1.62x WebGL direct
// in pieces against 1.31x in one call (one call 0.75x the frames/s of pieces over 8 rounds, 0.80x
// over 6 more).
void OpenGLRenderer::uploadInPieces(const void* data, size_t bytes) {
    constexpr size_t kPieceBytes = 8000;
    WebGLContext& gl = *m_context.get();
    auto* at = static_cast<uint8_t*>(const_cast<void*>(data));
    if (bytes <= kPieceBytes) {
        gl.bufferDataRaw(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), at, GL_STREAM_DRAW);
        return;
    }
    // A new store: writing into the one the last frame's draws read would wait for them.
    gl.bufferDataRaw(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    for (size_t offset = 0; offset < bytes; offset += kPieceBytes) {
        const size_t piece = std::min(kPieceBytes, bytes - offset);
        gl.bufferSubData(GL_ARRAY_BUFFER, static_cast<int64_t>(offset),
                         ByteView{at + offset, piece, kJSTypedArrayTypeUint8Array});
    }
}

void OpenGLRenderer::drawTriangleQuads(ProgramRecord& program, size_t first, size_t count) {
    WebGLContext& gl = *m_context.get();
    gl.bindBuffer(GL_ARRAY_BUFFER, m_pointBuffer.get());
    const size_t base = m_vertexBase;
    m_vertexBase = m_triangleBase;
    m_currentProgram = nullptr;
    useProgram(program);
    setUniforms(program, nullptr, -1, -1);
    drawPattern(static_cast<int32_t>(count * 6), first * 6);
    // The next quad program points its attributes at the recording's vertices again.
    m_vertexBase = base;
    m_currentProgram = nullptr;
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
}

void OpenGLRenderer::drawPoints(size_t first, size_t count) {
    WebGLContext& gl = *m_context.get();
    // Points of one size and texture rectangle, all opaque white (one bitmap many times) leave
    // the rasteriser a single coordinate to interpolate.
    const float* firstPoint = m_points.data() + first * (m_pointsCentresOnly ? 2 : kPointFloats);
    const bool shared = m_pointsCentresOnly || pointsLookAlike(firstPoint, count);
    const float* look = m_pointsCentresOnly ? m_pointLook.data() : firstPoint + 2;
    const auto positionStride = static_cast<GLsizei>(m_pointsCentresOnly ? 2 * sizeof(float) : kPointStride);
    ProgramRecord& program =
        clipped(m_programs->getProgram(shared ? ShaderPointTextureShared : ShaderPointTexture));
    gl.useProgram(program.program.get());
    gl.bindBuffer(GL_ARRAY_BUFFER, m_pointBuffer.get());
    for (const ProgramRecord::Attribute& attribute : program.attributes) {
        if (attribute.location < 0) {
            continue;
        }
        const auto index = static_cast<GLuint>(attribute.location);
        if (attribute.name == "aVertexPosition") {
            gl.vertexAttribPointer(index, 2, GL_FLOAT, false, positionStride, 0);
        } else if (attribute.name == "aPointSize") {
            gl.vertexAttribPointer(index, 1, GL_FLOAT, false, kPointStride, 8);
        } else if (attribute.name == "aTextureRect") {
            gl.vertexAttribPointer(index, 4, GL_FLOAT, false, kPointStride, 12);
        } else if (attribute.name == "aColor") {
            gl.vertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, true, kPointStride, 28);
        } else {
            continue;
        }
        gl.enableVertexAttribArray(index);
    }
    gl.bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    // The next quad program points its attributes at the quad vertices again.
    m_currentProgram = nullptr;
    setUniforms(program, nullptr, -1, -1);
    if (shared) {
        for (const ProgramRecord::Uniform& uniform : program.uniforms) {
            // The texture coordinates at the bottom left corner on the window, and their steps per
            // window pixel right and up: coarse coordinates add exactly, and a power of two
            // divides exactly.
            if (uniform.name == "uTexture") {
                gl.uniform4f(UniformLocation{uniform.location}, look[1], look[2] + look[4], look[3] / look[0],
                             -look[4] / look[0]);
            } else if (uniform.name == "uPointSize" || uniform.name == "uPointSpan") {
                gl.uniform1f(UniformLocation{uniform.location}, look[0]);
            }
        }
    }
    ++m_drawCalls;
    gl.drawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

}  // namespace tavix
