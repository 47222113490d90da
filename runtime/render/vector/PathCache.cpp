/*
 * Flattens a path into point lists and turns them into the working points that fills and strokes
 * are built from. addPath, addPoint and tessellateBezier append to raw lists that outlive each
 * draw, and addPoint does nothing before the first addPath. prepare or prepareFill then copies
 * them into `points` and `paths`, closes paths whose ends meet, turns each round as the draw needs
 * and measures every segment. calculateJoins must follow one of them, as it reads the directions
 * and lengths they leave on each point.
 */
#include "runtime/render/vector/PathCache.h"

#include <algorithm>
#include <cmath>

namespace tavix {

namespace {

// A path may hold no more points than this; later points are dropped. It keeps a runaway script
// from growing the cache without bound (a browser would stall on such a path too).
constexpr size_t kMostPoints = 4u << 20;
// Deepest subdivision that still adds points: one curve gives at most 2^10 = 1024 of them.
constexpr int kMostBezierLevels = 10;
constexpr float kPi = 3.14159265358979323846f;

// Returns the length; a vector no longer than 1e-6 is left as it is rather than divided by almost
// zero, so a zero-length segment keeps direction (0, 0).
float normalize(float& x, float& y) {
    const float d = std::sqrt(x * x + y * y);
    if (d > 1e-6f) {
        const float id = 1.0f / d;
        x *= id;
        y *= id;
    }
    return d;
}

bool pointsEqual(float x1, float y1, float x2, float y2, float tol) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return dx * dx + dy * dy < tol * tol;
}

// Twice the signed area of the triangle. For a = (0, 0), b = (1, 0), c = (0, 1): 0·0 − 1·1 = −1.
float triangleArea2(const PathPoint& a, const PathPoint& b, const PathPoint& c) {
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float acx = c.x - a.x;
    const float acy = c.y - a.y;
    return acx * aby - abx * acy;
}

}  // namespace

// An edge counts when its ends lie on different sides of the line through y, an end exactly on the
// line siding with ends of smaller y; one going towards larger y counts −1, one going towards
// smaller y +1.
int windingAround(const PathPoint* points, int count, float x, float y) {
    int winding = 0;
    for (int k = 0; k < count; ++k) {
        const PathPoint& a = points[k];
        const PathPoint& b = points[k + 1 < count ? k + 1 : 0];
        if ((a.y <= y) == (b.y <= y)) {
            continue;
        }
        const float t = (y - a.y) / (b.y - a.y);
        if (a.x + t * (b.x - a.x) > x) {
            winding += b.y > a.y ? -1 : 1;
        }
    }
    return winding;
}

namespace {

// Fanning triangles from the first point sums to the polygon's signed area whatever its shape;
// fewer than three points give 0.
float polygonArea(const PathPoint* points, int count) {
    float area = 0;
    for (int i = 2; i < count; ++i) {
        area += triangleArea2(points[0], points[i - 1], points[i]);
    }
    return area * 0.5f;
}

}  // namespace

PathCache::PathCache() {
    m_rawPoints.reserve(128);
    m_rawPaths.reserve(16);
    points.reserve(128);
    paths.reserve(16);
    vertices.reserve(256);
}

void PathCache::clear() {
    m_rawPoints.clear();
    m_rawPaths.clear();
    points.clear();
    paths.clear();
}

void PathCache::addPath() {
    RawPath path;
    path.first = static_cast<int>(m_rawPoints.size());
    m_rawPaths.push_back(path);
}

// A point within `distTol` of the path's last one is merged into it, only adding its flags, so a
// corner flag on a repeated point is not lost. The cap counts the points of all paths together;
// past it points are dropped.
void PathCache::addPoint(float x, float y, uint8_t flags, float distTol) {
    if (m_rawPaths.empty()) {
        return;
    }
    RawPath& path = m_rawPaths.back();
    if (path.count > 0) {
        PathPoint& last = m_rawPoints.back();
        if (pointsEqual(last.x, last.y, x, y, distTol)) {
            last.flags |= flags;
            return;
        }
    }
    if (m_rawPoints.size() >= kMostPoints) {
        return;
    }
    PathPoint point;
    point.x = x;
    point.y = y;
    point.flags = flags;
    m_rawPoints.push_back(point);
    ++path.count;
}

