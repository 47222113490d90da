#include "runtime/render/vector/FillCorners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tavix {

namespace {

// Corners turning less than about 15 degrees, or tips sharper than that, keep the plain fringe:
// the first are close enough, the second would need patches many pixels long.
constexpr float kLeastTurnSine = 0.26f;

// The direction of the edge into `p1` is p0's, of the edge out of it p1's. The cross product of
// the two is negative where the path turns towards the fill (the fill lies on the left: x right,
// y down).
float turnOf(const PathPoint& p0, const PathPoint& p1) {
    return p0.dx * p1.dy - p0.dy * p1.dx;
}

// The point lying `a` outside the line of the edge into p1 and `b` outside the line of the edge
// out of it.
Vertex pointAt(const PathPoint& p0, const PathPoint& p1, float a, float b, float u, float v) {
    // Inward normals of the two edges.
    const float nx0 = p0.dy, ny0 = -p0.dx;
    const float nx1 = p1.dy, ny1 = -p1.dx;
    const float det = nx0 * ny1 - ny0 * nx1;
    const float x = (-a * ny1 + b * ny0) / det;
    const float y = (a * nx1 - b * nx0) / det;
    return Vertex{p1.x + x, p1.y + y, u, v};
}

// How far back along the edge into p1 (`back`) and on along the edge out of it (`on`) the
// vertices of p1's join reach.
struct Reach {
    float back = 0, on = 0;
};

void reachOf(const PathPoint& p0, const PathPoint& p1, const Vertex& v, Reach& reach) {
    const float x = v.x - p1.x, y = v.y - p1.y;
    reach.back = std::max(reach.back, -(x * p0.dx + y * p0.dy));
    reach.on = std::max(reach.on, x * p1.dx + y * p1.dy);
}

Reach patchReach(const PathPoint& p0, const PathPoint& p1, float lw, float rw, float half) {
    const float side = turnOf(p0, p1) < 0 ? -half : half;
    Reach reach;
    for (const Vertex& v : {pointAt(p0, p1, -lw, side, 0, 0), pointAt(p0, p1, rw, side, 0, 0),
                            pointAt(p0, p1, side, -lw, 0, 0), pointAt(p0, p1, side, rw, 0, 0),
                            pointAt(p0, p1, half, half, 0, 0), pointAt(p0, p1, -half, -half, 0, 0),
                            pointAt(p0, p1, half, -half, 0, 0), pointAt(p0, p1, -half, half, 0, 0)}) {
        reachOf(p0, p1, v, reach);
    }
    return reach;
}

// The plain join's reach: its vertices lie along the miter vector, at most the wider fringe side
// out (a bevel's lie closer).
Reach joinReach(const PathPoint& p0, const PathPoint& p1, float lw, float rw) {
    const float w = std::max(lw, rw);
    Reach reach;
    reachOf(p0, p1, Vertex{p1.x + p1.dmx * w, p1.y + p1.dmy * w, 0, 0}, reach);
    reachOf(p0, p1, Vertex{p1.x - p1.dmx * w, p1.y - p1.dmy * w, 0, 0}, reach);
    return reach;
}

}  // namespace

std::vector<bool> patchedCorners(const PathPoint* pts, int count, const std::vector<bool>& usable, float lw, float rw,
                                 float half) {
    std::vector<bool> patched(static_cast<size_t>(count), false);
    std::vector<Reach> reach(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const PathPoint& p0 = pts[j == 0 ? count - 1 : j - 1];
        const PathPoint& p1 = pts[j];
        const float turn = turnOf(p0, p1);
        // A reflex corner bevelled on the fill's side has no point of its own inside (the fan goes
        // round it), which the patch's edges would need.
        const bool bevelledInside = turn > 0 && (p1.flags & PointBevel);
        const bool candidate = usable[static_cast<size_t>(j)] && (p1.flags & PointCorner) && !bevelledInside &&
                               std::abs(turn) >= kLeastTurnSine && p0.len > 0 && p1.len > 0;
        patched[static_cast<size_t>(j)] = candidate;
        reach[static_cast<size_t>(j)] = candidate ? patchReach(p0, p1, lw, rw, half) : joinReach(p0, p1, lw, rw);
    }
    // Each edge holds its two ends' joins apart.
    std::vector<bool> fits(static_cast<size_t>(count), true);
    for (int j = 0; j < count; ++j) {
        const int next = j + 1 == count ? 0 : j + 1;
        if (reach[static_cast<size_t>(j)].on + reach[static_cast<size_t>(next)].back > pts[j].len) {
            fits[static_cast<size_t>(j)] = false;
            fits[static_cast<size_t>(next)] = false;
        }
    }
    for (int j = 0; j < count; ++j) {
        patched[static_cast<size_t>(j)] = patched[static_cast<size_t>(j)] && fits[static_cast<size_t>(j)];
    }
    return patched;
}

