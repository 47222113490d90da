#include "runtime/render/vector/PathCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tavix {

namespace {

// Past this many pairs of edges looked at, or this much winding work (pieces times points), a
// path keeps the sides its way round gives: a hand-drawn star has a few dozen edges.
constexpr size_t kMostPairs = size_t{1} << 18;
constexpr size_t kMostProbeWork = size_t{1} << 21;
// A crossing this close to an end of an edge (pixels) is that end.
constexpr double kEndGap = 1e-3;
// How far beside the middle of a piece its two sides are asked about (pixels).
constexpr float kProbe = 0.01f;

struct Edge {
    int from, to;  // point indices
    float top, bottom;
};

// A point where another edge crosses the edge starting at point `from`, `t` along it.
struct Split {
    int from;
    double t;
    float x, y;
    bool operator<(const Split& other) const { return from != other.from ? from < other.from : t < other.t; }
};

void findCrossing(const std::vector<PathPoint>& points, const Edge& a, const Edge& b,
                  std::vector<Split>& splits) {
    const PathPoint& a0 = points[static_cast<size_t>(a.from)];
    const PathPoint& a1 = points[static_cast<size_t>(a.to)];
    const PathPoint& b0 = points[static_cast<size_t>(b.from)];
    const PathPoint& b1 = points[static_cast<size_t>(b.to)];
    if (std::max(a0.x, a1.x) < std::min(b0.x, b1.x) || std::max(b0.x, b1.x) < std::min(a0.x, a1.x)) {
        return;
    }
    const double ax = static_cast<double>(a1.x) - a0.x, ay = static_cast<double>(a1.y) - a0.y;
    const double bx = static_cast<double>(b1.x) - b0.x, by = static_cast<double>(b1.y) - b0.y;
    const double d = ax * by - ay * bx;
    if (d == 0) {
        return;  // parallel: edges along one another are the fringe's runs back (expandFill)
    }
    const double ex = static_cast<double>(b0.x) - a0.x, ey = static_cast<double>(b0.y) - a0.y;
    const double ta = (ex * by - ey * bx) / d;
    const double tb = (ex * ay - ey * ax) / d;
    if (!(ta >= 0 && ta <= 1 && tb >= 0 && tb <= 1)) {
        return;
    }
    const auto x = static_cast<float>(a0.x + ta * ax);
    const auto y = static_cast<float>(a0.y + ta * ay);
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (ta * la > kEndGap && (1 - ta) * la > kEndGap) {
        splits.push_back({a.from, ta, x, y});
    }
    if (tb * lb > kEndGap && (1 - tb) * lb > kEndGap) {
        splits.push_back({b.from, tb, x, y});
    }
}

// Every crossing of two edges of the paths (of three points or more); false past kMostPairs.
bool findCrossings(const PathCache& cache, std::vector<Split>& splits) {
    std::vector<Edge> edges;
    for (const FlatPath& path : cache.paths) {
        if (path.count < 3) {
            continue;
        }
        for (int j = 0; j < path.count; ++j) {
            const int from = path.first + j;
            const int to = path.first + (j + 1 < path.count ? j + 1 : 0);
            const float y0 = cache.points[static_cast<size_t>(from)].y;
            const float y1 = cache.points[static_cast<size_t>(to)].y;
            edges.push_back({from, to, std::min(y0, y1), std::max(y0, y1)});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    size_t pairs = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        for (size_t k = i + 1; k < edges.size() && edges[k].top <= edges[i].bottom; ++k) {
            if (++pairs > kMostPairs) {
                return false;
            }
            findCrossing(cache.points, edges[i], edges[k], splits);
        }
    }
    std::sort(splits.begin(), splits.end());
    return true;
}

// The paths' points with the crossings put in along their edges, each segment measured again.
void insertCrossings(PathCache& cache, const std::vector<Split>& splits) {
    std::vector<PathPoint> points;
    points.reserve(cache.points.size() + splits.size());
    for (FlatPath& path : cache.paths) {
        const int first = static_cast<int>(points.size());
        for (int j = 0; j < path.count; ++j) {
            const int from = path.first + j;
            points.push_back(cache.points[static_cast<size_t>(from)]);
            auto split = std::lower_bound(splits.begin(), splits.end(), Split{from, -1.0, 0, 0});
            for (; split != splits.end() && split->from == from; ++split) {
                const PathPoint& last = points.back();
                if (std::hypot(split->x - last.x, split->y - last.y) > kEndGap) {
                    PathPoint crossing;
                    crossing.x = split->x;
                    crossing.y = split->y;
                    points.push_back(crossing);
                }
            }
        }
        path.first = first;
        path.count = static_cast<int>(points.size()) - first;
        for (int j = 0; j < path.count; ++j) {
            PathPoint& p0 = points[static_cast<size_t>(first + j)];
            const PathPoint& p1 = points[static_cast<size_t>(first + (j + 1 < path.count ? j + 1 : 0))];
            p0.dx = p1.x - p0.x;
            p0.dy = p1.y - p0.y;
            p0.len = std::hypot(p0.dx, p0.dy);
            if (p0.len > 1e-6f) {
                p0.dx /= p0.len;
                p0.dy /= p0.len;
            }
        }
    }
    cache.points = std::move(points);
}

// Whether the fill covers (x, y): the paths wound as the stencil counts them.
bool filledAt(const PathCache& cache, float x, float y) {
    int winding = 0;
    for (const FlatPath& path : cache.paths) {
        if (path.count >= 3) {
            const int around = windingAround(cache.points.data() + path.first, path.count, x, y);
            winding += path.fanReversed ? -around : around;
        }
    }
    return cache.fillRule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
}

}  // namespace

bool orientCrossingEdges(PathCache& cache) {
    size_t pointCount = 0;
    for (const FlatPath& path : cache.paths) {
        pointCount += path.count >= 3 ? static_cast<size_t>(path.count) : 0;
    }
    // Each piece's sides are asked about against every point: a path past that is not looked at.
    if (pointCount * pointCount > kMostProbeWork) {
        return false;
    }
    std::vector<Split> splits;
    if (!findCrossings(cache, splits) || splits.empty()) {
        return false;
    }
    pointCount += splits.size();
    if (pointCount * pointCount > kMostProbeWork) {
        return false;
    }
    // Kept to go back to when every piece has its fill on the usual side (a star under nonzero):
    // the fill then takes no more points than the path has.
    std::vector<PathPoint> points = cache.points;
    std::vector<FlatPath> paths = cache.paths;
    insertCrossings(cache, splits);
    bool flipped = false;
    for (const FlatPath& path : cache.paths) {
        if (path.count < 3) {
            continue;
        }
        for (int j = 0; j < path.count; ++j) {
            PathPoint& p = cache.points[static_cast<size_t>(path.first + j)];
            if (!(p.len > 4 * kProbe)) {
                continue;
            }
            // The normal (dy, -dx) points to the side a fringe leaves filled.
            const float mx = p.x + p.dx * p.len * 0.5f, my = p.y + p.dy * p.len * 0.5f;
            const float nx = p.dy * kProbe, ny = -p.dx * kProbe;
            if (!filledAt(cache, mx + nx, my + ny) && filledAt(cache, mx - nx, my - ny)) {
                p.flags |= PointFlipped;
                p.dx = -p.dx;
                p.dy = -p.dy;
                flipped = true;
            }
        }
    }
    if (!flipped) {
        cache.points = std::move(points);
        cache.paths = std::move(paths);
    }
    return flipped;
}

}  // namespace tavix