void PathCache::closeLastPath() {
    if (!m_rawPaths.empty()) {
        m_rawPaths.back().closed = true;
    }
}

void PathCache::setLastWinding(Winding winding) {
    if (!m_rawPaths.empty()) {
        m_rawPaths.back().winding = winding;
    }
}

void PathCache::tessellateBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                 float y4, float tessTol, float distTol, uint8_t flags) {
    tessellate(x1, y1, x2, y2, x3, y3, x4, y4, 0, tessTol, distTol, flags);
}

// d2 and d3 are each control point's distance from the chord times the chord's length, so the test
// asks whether the squared sum of those distances is under tessTol; otherwise the curve is split
// at t = 0.5 and each half flattened in turn.
void PathCache::tessellate(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                           int level, float tessTol, float distTol, uint8_t flags) {
    if (level > kMostBezierLevels) {
        return;
    }
    const float dx = x4 - x1;
    const float dy = y4 - y1;
    const float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    const float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
    if ((d2 + d3) * (d2 + d3) < tessTol * (dx * dx + dy * dy)) {
        addPoint(x4, y4, flags, distTol);
        return;
    }
    const float x12 = (x1 + x2) * 0.5f;
    const float y12 = (y1 + y2) * 0.5f;
    const float x23 = (x2 + x3) * 0.5f;
    const float y23 = (y2 + y3) * 0.5f;
    const float x34 = (x3 + x4) * 0.5f;
    const float y34 = (y3 + y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f;
    const float y123 = (y12 + y23) * 0.5f;
    const float x234 = (x23 + x34) * 0.5f;
    const float y234 = (y23 + y34) * 0.5f;
    const float x1234 = (x123 + x234) * 0.5f;
    const float y1234 = (y123 + y234) * 0.5f;
    // The first half ends inside the curve, so its end gets no flags; only the curve's own end
    // carries `flags`.
    tessellate(x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, tessTol, distTol, 0);
    tessellate(x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, tessTol, distTol, flags);
}

// Working copies leave the raw lists untouched, so more commands can be appended after a draw. A
// path whose last point lies within distTol of its first drops that last point and counts as
// closed, even without a close command.
void PathCache::gather(float distTol) {
    points.assign(m_rawPoints.begin(), m_rawPoints.end());
    paths.clear();
    paths.reserve(m_rawPaths.size());
    for (const RawPath& raw : m_rawPaths) {
        FlatPath path;
        path.first = raw.first;
        path.count = raw.count;
        path.closed = raw.closed;
        path.winding = raw.winding;
        const PathPoint* pts = points.data() + path.first;
        if (path.count > 1) {
            const PathPoint& first = pts[0];
            const PathPoint& last = pts[path.count - 1];
            if (pointsEqual(last.x, last.y, first.x, first.y, distTol)) {
                --path.count;
                path.closed = true;
            }
        }
        paths.push_back(path);
    }
}

// Bounds start inverted at ±1e6, so with no points bounds[0] stays above bounds[2]. The segment
// from the last point wraps to the first whatever `closed` says.
void PathCache::measure() {
    bounds[0] = bounds[1] = 1e6f;
    bounds[2] = bounds[3] = -1e6f;
    for (const FlatPath& path : paths) {
        PathPoint* pts = points.data() + path.first;
        for (int i = 0; i < path.count; ++i) {
            PathPoint& p0 = pts[i];
            const PathPoint& p1 = pts[i + 1 < path.count ? i + 1 : 0];
            p0.dx = p1.x - p0.x;
            p0.dy = p1.y - p0.y;
            p0.len = normalize(p0.dx, p0.dy);
            bounds[0] = std::min(bounds[0], p0.x);
            bounds[1] = std::min(bounds[1], p0.y);
            bounds[2] = std::max(bounds[2], p0.x);
            bounds[3] = std::max(bounds[3], p0.y);
        }
    }
}

// Paths of three points or more are turned round to match their winding; a zero area, as of
// collinear points, leaves them as they are. Afterwards the settings are those of a nonzero fill
// that winds one way.
void PathCache::prepare(float distTol) {
    gather(distTol);
    for (FlatPath& path : paths) {
        PathPoint* pts = points.data() + path.first;
        if (path.count > 2) {
            const float area = polygonArea(pts, path.count);
            if ((area < 0 && path.winding == Winding::CounterClockwise) ||
                (area > 0 && path.winding == Winding::Clockwise)) {
                std::reverse(pts, pts + path.count);
            }
        }
    }
    fillRule = FillRule::NonZero;
    windsOneWay = true;
    measure();
}

void PathCache::prepareFill(float distTol, FillRule rule) {
    gather(distTol);
    fillRule = rule;
    windsOneWay = true;
    if (paths.empty()) {
        measure();
        return;
    }
    if (paths.size() == 1) {
        // One sub-path winds only with itself: either way round fills the same.
        FlatPath& path = paths[0];
        PathPoint* pts = points.data() + path.first;
        if (path.count > 2 && polygonArea(pts, path.count) < 0) {
            std::reverse(pts, pts + path.count);
        }
        measure();
        return;
    }
    // The way each sub-path winds, relative to the largest.
    std::vector<float>& areas = m_areas;
    areas.assign(paths.size(), 0.0f);
    size_t largest = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].count > 2) {
            areas[i] = polygonArea(points.data() + paths[i].first, paths[i].count);
        }
        if (std::fabs(areas[i]) > std::fabs(areas[largest])) {
            largest = i;
        }
    }
    // The sub-path of largest absolute area sets `sign`, so areas[i] * sign >= 0 means sub-path i
    // winds as it does; a zero area counts as winding that way.
    const float sign = areas[largest] < 0 ? -1.0f : 1.0f;
    for (float area : areas) {
        windsOneWay = windsOneWay && area * sign >= 0;
    }
    // How the others wind round a point of each sub-path decides which side of it the fill
    // leaves empty; past this much work the sub-paths keep the way they wind, which is right for
    // the common case (a hole wound against the path round it).
    constexpr size_t kMostProbeWork = size_t{1} << 20;
    const bool probe = paths.size() > 1 && !(rule == FillRule::NonZero && windsOneWay) &&
                       (paths.size() - 1) * points.size() <= kMostProbeWork;
    const auto filled = [rule](int winding) {
        return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
    };
    // +1: the fringes go outside the sub-path (the fill lies inside); -1: inside it. All are
    // found before any sub-path is turned round.
    std::vector<int>& facings = m_facings;
    facings.assign(paths.size(), 1);
    for (size_t i = 0; i < paths.size(); ++i) {
        const FlatPath& path = paths[i];
        const int winds = areas[i] * sign >= 0 ? 1 : -1;
        if (path.count <= 2 || (rule == FillRule::NonZero && windsOneWay)) {
            continue;
        }
        if (!probe) {
            facings[i] = winds;
            continue;
        }
        const PathPoint* pts = points.data() + path.first;
        // The probe is the middle of the sub-path's first edge, so only the other sub-paths are
        // counted there; its own winding enters as `winds` below.
        const float px = (pts[0].x + pts[1].x) * 0.5f;
        const float py = (pts[0].y + pts[1].y) * 0.5f;
        int around = 0;
        for (size_t j = 0; j < paths.size(); ++j) {
            if (j != i) {
                around += windingAround(points.data() + paths[j].first, paths[j].count, px, py);
            }
        }
        around *= static_cast<int>(sign);
        // The fringes go inside (−1) when the others fill this point but this sub-path's own
        // winding empties it. Even-odd, a hole wound as the outer path: around = 1, winds = 1,
        // filled(2) false, so −1. Nonzero, a hole wound against it: around = 1, winds = −1,
        // filled(0) false, again −1.
        facings[i] = filled(around) && !filled(around + winds) ? -1 : 1;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        FlatPath& path = paths[i];
        if (path.count <= 2) {
            continue;
        }
        PathPoint* pts = points.data() + path.first;
        // The points are turned round so that the area's sign matches the facing; fanReversed then
        // records whether that runs against the way the sub-path winds among the others.
        if ((areas[i] < 0) != (facings[i] < 0)) {
            std::reverse(pts, pts + path.count);
        }
        path.fanReversed = facings[i] != (areas[i] * sign >= 0 ? 1 : -1);
    }
    measure();
}