namespace {

// The patch's corners, in turn round it: the pixels within `half` of both lines. Its edges are the
// ends of the two fringes and of the fan, made of the very same vertices, so the rasteriser leaves
// no gap between them. The corner nearest the fill is the fan's own point (insetPoint). A reflex
// corner's fringes end where the fan's edges run on past them: there the patch and the fringes
// reach a 64th of a pixel into the fan, which the stencil masks or the paint hides, so that
// rounding makes an overlap there, never a gap.
std::array<Vertex, 4> patchCorners(const PathPoint& p0, const PathPoint& p1, float half) {
    const Vertex fan = insetPoint(p1, half);
    const Vertex outer = pointAt(p0, p1, half, half, 0, 0);
    if (turnOf(p0, p1) < 0) {
        return {fan, pointAt(p0, p1, half, -half, 0, 0), outer, pointAt(p0, p1, -half, half, 0, 0)};
    }
    const float into = half * (1 + 1.0f / 32);
    return {fan, pointAt(p0, p1, half, -into, 0, 0), outer, pointAt(p0, p1, -into, half, 0, 0)};
}

}  // namespace

Vertex insetPoint(const PathPoint& p, float half) {
    return Vertex{p.x + p.dmx * half, p.y + p.dmy * half, 0.5f, 1};
}

void putPatchedJoin(std::vector<Vertex>& out, const PathPoint& p0, const PathPoint& p1, float lw, float rw, float lu,
                    float ru, float half) {
    // A convex corner's fringes end where the other edge's line lies half a fringe inside; a
    // reflex one's where it lies half a fringe outside. Each ends on an edge of the patch (rw is
    // half a fringe), its inner point taking the u of its depth.
    const std::array<Vertex, 4> patch = patchCorners(p0, p1, half);
    const bool convex = turnOf(p0, p1) < 0;
    auto withUv = [](Vertex v, float u) {
        v.u = u;
        v.v = 1;
        return v;
    };
    // The u of a point by its depth inside the edge running along `edge`'s direction: lu at lw
    // inside, ru at rw outside.
    const auto uAt = [&](const Vertex& v, const PathPoint& edge) {
        const float depth = (v.x - p1.x) * edge.dy - (v.y - p1.y) * edge.dx;
        return lu + (lw - depth) / (lw + rw) * (ru - lu);
    };
    const Vertex endInner = withUv(convex ? patch[0] : patch[3], 0);
    const Vertex endOuter = withUv(convex ? patch[1] : patch[2], ru);
    const Vertex startInner = withUv(convex ? patch[0] : patch[1], 0);
    const Vertex startOuter = withUv(convex ? patch[3] : patch[2], ru);
    out.push_back(withUv(endInner, uAt(endInner, p0)));
    out.push_back(endOuter);
    // The last point of the one and the first of the other again: the triangles between the two
    // fringes have no area, and the pairs after them keep their places.
    out.push_back(endOuter);
    const Vertex start = withUv(startInner, uAt(startInner, p1));
    out.push_back(start);
    out.push_back(start);
    out.push_back(startOuter);
}

void putCornerPatch(std::vector<Vertex>& out, const PathPoint& p0, const PathPoint& p1, float half, float fringeWidth) {
    const Vertex sides{p0.dx, p0.dy, p1.dx, p1.dy};
    std::array<Vertex, 4> corners = patchCorners(p0, p1, half);
    // The patch's triangles (corners 0 1 2 and 0 2 3) face the way a fringe's first triangle does
    // (clockwise on the canvas, y down), or they would be culled: a reflex corner's come the other
    // way round.
    const float turn = (corners[1].x - corners[0].x) * (corners[2].y - corners[0].y) -
                       (corners[1].y - corners[0].y) * (corners[2].x - corners[0].x);
    if (turn > 0) {
        std::swap(corners[1], corners[3]);
    }
    for (Vertex& corner : corners) {
        corner.u = (corner.x - p1.x) / fringeWidth;
        corner.v = (corner.y - p1.y) / fringeWidth;
        out.push_back(corner);
        out.push_back(sides);
    }
}

// The corner's two edges, drawn 64 pixels out from its point and closed, make a triangle that
// holds every pixel a patch reaches (a patch lies within a few pixels of its point); its area in
// the pixel comes from the side areas (Green's theorem). Towards the fill that is the fill's part;
// a reflex corner's triangle is the notch the fill leaves empty.
const char* const kCornerCoverageGlsl = R"(
float cornerCoverage(vec2 at, vec4 sides) {
    vec2 point = vec2(0.5, 0.5) - at;
    vec2 back = point - 64.0 * sides.xy;
    vec2 on = point + 64.0 * sides.zw;
    float part = min(abs(sideArea(back, point) + sideArea(point, on) + sideArea(on, back)), 1.0);
    return sides.x * sides.w - sides.y * sides.z < 0.0 ? part : 1.0 - part;
}
)";

}  // namespace tavix
