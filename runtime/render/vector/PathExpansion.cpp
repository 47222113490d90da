/*
 * Turns a PathCache's flattened paths into the vertex lists a renderer draws: filled polygons with
 * anti-aliased fringe strips, stroked outlines with joins and caps, and plain clip polygons. Each
 * expand function first runs the cache's calculateJoins, which sets the per-point flags and miter
 * vectors the writers read. It then clears cache.vertices and appends each path's vertices,
 * recording in the FlatPath where each part starts and how many vertices it has. A vertex carries
 * (x, y, u, v): u runs across a strip from 0 on one side to 1 on the other, with 0.5 at the path
 * itself, and v carries coverage, 0 at an outer end line and 1 where full. onPixelLines separately
 * answers whether the paths lie on a pixel grid.
 */
#include "runtime/render/vector/PathExpansion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/render/vector/FillCorners.h"
#include "runtime/render/vector/PathCrossings.h"

namespace tavix {

namespace {

constexpr float kPathExpansionPi = 3.14159265358979323846f;

// Appends vertices to the cache; tracks nothing else.
struct VertexWriter {
    // Holds a reference only, so the vector must outlive the writer; writes through it and direct
    // push_backs on the same vector interleave freely, which expandFill relies on.
    std::vector<Vertex>& out;
    void put(float x, float y, float u, float v) { out.push_back(Vertex{x, y, u, v}); }
    int size() const { return static_cast<int>(out.size()); }
};

// How many pieces an arc of radius r spanning `arc` radians needs so that no chord strays more
// than tol from the circle: each piece may span 2·acos(r/(r+tol)). For r = 1 and tol = 0.25 that
// is 2·acos(0.8) ≈ 1.287, so a half circle takes ceil(2.44) = 3. The result is never below 2,
// which the cap and join loops need for their n - 1 divisors.
int curveDivisions(float r, float arc, float tol) {
    const float da = std::acos(r / (r + tol)) * 2.0f;
    return std::max(2, static_cast<int>(std::ceil(arc / da)));
}

// The inner-side points of a corner at p1, at distance w; a negative w gives the right side. With
// a bevel there is one point on p0's normal and one on p1's, so the strip cuts the corner. Without
// one, both lie on the miter vector dm: a single point the strip meets twice.
void chooseBevel(bool bevel, const PathPoint& p0, const PathPoint& p1, float w, float& x0, float& y0,
                 float& x1, float& y1) {
    if (bevel) {
        x0 = p1.x + p0.dy * w;
        y0 = p1.y - p0.dx * w;
        x1 = p1.x + p1.dy * w;
        y1 = p1.y - p1.dx * w;
    } else {
        x0 = p1.x + p1.dmx * w;
        y0 = p1.y + p1.dmy * w;
        x1 = x0;
        y1 = y0;
    }
}

// The pair that ends one segment, then the pair that starts the next: the strip's triangle between
// them is the bevel. A corner bevelled only on its inner side (its miter would reach too far back)
// keeps the miter outside and goes round the point inside.
void bevelJoin(VertexWriter& out, const PathPoint& p0, const PathPoint& p1, float lw, float rw, float lu,
               float ru) {
    // Left normals (dy, -dx) of p0's and p1's directions; the right side is reached by subtracting
    // them.
    const float dlx0 = p0.dy;
    const float dly0 = -p0.dx;
    const float dlx1 = p1.dy;
    const float dly1 = -p1.dx;
    const bool innerBevel = (p1.flags & PointInnerBevel) != 0;
    // With PointLeft the left side goes to chooseBevel and the right side takes the bevel or
    // miter; otherwise the roles swap and chooseBevel gets -rw.
    if (p1.flags & PointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(innerBevel, p0, p1, lw, lx0, ly0, lx1, ly1);
        out.put(lx0, ly0, lu, 1);
        out.put(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
        // Only the inner side is bevelled, so the outer side still reaches the miter point rx0
        // through two triangles fanned from p1 itself (u 0.5). rx0 is written twice, giving a
        // zero-area triangle that carries the strip from the first fan triangle to the second.
        if (!(p1.flags & PointBevel)) {
            const float rx0 = p1.x - p1.dmx * rw;
            const float ry0 = p1.y - p1.dmy * rw;
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
            out.put(rx0, ry0, ru, 1);
            out.put(rx0, ry0, ru, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
        }
        out.put(lx1, ly1, lu, 1);
        out.put(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        // Mirror of the left branch: the left side takes the bevel or miter, and the right side's
        // inner points come from chooseBevel with -rw.
        chooseBevel(innerBevel, p0, p1, -rw, rx0, ry0, rx1, ry1);
        out.put(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
        out.put(rx0, ry0, ru, 1);
        if (!(p1.flags & PointBevel)) {
            const float lx0 = p1.x + p1.dmx * lw;
            const float ly0 = p1.y + p1.dmy * lw;
            out.put(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(lx0, ly0, lu, 1);
            out.put(lx0, ly0, lu, 1);
            out.put(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
        }
        out.put(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
        out.put(rx1, ry1, ru, 1);
    }
}

// A strip's pairs (fill side, far side) from `first` on, for an edge whose fill lies on its right:
// turned over so that its triangles face the way the others do (back faces are culled).
void faceFront(std::vector<Vertex>& vertices, int first, bool flipped) {
    if (!flipped) {
        return;
    }
    for (size_t i = static_cast<size_t>(first); i + 1 < vertices.size(); i += 2) {
        std::swap(vertices[i], vertices[i + 1]);
    }
}

// Like bevelJoin, but the outer side goes round an arc about p1 instead of a straight bevel. Each
// step writes p1 (u 0.5) and a point on the circle, so the arc is a fan inside the strip.
void roundJoin(VertexWriter& out, const PathPoint& p0, const PathPoint& p1, float lw, float rw, float lu,
               float ru, int ncap) {
    const float dlx0 = p0.dy;
    const float dly0 = -p0.dx;
    const float dlx1 = p1.dy;
    const float dly1 = -p1.dx;
    const bool innerBevel = (p1.flags & PointInnerBevel) != 0;
    if (p1.flags & PointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(innerBevel, p0, p1, lw, lx0, ly0, lx1, ly1);
        // Angles of the right normals before and after the corner; a1 is made no greater than a0,
        // so the sweep from a0 to a1 always runs the same way round.
        const float a0 = std::atan2(-dly0, -dlx0);
        float a1 = std::atan2(-dly1, -dlx1);
        if (a1 > a0) {
            a1 -= kPathExpansionPi * 2;
        }
        out.put(lx0, ly0, lu, 1);
        out.put(p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
        // Steps scale with the fraction of a half circle swept: a quarter turn with ncap = 8 gives
        // ceil(0.5·8) = 4. The clamp keeps at least 2, for the n - 1 divisor, and at most ncap.
        const int n =
            std::clamp(static_cast<int>(std::ceil(((a0 - a1) / kPathExpansionPi) * static_cast<float>(ncap))), 2, ncap);
        for (int i = 0; i < n; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(n - 1);
            const float a = a0 + u * (a1 - a0);
            out.put(p1.x, p1.y, 0.5f, 1);
            out.put(p1.x + std::cos(a) * rw, p1.y + std::sin(a) * rw, ru, 1);
        }
        out.put(lx1, ly1, lu, 1);
        out.put(p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        chooseBevel(innerBevel, p0, p1, -rw, rx0, ry0, rx1, ry1);
        // Left normals here, with a1 raised to at least a0, so this arc runs the other way round,
        // on the left side.
        const float a0 = std::atan2(dly0, dlx0);
        float a1 = std::atan2(dly1, dlx1);
        if (a1 < a0) {
            a1 += kPathExpansionPi * 2;
        }
        out.put(p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
        out.put(rx0, ry0, ru, 1);
        const int n =
            std::clamp(static_cast<int>(std::ceil(((a1 - a0) / kPathExpansionPi) * static_cast<float>(ncap))), 2, ncap);
        for (int i = 0; i < n; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(n - 1);
            const float a = a0 + u * (a1 - a0);
            out.put(p1.x + std::cos(a) * lw, p1.y + std::sin(a) * lw, lu, 1);
            out.put(p1.x, p1.y, 0.5f, 1);
        }
        out.put(p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
        out.put(rx1, ry1, ru, 1);
    }
}

// A butt or square end's quad, with v ramping from 0 at the outer line to 1 at an inner line aa
// further in. The inner line sits `offset` behind p. Butt passes -aa/2, so the ramp runs from aa/2
// before p to aa/2 past it. Square passes w - aa, so the outer line lies w before p and coverage
// is full from w - aa before it.
void capStart(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, float offset, float aa) {
    const float px = p.x - dx * offset;
    const float py = p.y - dy * offset;
    const float dlx = dy;
    const float dly = -dx;
    out.put(px + dlx * w - dx * aa, py + dly * w - dy * aa, 0, 0);
    out.put(px - dlx * w - dx * aa, py - dly * w - dy * aa, 1, 0);
    out.put(px + dlx * w, py + dly * w, 0, 1);
    out.put(px - dlx * w, py - dly * w, 1, 1);
}

// Mirror of capStart past the last point: the inner pair first (v 1), then the outer pair aa
// further along (v 0).
void capEnd(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, float offset, float aa) {
    const float px = p.x + dx * offset;
    const float py = p.y + dy * offset;
    const float dlx = dy;
    const float dly = -dx;
    out.put(px + dlx * w, py + dly * w, 0, 1);
    out.put(px - dlx * w, py - dly * w, 1, 1);
    out.put(px + dlx * w + dx * aa, py + dly * w + dy * aa, 0, 0);
    out.put(px - dlx * w + dx * aa, py - dly * w + dy * aa, 1, 0);
}

// A half-circle fan of ncap rim points behind p, each paired with p (u 0.5). It sweeps from p's
// right side (angle 0), through the point w behind p (π/2), to its left side (π); the closing pair
// then opens the stroke body. ncap must be at least 2.
void roundCapStart(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, int ncap) {
    const float dlx = dy;
    const float dly = -dx;
    for (int i = 0; i < ncap; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(ncap - 1) * kPathExpansionPi;
        const float ax = std::cos(a) * w;
        const float ay = std::sin(a) * w;
        out.put(p.x - dlx * ax - dx * ay, p.y - dly * ax - dy * ay, 0, 1);
        out.put(p.x, p.y, 0.5f, 1);
    }
    out.put(p.x + dlx * w, p.y + dly * w, 0, 1);
    out.put(p.x - dlx * w, p.y - dly * w, 1, 1);
}

// The body's last pair, then a fan of rim points ahead of p, from its right side through the point
// w beyond p to its left side.
void roundCapEnd(VertexWriter& out, const PathPoint& p, float dx, float dy, float w, int ncap) {
    const float dlx = dy;
    const float dly = -dx;
    out.put(p.x + dlx * w, p.y + dly * w, 0, 1);
    out.put(p.x - dlx * w, p.y - dly * w, 1, 1);
    for (int i = 0; i < ncap; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(ncap - 1) * kPathExpansionPi;
        const float ax = std::cos(a) * w;
        const float ay = std::sin(a) * w;
        out.put(p.x, p.y, 0.5f, 1);
        out.put(p.x - dlx * ax + dx * ay, p.y - dly * ax + dy * ay, 0, 1);
    }
}

// Whether every triangle from `centre` to an edge of the polygon `ring` turns the way a filled
// path's fan turns (counter-clockwise paths after PathCache::prepare).
bool facesCentre(const Vertex& centre, const Vertex* ring, int count) {
    // area2 is twice the signed area of the triangle (centre, b, c) and must be strictly positive
    // for each edge, so a collinear or zero-length edge also rejects the centre. With centre
    // (0,0), b = (0,1) and c = (1,0), area2 = 1·1 - 0·0 = 1, which passes. The last edge wraps
    // back to ring[0].
    for (int i = 0; i < count; ++i) {
        const Vertex& b = ring[i];
        const Vertex& c = ring[i + 1 < count ? i + 1 : 0];
        const float area2 = (c.x - centre.x) * (b.y - centre.y) - (b.x - centre.x) * (c.y - centre.y);
        if (!(area2 > 0.0f)) {
            return false;
        }
    }
    return true;
}

// Unit direction from `from` to `to`. A segment no longer than 1e-6 keeps its raw, near-zero
// difference instead of dividing by almost nothing, so coincident points give (0, 0).
void direction(const PathPoint& from, const PathPoint& to, float& dx, float& dy) {
    dx = to.x - from.x;
    dy = to.y - from.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 1e-6f) {
        dx /= d;
        dy /= d;
    }
}

// The vertices of a stroke at inner point p1, coming from p0.
void strokeJoin(VertexWriter& out, const PathPoint& p0, const PathPoint& p1, float w, LineJoin join, int ncap) {
    // Outer or inner bevels go through the join writers with half width w on both sides and u from
    // 0 to 1; a plain miter writes one pair on the miter vector.
    if (p1.flags & (PointBevel | PointInnerBevel)) {
        if (join == LineJoin::Round) {
            roundJoin(out, p0, p1, w, w, 0, 1, ncap);
        } else {
            bevelJoin(out, p0, p1, w, w, 0, 1);
        }
    } else {
        out.put(p1.x + p1.dmx * w, p1.y + p1.dmy * w, 0, 1);
        out.put(p1.x - p1.dmx * w, p1.y - p1.dmy * w, 1, 1);
    }
}

// An open stroke with butt or square ends, whose anti-aliased ends come from v alone: v counts
// pixels from the outer end line (where coverage is 0) along the end segment, and the shader takes
// min(1, v). Each end then needs no quad of its own: two triangles fewer an end. v is affine in
// each triangle, so the vertices where the two ends' ramps meet (the one inner point of a
// three-point line) come twice, the second time measured from the far end, through a degenerate
// pair. False, with nothing written, when an end segment is too short for its ramp to end inside
// it; the stroke then takes the quads.
bool openStrokeWithRampedEnds(std::vector<Vertex>& vertices, const PathPoint* pts, int count, float w, LineCap cap,
                              LineJoin join, int ncap, float aa) {
    VertexWriter out{vertices};
    // Where this stroke's vertices begin, so a failed attempt can be cut back without touching
    // earlier paths. count must be at least 2.
    const size_t start = vertices.size();
    // How far the outer end lines lie beyond the end points.
    const float reach = cap == LineCap::Butt ? aa * 0.5f : w;
    float sdx, sdy, edx, edy;
    direction(pts[0], pts[1], sdx, sdy);
    direction(pts[count - 2], pts[count - 1], edx, edy);
    const float sx = pts[0].x - sdx * reach, sy = pts[0].y - sdy * reach;
    const float ex = pts[count - 1].x + edx * reach, ey = pts[count - 1].y + edy * reach;
    bool rampsEnd = true;
    // Sets v for vertices from `first` on, in units of aa: the distance past the start's outer
    // line along the start direction, or before the end's outer line along the end direction. Once
    // any measured vertex is under 1, rampsEnd stays false. For a butt end with aa = 1 and a first
    // segment 0.3 long, the inner join lies 0.5 + 0.3 = 0.8 from the start line, so v = 0.8 and
    // the function gives up.
    auto measure = [&](size_t first, bool fromStart) {
        for (size_t i = first; i < vertices.size(); ++i) {
            Vertex& v = vertices[i];
            v.v = fromStart ? ((v.x - sx) * sdx + (v.y - sy) * sdy) / aa : ((ex - v.x) * edx + (ey - v.y) * edy) / aa;
            rampsEnd = rampsEnd && v.v >= 1;
        }
    };
    out.put(sx + sdy * w, sy - sdx * w, 0, 0);
    out.put(sx - sdy * w, sy + sdx * w, 1, 0);
    if (count == 2) {
        // One segment: both ramps meet in its middle.
        const float mx = (pts[0].x + pts[1].x) * 0.5f, my = (pts[0].y + pts[1].y) * 0.5f;
        // Measured from the start only: on a straight segment with equal reaches at both ends, the
        // midpoint is as far from either end line, so one value serves both ramps.
        const size_t middle = vertices.size();
        out.put(mx + sdy * w, my - sdx * w, 0, 1);
        out.put(mx - sdy * w, my + sdx * w, 1, 1);
        measure(middle, true);
    }
    // Only the first and last inner joins are measured; any others keep the v of 1 that strokeJoin
    // wrote.
    for (int j = 1; j + 1 < count; ++j) {
        const size_t first = vertices.size();
        strokeJoin(out, pts[j - 1], pts[j], w, join, ncap);
        if (j == 1) {
            measure(first, true);
        }
        if (j + 2 == count) {
            // With a single inner point (three points), its last pair is copied and the copy is
            // measured from the end. The triangles before it ramp from the start and those after
            // it from the end, joined by the zero-area pair between the two copies.
            if (j == 1) {
                const Vertex left = vertices[vertices.size() - 2];
                const Vertex right = vertices[vertices.size() - 1];
                vertices.push_back(left);
                vertices.push_back(right);
                measure(vertices.size() - 2, false);
            } else {
                measure(first, false);
            }
        }
    }
    out.put(ex + edy * w, ey - edx * w, 0, 0);
    out.put(ex - edy * w, ey + edx * w, 1, 0);
    if (!rampsEnd) {
        vertices.resize(start);
    }
    return rampsEnd;
}

// Edges the path runs back along (a line out and the same line back, as between two circles of a
// rope): they enclose nothing, the windings cancel and a browser paints nothing there, so their
// fringe must not paint either. Entry j stands for the edge that ends at point j. Points match
// to 1/64 pixel; sorted keys keep this linear-logarithmic in the path's length.
std::vector<bool> edgesRunBack(const PathPoint* pts, int count) {
    using Key = std::array<int64_t, 4>;
    // Rounds to 1/64 pixel: 10.01 becomes 641 and 10.0 becomes 640, so the two count as different
    // points.
    auto snap = [](float value) { return static_cast<int64_t>(std::lround(value * 64.0f)); };
    std::vector<Key> edges;
    edges.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const PathPoint& a = pts[j == 0 ? count - 1 : j - 1];
        const PathPoint& b = pts[j];
        // Edge j runs from the previous point (the last one for j = 0) to point j.
        edges.push_back({snap(a.x), snap(a.y), snap(b.x), snap(b.y)});
    }
    std::vector<Key> sorted = edges;
    std::sort(sorted.begin(), sorted.end());
    std::vector<bool> runBack(static_cast<size_t>(count), false);
    for (int j = 0; j < count; ++j) {
        const Key& e = edges[static_cast<size_t>(j)];
        const Key reverse{e[2], e[3], e[0], e[1]};
        // An edge runs back when some edge joins the same snapped points the other way. A
        // zero-length edge equals its own reverse and is excluded.
        runBack[static_cast<size_t>(j)] = reverse != e && std::binary_search(sorted.begin(), sorted.end(), reverse);
    }
    return runBack;
}

}  // namespace

// For each path, writes a polygon ring at fillOffset and, when w > 0, an anti-aliased strip round
// it at strokeOffset and corner patches at cornerOffset. Ring points are moved woff (half the
// fringe) along the left normals, the fill's side, so the strip's inner half overlaps the polygon.
void expandFill(PathCache& cache, float w, LineJoin join, float miterLimit, float fringeWidth,
                bool centreFans, bool cornerPatches) {
    const float aa = fringeWidth;
    const bool fringe = w > 0.0f;
    const float woff = 0.5f * aa;
    // Edges that cross change the side their fringe goes part way along.
    if (fringe) {
        // prepareCrossingFill may replace the paths with their outline, so it runs before
        // calculateJoins, whose flags and miters must describe the points actually written.
        prepareCrossingFill(cache);
    } else {
        cache.crosses = false;
    }
    cache.calculateJoins(w, join, miterLimit);

    // An estimate rounded up to a multiple of 256 (300 reserves 512); writing more only makes the
    // vector grow.
    size_t budget = 0;
    for (const FlatPath& path : cache.paths) {
        budget += static_cast<size_t>(path.count + path.bevelCount + 3);
        if (fringe) {
            budget += static_cast<size_t>(path.count * 3 + path.bevelCount * 5 + 1) * 2;
        }
    }
    cache.vertices.clear();
    cache.vertices.reserve((budget + 255) / 256 * 256);
    VertexWriter out{cache.vertices};

    // Only a lone convex path counts as convex; any second path clears it.
    const bool convex = cache.paths.size() == 1 && cache.paths[0].convex;
    for (FlatPath& path : cache.paths) {
        const PathPoint* pts = cache.points.data() + path.first;
        // Every range starts empty at the current end, so a skipped path still has valid offsets
        // with zero counts.
        path.fillOffset = out.size();
        path.fillCount = 0;
        path.strokeOffset = out.size();
        path.strokeCount = 0;
        path.cornerOffset = out.size();
        path.cornerCount = 0;
        path.centreFan = false;
        // A path of fewer than three points encloses nothing; a browser paints nothing for it.
        if (path.count < 3) {
            continue;
        }
        // The centre goes first; it is taken out again when some edge does not face it.
        const bool tryCentre = centreFans && !convex && !cache.crosses && cache.paths.size() == 1;
        if (tryCentre) {
            // The centre is the plain average of the points, not the polygon's area centroid.
            float cx = 0, cy = 0;
            for (int j = 0; j < path.count; ++j) {
                cx += pts[j].x;
                cy += pts[j].y;
            }
            const float n = static_cast<float>(path.count);
            out.put(cx / n, cy / n, 0.5f, 1);
        }
        // Computed once and used by the ring, the choice of patches and the strip alike, so all
        // three agree on which edges run back.
        const std::vector<bool> runBack = edgesRunBack(pts, path.count);
        if (fringe) {
            const PathPoint* p0 = &pts[path.count - 1];
            for (int j = 0; j < path.count; ++j) {
                const PathPoint& p1 = pts[j];
                const size_t next = static_cast<size_t>(j + 1 == path.count ? 0 : j + 1);
                // Entry `next` is the edge leaving point j, so a point stays in place when either
                // edge touching it runs back.
                if (runBack[static_cast<size_t>(j)] || runBack[next]) {
                    // Unmoved: the two ways along such an edge must meet exactly to cancel.
                    out.put(p1.x, p1.y, 0.5f, 1);
                } else if (p1.flags & PointSideChange) {
                    // Where the fill changes sides, p1 is written twice: moved along p0's normal,
                    // then along its own, since no single inset direction serves both.
                    out.put(p1.x + p0->dy * woff, p1.y - p0->dx * woff, 0.5f, 1);
                    out.put(p1.x + p1.dy * woff, p1.y - p1.dx * woff, 0.5f, 1);
                } else if (p1.flags & PointBevel) {
                    const float dlx0 = p0->dy;
                    const float dly0 = -p0->dx;
                    const float dlx1 = p1.dy;
                    const float dly1 = -p1.dx;
                    // With PointLeft, one point from insetPoint; otherwise the bevel's two ends,
                    // each moved along its own segment's normal.
                    if (p1.flags & PointLeft) {
                        cache.vertices.push_back(insetPoint(p1, woff));
                    } else {
                        out.put(p1.x + dlx0 * woff, p1.y + dly0 * woff, 0.5f, 1);
                        out.put(p1.x + dlx1 * woff, p1.y + dly1 * woff, 0.5f, 1);
                    }
                } else {
                    cache.vertices.push_back(insetPoint(p1, woff));
                }
                p0 = &p1;
            }
        } else {
            for (int j = 0; j < path.count; ++j) {
                out.put(pts[j].x, pts[j].y, 0.5f, 1);
            }
        }
        if (tryCentre) {
            // The ring's length, leaving out the centre at fillOffset.
            const int ring = out.size() - path.fillOffset - 1;
            Vertex* fill = cache.vertices.data() + path.fillOffset;
            path.centreFan = facesCentre(fill[0], fill + 1, ring);
            if (path.centreFan) {
                const Vertex first = fill[1];
                cache.vertices.push_back(first);  // the fan closes on the first edge's start
            } else {
                // Erasing shifts this path's ring down by one; nothing past fillOffset has been
                // recorded yet, so no offset goes stale.
                cache.vertices.erase(cache.vertices.begin() + path.fillOffset);
            }
        }
        path.fillCount = out.size() - path.fillOffset;

        path.strokeOffset = out.size();
        if (fringe) {
            // Strip half widths: lw towards the fill side (u = lu) and rw towards the other (u =
            // ru = 1). With w = 1 and aa = 1, woff is 0.5, so lw = 1.5 and rw = 0.5.
            float lw = w + woff;
            const float rw = w - woff;
            float lu = 0;
            const float ru = 1;
            // A fill drawn without the stencil takes only the fringe's outer half; through the
            // stencil, the inner half is masked where the fill covers.
            if (convex || path.centreFan) {
                // lw becomes woff (0.5 in that example), so the strip stops at the inset ring,
                // where u is 0.5.
                lw = woff;
                lu = 0.5f;
            }
            std::vector<bool> patched;
            // Patches are chosen only when no edges cross. Otherwise `patched` stays empty, and
            // the loop below reads it only when it is non-empty.
            if (cornerPatches && !cache.crosses) {
                // Joins where the fill changes sides or an edge runs back keep their own shape.
                std::vector<bool> usable(static_cast<size_t>(path.count));
                // Corner j is usable when neither edge touching it runs back and neither it nor
                // the point before it is flipped or changes sides.
                for (int j = 0; j < path.count; ++j) {
                    const size_t next = static_cast<size_t>(j + 1 == path.count ? 0 : j + 1);
                    const PathPoint& before = pts[j == 0 ? path.count - 1 : j - 1];
                    const uint8_t sides = PointFlipped | PointSideChange;
                    usable[static_cast<size_t>(j)] = !runBack[static_cast<size_t>(j)] && !runBack[next] &&
                                                     !(pts[j].flags & sides) && !(before.flags & sides);
                }
                patched = patchedCorners(pts, path.count, usable, lw, rw, woff);
            }
            const PathPoint* p0 = &pts[path.count - 1];
            for (int j = 0; j < path.count; ++j) {
                const PathPoint& p1 = pts[j];
                const int edgeStart = out.size();
                // A patched corner writes its join through putPatchedJoin; the patch itself is
                // appended after the strip.
                if (!patched.empty() && patched[static_cast<size_t>(j)]) {
                    putPatchedJoin(cache.vertices, *p0, p1, lw, rw, lu, ru, woff);
                    p0 = &p1;
                    continue;
                }
                if (runBack[static_cast<size_t>(j)]) {
                    // The edge's quad with no coverage, joined to its neighbours by quads of no area.
                    out.put(p0->x + p0->dmx * lw, p0->y + p0->dmy * lw, lu, 0);
                    out.put(p0->x - p0->dmx * rw, p0->y - p0->dmy * rw, ru, 0);
                    out.put(p1.x + p1.dmx * lw, p1.y + p1.dmy * lw, lu, 0);
                    out.put(p1.x - p1.dmx * rw, p1.y - p1.dmy * rw, ru, 0);
                }
                if (p1.flags & PointSideChange) {
                    // The strip turns over to the next segment's side across a line of no area.
                    faceFront(cache.vertices, edgeStart, p0->flags & PointFlipped);
                    const int joinStart = out.size();
                    out.put(p1.x + p0->dy * lw, p1.y - p0->dx * lw, lu, 1);
                    out.put(p1.x - p0->dy * rw, p1.y + p0->dx * rw, ru, 1);
                    faceFront(cache.vertices, joinStart, p0->flags & PointFlipped);
                    const int nextStart = out.size();
                    out.put(p1.x + p1.dy * lw, p1.y - p1.dx * lw, lu, 1);
                    out.put(p1.x - p1.dy * rw, p1.y + p1.dx * rw, ru, 1);
                    faceFront(cache.vertices, nextStart, p1.flags & PointFlipped);
                    p0 = &p1;
                    continue;
                }
                if (p1.flags & (PointBevel | PointInnerBevel)) {
                    bevelJoin(out, *p0, p1, lw, rw, lu, ru);
                } else {
                    out.put(p1.x + p1.dmx * lw, p1.y + p1.dmy * lw, lu, 1);
                    out.put(p1.x - p1.dmx * rw, p1.y - p1.dmy * rw, ru, 1);
                }
                // Everything written for this edge, from any run-back quad through the join, turns
                // over together when p1 is flipped.
                faceFront(cache.vertices, edgeStart, p1.flags & PointFlipped);
                p0 = &p1;
            }
            // Repeating the first pair closes the strip round to where it began.
            const Vertex first = cache.vertices[path.strokeOffset];
            const Vertex second = cache.vertices[path.strokeOffset + 1];
            cache.vertices.push_back(first);
            cache.vertices.push_back(second);
            path.strokeCount = out.size() - path.strokeOffset;
            path.cornerOffset = out.size();
            // Patches get a range of their own after the strip, one per patched corner, each built
            // from the corner's previous point and the corner.
            for (int j = 0; j < static_cast<int>(patched.size()); ++j) {
                if (patched[static_cast<size_t>(j)]) {
                    putCornerPatch(cache.vertices, pts[j == 0 ? path.count - 1 : j - 1], pts[j], woff, aa);
                }
            }
            path.cornerCount = out.size() - path.cornerOffset;
        }
    }
}

// Writes each path's stroke into its strokeOffset and strokeCount range; fill ranges stay empty.
// Open butt and square strokes first try the ramped-end strip and fall back to separate cap quads.
void expandStroke(PathCache& cache, float w, LineCap cap, LineJoin join, float miterLimit, float fringeWidth,
                  float tessTol) {
    const float aa = fringeWidth;
    // Pieces for a half circle of radius w, used by round caps and round joins alike.
    const int ncap = curveDivisions(w, kPathExpansionPi, tessTol);
    cache.calculateJoins(w, join, miterLimit);

    size_t budget = 0;
    for (const FlatPath& path : cache.paths) {
        // Per path: two vertices for each point and each bevel piece, plus caps on open paths;
        // again only a reservation.
        const int perBevel = join == LineJoin::Round ? ncap + 2 : 5;
        budget += static_cast<size_t>(path.count + path.bevelCount * perBevel + 1) * 2;
        if (!path.closed) {
            budget += cap == LineCap::Round ? static_cast<size_t>(ncap * 4 + 4) : 12;
        }
    }
    cache.vertices.clear();
    cache.vertices.reserve((budget + 255) / 256 * 256);
    VertexWriter out{cache.vertices};

    for (FlatPath& path : cache.paths) {
        const PathPoint* pts = cache.points.data() + path.first;
        path.fillOffset = out.size();
        path.fillCount = 0;
        path.strokeOffset = out.size();
        path.strokeCount = 0;
        path.cornerCount = 0;
        // A single point has no direction to stroke along and writes nothing.
        if (path.count < 2) {
            continue;
        }
        if (!path.closed && cap != LineCap::Round &&
            openStrokeWithRampedEnds(cache.vertices, pts, path.count, w, cap, join, ncap, aa)) {
            path.strokeCount = out.size() - path.strokeOffset;
            continue;
        }
        const bool loop = path.closed;
        const PathPoint* p0;
        const PathPoint* p1;
        int start, end;
        // A closed path joins at every point, starting with the corner where the last point meets
        // the first; an open one joins only at its inner points, and its ends get caps.
        if (loop) {
            p0 = &pts[path.count - 1];
            p1 = &pts[0];
            start = 0;
            end = path.count;
        } else {
            p0 = &pts[0];
            p1 = &pts[1];
            start = 1;
            end = path.count - 1;
        }
        if (!loop) {
            float dx, dy;
            direction(*p0, *p1, dx, dy);
            if (cap == LineCap::Butt) {
                // Butt centres the ramp on the end point; square puts the outer end line w beyond
                // it.
                capStart(out, *p0, dx, dy, w, -aa * 0.5f, aa);
            } else if (cap == LineCap::Square) {
                capStart(out, *p0, dx, dy, w, w - aa, aa);
            } else {
                roundCapStart(out, *p0, dx, dy, w, ncap);
            }
        }
        for (int j = start; j < end; ++j) {
            strokeJoin(out, *p0, *p1, w, join, ncap);
            // After this loop an open path's p0 and p1 are its last two points, so the end cap
            // follows the last segment. With two points there is no join, and both caps use the
            // one segment.
            p0 = p1++;
        }
        if (loop) {
            // Repeating the first pair closes the loop's strip where it began.
            const Vertex first = cache.vertices[path.strokeOffset];
            const Vertex second = cache.vertices[path.strokeOffset + 1];
            cache.vertices.push_back(first);
            cache.vertices.push_back(second);
        } else {
            float dx, dy;
            direction(*p0, *p1, dx, dy);
            if (cap == LineCap::Butt) {
                capEnd(out, *p1, dx, dy, w, -aa * 0.5f, aa);
            } else if (cap == LineCap::Square) {
                capEnd(out, *p1, dx, dy, w, w - aa, aa);
            } else {
                roundCapEnd(out, *p1, dx, dy, w, ncap);
            }
        }
        path.strokeCount = out.size() - path.strokeOffset;
    }
}

void expandClip(PathCache& cache) {
    cache.calculateJoins(0, LineJoin::Miter, 2.4f);
    cache.vertices.clear();
    VertexWriter out{cache.vertices};
    for (FlatPath& path : cache.paths) {
        const PathPoint* pts = cache.points.data() + path.first;
        path.clipOffset = out.size();
        path.cornerCount = 0;
        for (int j = 0; j < path.count; ++j) {
            out.put(pts[j].x, pts[j].y, 0.5f, 1);
        }
        // Paths of fewer than three points still write their points but get no clip vertices to
        // draw.
        path.clipCount = path.count < 3 ? 0 : path.count;
    }
}

// True when every point sits on a multiple of `pixel`, within 1/1000 of a unit, and every edge,
// including the closing one, is horizontal or vertical. With pixel 0.5, x = 1.5 is 3 units and
// passes, while x = 1.25 is 2.5 and fails. A non-positive or NaN pixel gives false; a cache with
// no paths gives true.
bool onPixelLines(const PathCache& cache, float pixel) {
    if (!(pixel > 0)) {
        return false;
    }
    const auto whole = [pixel](float v) {
        const float units = v / pixel;
        return std::abs(units - std::nearbyint(units)) < 1e-3f;
    };
    for (const FlatPath& path : cache.paths) {
        const PathPoint* pts = cache.points.data() + path.first;
        for (int j = 0; j < path.count; ++j) {
            const PathPoint& a = pts[j];
            const PathPoint& b = pts[j + 1 == path.count ? 0 : j + 1];
            // An exact comparison: an edge whose ends differ in both x and y by any amount counts
            // as diagonal.
            if (!whole(a.x) || !whole(a.y) || (a.x != b.x && a.y != b.y)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace tavix