void PathCache::calculateJoins(float w, LineJoin join, float miterLimit) {
    const float iw = w > 0.0f ? 1.0f / w : 0.0f;
    for (FlatPath& path : paths) {
        if (path.count == 0) {
            path.bevelCount = 0;
            path.convex = false;
            continue;
        }
        PathPoint* pts = points.data() + path.first;
        const PathPoint* p0 = &pts[path.count - 1];
        int leftTurns = 0;
        float turning = 0;
        bool sideChanges = false;
        path.bevelCount = 0;
        for (int j = 0; j < path.count; ++j) {
            PathPoint& p1 = pts[j];
            const uint8_t kept = p1.flags & (PointCorner | PointFlipped);
            if ((p0->flags & PointFlipped) != (p1.flags & PointFlipped)) {
                // Each segment's fringe goes to its own side (expandFill).
                p1.flags = kept | PointSideChange;
                sideChanges = true;
                ++path.bevelCount;
                p0 = &p1;
                continue;
            }
            const float dlx0 = p0->dy;
            const float dly0 = -p0->dx;
            const float dlx1 = p1.dy;
            const float dly1 = -p1.dx;
            // dm is the mean of the two edges' normals (dy, −dx), divided by its squared length so
            // that it reaches the miter tip for a half width of 1: at a 90° turn the mean (0.5,
            // 0.5) has dmr2 = 0.5, and the scale 2 gives (1, 1), of length √2. The scale stops at
            // 600.
            p1.dmx = (dlx0 + dlx1) * 0.5f;
            p1.dmy = (dly0 + dly1) * 0.5f;
            const float dmr2 = p1.dmx * p1.dmx + p1.dmy * p1.dmy;
            if (dmr2 > 0.000001f) {
                const float scale = std::min(1.0f / dmr2, 600.0f);
                p1.dmx *= scale;
                p1.dmy *= scale;
            }
            p1.flags = kept;
            // Reversed directions turn the other way: a turn towards the fill stays a left one.
            const float cross = (p1.dx * p0->dy - p0->dx * p1.dy) * ((kept & PointFlipped) ? -1.0f : 1.0f);
            turning += std::atan2(cross, p0->dx * p1.dx + p0->dy * p1.dy);
            if (cross > 0.0f) {
                ++leftTurns;
                p1.flags |= PointLeft;
            }
            // An inner bevel is needed when the miter reaches further, in half widths, than the
            // shorter edge allows: with edges of 40 and 100 and w = 4 the limit is 10, so dmr2 <
            // 0.01 sets it; 1.01 is the floor, reached too when w is zero and iw is 0.
            const float limit = std::max(1.01f, std::min(p0->len, p1.len) * iw);
            if (dmr2 * limit * limit < 1.0f) {
                p1.flags |= PointInnerBevel;
            }
            if (p1.flags & PointCorner) {
                // 1/√dmr2 is the miter's length in half widths, so a corner point bevels when that
                // exceeds miterLimit; under Bevel and Round joins every corner point bevels.
                if (dmr2 * miterLimit * miterLimit < 1.0f || join == LineJoin::Bevel ||
                    join == LineJoin::Round) {
                    p1.flags |= PointBevel;
                }
            }
            if (p1.flags & (PointBevel | PointInnerBevel)) {
                ++path.bevelCount;
            }
            p0 = &p1;
        }
        // Turning one way at every point is not enough: a star drawn in one stroke does too, but
        // turns round twice.
        path.convex = !sideChanges && leftTurns == path.count && std::fabs(turning) < 2 * kPi + 0.01f;
    }
}

}  // namespace tavix
