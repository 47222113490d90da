#include "runtime/render/vector/PathHitTest.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "runtime/render/vector/VectorContext.h"

namespace tavix {

namespace {

struct Point {
    float x, y;
};

struct SubPath {
    std::vector<Point> points;
    bool closed = false;
    // Directions of the curve where it starts and ends, for its caps: a flattened curve's first
    // and last lines turn away from them.
    Point startTangent{0, 0};
    Point endTangent{0, 0};
};

// A curve is cut into at most this many lines, and the whole path into at most this many points:
// a script's path may be huge, a hit test stays bounded.
constexpr int kMostCurvePieces = 256;
constexpr size_t kMostHitPoints = 1u << 22;
// How near an edge a point counts as on it, in the path's space.
constexpr float kOnEdge = 1e-3f;

// The sub-paths of the command list in the space `toPath` maps canvas pixels into.
std::vector<SubPath> flatten(const std::vector<float>& commands, const Transform2D& toPath) {
    std::vector<SubPath> paths;
    size_t total = 0;
    auto at = [&](size_t i) {
        Point p;
        toPath.apply(commands[i], commands[i + 1], p.x, p.y);
        return p;
    };
    // The direction from `from` to the first of `towards` apart from it, or none.
    auto tangent = [](Point from, std::initializer_list<Point> towards) {
        for (const Point& to : towards) {
            const float length = std::hypot(to.x - from.x, to.y - from.y);
            if (length > 0) {
                return Point{(to.x - from.x) / length, (to.y - from.y) / length};
            }
        }
        return Point{0, 0};
    };
    auto add = [&](Point p) {
        if (total >= kMostHitPoints) {
            return;
        }
        if (paths.empty()) {
            paths.emplace_back();
        }
        paths.back().points.push_back(p);
        ++total;
    };
    // A segment after a close starts again where the closed sub-path started.
    auto reopen = [&]() {
        if (!paths.empty() && paths.back().closed) {
            const Point start = paths.back().points.front();
            paths.emplace_back();
            add(start);
        }
    };
    size_t i = 0;
    while (i < commands.size()) {
        const int kind = static_cast<int>(commands[i]);
        if ((kind == VectorContext::MoveTo || kind == VectorContext::LineTo) && i + 3 <= commands.size()) {
            if (kind == VectorContext::MoveTo) {
                paths.emplace_back();
            } else {
                reopen();
            }
            const Point to = at(i + 1);
            add(to);
            SubPath& path = paths.back();
            if (path.points.size() >= 2) {
                const Point along = tangent(path.points[path.points.size() - 2], {to});
                if (path.startTangent.x == 0 && path.startTangent.y == 0) {
                    path.startTangent = along;
                }
                if (along.x != 0 || along.y != 0) {
                    path.endTangent = along;
                }
            }
            i += 3;
        } else if (kind == VectorContext::BezierTo && i + 7 <= commands.size()) {
            reopen();
            if (!paths.empty() && !paths.back().points.empty()) {
                const Point p0 = paths.back().points.back();
                const Point p1 = at(i + 1), p2 = at(i + 3), p3 = at(i + 5);
                const float reach = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                                    std::hypot(p3.x - p2.x, p3.y - p2.y);
                const int pieces = std::isfinite(reach) ? std::clamp(static_cast<int>(reach) + 1, 4, kMostCurvePieces)
                                                        : 1;
                for (int k = 1; k <= pieces; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(pieces), u = 1 - t;
                    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    add({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
                }
                SubPath& path = paths.back();
                if (path.startTangent.x == 0 && path.startTangent.y == 0) {
                    path.startTangent = tangent(p0, {p1, p2, p3});
                }
                const Point back = tangent(p3, {p2, p1, p0});
                if (back.x != 0 || back.y != 0) {
                    path.endTangent = {-back.x, -back.y};
                }
            }
            i += 7;
        } else if (kind == VectorContext::Close) {
            if (!paths.empty() && !paths.back().points.empty()) {
                paths.back().closed = true;
            }
            i += 1;
        } else if (kind == VectorContext::SetWinding) {
            i += 2;
        } else {
            i += 1;
        }
    }
    return paths;
}

float distanceToSegment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Whether p lies in the convex polygon of `count` corners (either turn), edges included.
bool inConvex(Point p, const Point* corners, int count) {
    bool positive = false, negative = false;
    for (int k = 0; k < count; ++k) {
        const Point a = corners[k], b = corners[(k + 1) % count];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        positive = positive || cross > kOnEdge;
        negative = negative || cross < -kOnEdge;
    }
    return !(positive && negative);
}

// The unit direction from a to b, or none for a point.
bool direction(Point a, Point b, Point& out) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0)) {
        return false;
    }
    out = {(b.x - a.x) / length, (b.y - a.y) / length};
    return true;
}

// The join at `corner` between a line coming in along `in` and going out along `out`.
bool inJoin(Point p, Point corner, Point in, Point out, float half, const HitStroke& stroke) {
    if (stroke.join == LineJoin::Round) {
        return std::hypot(p.x - corner.x, p.y - corner.y) <= half + kOnEdge;
    }
    const float turn = in.x * out.y - in.y * out.x;
    if (std::fabs(turn) < 1e-6f) {
        return false;
    }
    // The outer side: the corners of both lines' edges there.
    const float side = turn > 0 ? -1.0f : 1.0f;
    const Point a{corner.x + side * -in.y * half, corner.y + side * in.x * half};
    const Point b{corner.x + side * -out.y * half, corner.y + side * out.x * half};
    if (stroke.join == LineJoin::Miter) {
        const float cosine = std::clamp(-(in.x * out.x + in.y * out.y), -1.0f, 1.0f);
        const float miterRatio = 1.0f / std::sin(std::acos(cosine) / 2.0f);
        if (miterRatio <= stroke.miterLimit) {
            Point bisector{a.x + b.x - 2 * corner.x, a.y + b.y - 2 * corner.y};
            const float length = std::hypot(bisector.x, bisector.y);
            if (length > 0) {
                const Point tip{corner.x + bisector.x / length * half * miterRatio,
                                corner.y + bisector.y / length * half * miterRatio};
                const Point quad[] = {corner, a, tip, b};
                return inConvex(p, quad, 4);
            }
        }
    }
    const Point triangle[] = {corner, a, b};
    return inConvex(p, triangle, 3);
}

bool inCap(Point p, Point end, Point outward, float half, LineCap cap) {
    if (cap == LineCap::Round) {
        return std::hypot(p.x - end.x, p.y - end.y) <= half + kOnEdge;
    }
    if (cap == LineCap::Square) {
        const Point n{-outward.y * half, outward.x * half};
        const Point far{end.x + outward.x * half, end.y + outward.y * half};
        const Point box[] = {{end.x + n.x, end.y + n.y}, {far.x + n.x, far.y + n.y}, {far.x - n.x, far.y - n.y},
                             {end.x - n.x, end.y - n.y}};
        return inConvex(p, box, 4);
    }
    return false;
}

// Whether p lies within the stroke's body along a line from `start` going `along` for `length`.
bool inBody(Point p, Point start, Point along, float length, float half) {
    const float t = (p.x - start.x) * along.x + (p.y - start.y) * along.y;
    const float across = std::fabs((p.x - start.x) * -along.y + (p.y - start.y) * along.x);
    return t >= -kOnEdge && t <= length + kOnEdge && across <= half + kOnEdge;
}

bool inStroke(Point p, const SubPath& path, float half, const HitStroke& stroke) {
    // Points on top of the one before add nothing to the outline.
    std::vector<Point> points;
    for (const Point& point : path.points) {
        if (points.empty() || point.x != points.back().x || point.y != points.back().y) {
            points.push_back(point);
        }
    }
    const size_t count = points.size();
    if (count == 1) {
        // A segment of no length shows only its caps, facing along x.
        if (path.points.size() < 2 && !path.closed) {
            return false;
        }
        return inCap(p, points[0], {1, 0}, half, stroke.cap) || inCap(p, points[0], {-1, 0}, half, stroke.cap);
    }
    if (count < 2) {
        return false;
    }
    const bool closed = path.closed && count > 2;
    const size_t segments = closed ? count : count - 1;
    for (size_t k = 0; k < segments; ++k) {
        const Point a = points[k], b = points[(k + 1) % count];
        Point along;
        if (direction(a, b, along) && inBody(p, a, along, std::hypot(b.x - a.x, b.y - a.y), half)) {
            return true;
        }
    }
    const size_t firstJoin = closed ? 0 : 1;
    const size_t lastJoin = closed ? count : count - 1;
    for (size_t k = firstJoin; k < lastJoin; ++k) {
        const Point before = points[(k + count - 1) % count], corner = points[k], after = points[(k + 1) % count];
        Point in, out;
        if (direction(before, corner, in) && direction(corner, after, out) && inJoin(p, corner, in, out, half, stroke)) {
            return true;
        }
    }
    if (closed) {
        return false;
    }
    // The ends are square to the curve there; its first and last lines, a little turned, leave a
    // sliver beside them that the body covers.
    const Point start = path.startTangent, end = path.endTangent;
    const float firstLength = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    const float lastLength =
        std::hypot(points[count - 1].x - points[count - 2].x, points[count - 1].y - points[count - 2].y);
    const Point backwards{-end.x, -end.y};
    if ((start.x != 0 || start.y != 0) && (inBody(p, points[0], start, firstLength, half) ||
                                          inCap(p, points[0], {-start.x, -start.y}, half, stroke.cap))) {
        return true;
    }
    return (end.x != 0 || end.y != 0) && (inBody(p, points[count - 1], backwards, lastLength, half) ||
                                          inCap(p, points[count - 1], end, half, stroke.cap));
}

bool invertible(const PreciseTransform2D& t) {
    const double determinant = t.a * t.d - t.b * t.c;
    return std::isfinite(determinant) && std::fabs(determinant) >= 1e-6;
}

// The point in the path's space, mapped in double as the script gave both.
Point pointInPath(const PreciseTransform2D& toPath, double x, double y) {
    double px, py;
    toPath.apply(x, y, px, py);
    return {static_cast<float>(px), static_cast<float>(py)};
}

}  // namespace

bool pathContainsPoint(const std::vector<float>& commands, const PreciseTransform2D& transform, double x,
                       double y, bool evenOdd) {
    if (!std::isfinite(x) || !std::isfinite(y) || !invertible(transform)) {
        return false;
    }
    const PreciseTransform2D toPath = transform.inverse();
    const Point p = pointInPath(toPath, x, y);
    int winding = 0;
    for (const SubPath& path : flatten(commands, toPath.to<float>())) {
        const size_t count = path.points.size();
        // A point on the outline is inside, except on one that encloses nothing (a line there and
        // back), as in browsers.
        double area = 0;
        for (size_t k = 0; k < count; ++k) {
            const Point a = path.points[k], b = path.points[(k + 1) % count];
            area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        const bool edgesHold = std::fabs(area) > 1e-6;
        // Every sub-path is closed for filling.
        for (size_t k = 0; k < count; ++k) {
            const Point a = path.points[k], b = path.points[(k + 1) % count];
            if (edgesHold && distanceToSegment(p, a, b) <= kOnEdge) {
                return true;
            }
            const float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y && b.y > p.y && cross > 0) {
                ++winding;
            } else if (a.y > p.y && b.y <= p.y && cross < 0) {
                --winding;
            }
        }
    }
    return evenOdd ? (winding & 1) != 0 : winding != 0;
}

bool strokeContainsPoint(const std::vector<float>& commands, const PreciseTransform2D& transform, double x,
                         double y, const HitStroke& stroke) {
    if (!std::isfinite(x) || !std::isfinite(y) || !invertible(transform) || !(stroke.width > 0)) {
        return false;
    }
    const PreciseTransform2D toPath = transform.inverse();
    const Point p = pointInPath(toPath, x, y);
    const float half = stroke.width / 2;
    for (const SubPath& path : flatten(commands, toPath.to<float>())) {
        if (inStroke(p, path, half, stroke)) {
            return true;
        }
    }
    return false;
}

}  // namespace tavix
