#include "runtime/render/vector/PathCrossings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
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

// Each point of the closed path gets the direction and length of its segment.
void measureSegments(std::vector<PathPoint>& points, const FlatPath& path) {
    for (int j = 0; j < path.count; ++j) {
        PathPoint& p0 = points[static_cast<size_t>(path.first + j)];
        const PathPoint& p1 = points[static_cast<size_t>(path.first + (j + 1 < path.count ? j + 1 : 0))];
        p0.dx = p1.x - p0.x;
        p0.dy = p1.y - p0.y;
        p0.len = std::hypot(p0.dx, p0.dy);
        if (p0.len > 1e-6f) {
            p0.dx /= p0.len;
            p0.dy /= p0.len;
        }
    }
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
        measureSegments(points, path);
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

// The crossings of the fill's edges, when there are some and the paths are small enough for
// each piece's sides to be asked about against every point.
bool crossingsToLookAt(const PathCache& cache, std::vector<Split>& splits) {
    size_t pointCount = 0;
    for (const FlatPath& path : cache.paths) {
        pointCount += path.count >= 3 ? static_cast<size_t>(path.count) : 0;
    }
    if (pointCount * pointCount > kMostProbeWork) {
        return false;
    }
    if (!findCrossings(cache, splits) || splits.empty()) {
        return false;
    }
    pointCount += splits.size();
    return pointCount * pointCount <= kMostProbeWork;
}

// The fill's outline (crossingFillOutline) from the crossings `splits` of its edges.
void outlineAtSplits(const PathCache& cache, const std::vector<Split>& splits, std::vector<OutlineEdge>& outline) {
    PathCache pieces;
    pieces.points = cache.points;
    pieces.paths = cache.paths;
    pieces.fillRule = cache.fillRule;
    insertCrossings(pieces, splits);
    outline.clear();
    for (const FlatPath& path : pieces.paths) {
        if (path.count < 3) {
            continue;
        }
        for (int j = 0; j < path.count; ++j) {
            const PathPoint& p = pieces.points[static_cast<size_t>(path.first + j)];
            const PathPoint& q = pieces.points[static_cast<size_t>(path.first + (j + 1 < path.count ? j + 1 : 0))];
            if (!(p.len > 0)) {
                continue;
            }
            const float mx = (p.x + q.x) * 0.5f, my = (p.y + q.y) * 0.5f;
            const float nx = p.dy * kProbe, ny = -p.dx * kProbe;
            const bool ahead = filledAt(pieces, mx + nx, my + ny);
            if (ahead == filledAt(pieces, mx - nx, my - ny)) {
                continue;
            }
            outline.push_back(ahead ? OutlineEdge{p.x, p.y, q.x, q.y} : OutlineEdge{q.x, q.y, p.x, p.y});
        }
    }
}

// Splits the fill's edges at the crossings `splits` and marks each piece whose fill lies on its
// right (PointFlipped, its direction reversed); the paths stay as they were when no piece is.
void orientAtSplits(PathCache& cache, const std::vector<Split>& splits) {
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
}

bool samePoint(float ax, float ay, float bx, float by) {
    return ax == bx && ay == by;
}

bool startsBefore(const OutlineEdge& a, const OutlineEdge& b) {
    return a.x0 != b.x0 ? a.x0 < b.x0 : a.y0 < b.y0;
}

// Of the pieces leaving the end of `in`, the first one met turning from the way back along `in`
// towards its fill: the other side of the part of the fill that `in` runs along. -1 when none.
int nextPiece(const std::vector<OutlineEdge>& pieces, const OutlineEdge& in) {
    const OutlineEdge key{in.x1, in.y1, 0, 0};
    auto it = std::lower_bound(pieces.begin(), pieces.end(), key, startsBefore);
    const double backX = static_cast<double>(in.x0) - in.x1, backY = static_cast<double>(in.y0) - in.y1;
    // The fill lies on the (dy, -dx) side of the piece.
    const double fillX = -backY, fillY = backX;
    int best = -1;
    double bestTurn = 0;
    for (; it != pieces.end() && samePoint(it->x0, it->y0, in.x1, in.y1); ++it) {
        const double gx = static_cast<double>(it->x1) - it->x0, gy = static_cast<double>(it->y1) - it->y0;
        double turn = std::atan2(gx * fillX + gy * fillY, gx * backX + gy * backY);
        if (turn <= 0) {
            turn += 2 * 3.14159265358979323846;
        }
        if (best < 0 || turn < bestTurn) {
            best = static_cast<int>(it - pieces.begin());
            bestTurn = turn;
        }
    }
    return best;
}

// The fill's paths replaced by the loops its outline `pieces` close into: each goes round a part
// of the fill (or a hole in it) without crossing another, turning at a crossing into the corner of
// the part it goes round, so that the fill's fringes and the inset of its fans follow its edge
// there as they do at a corner. Everything inside then winds once, under either rule. `loopsMeet`
// tells whether loops touch at crossings (there are several, or one comes back to a point). False,
// with the paths as they were, when the pieces do not join.
bool closeOutline(PathCache& cache, std::vector<OutlineEdge>& pieces, bool& loopsMeet) {
    std::sort(pieces.begin(), pieces.end(), startsBefore);
    std::vector<bool> used(pieces.size(), false);
    std::vector<PathPoint> points;
    std::vector<FlatPath> paths;
    points.reserve(pieces.size());
    for (size_t start = 0; start < pieces.size(); ++start) {
        if (used[start]) {
            continue;
        }
        FlatPath path;
        path.first = static_cast<int>(points.size());
        path.closed = true;
        size_t at = start;
        // Each piece is taken once, so a loop is never longer than all of them.
        for (size_t steps = 0; steps <= pieces.size(); ++steps) {
            used[at] = true;
            PathPoint point;
            point.x = pieces[at].x0;
            point.y = pieces[at].y0;
            point.flags = PointCorner;
            points.push_back(point);
            const int next = nextPiece(pieces, pieces[at]);
            if (next < 0) {
                return false;
            }
            if (static_cast<size_t>(next) == start) {
                break;
            }
            if (used[static_cast<size_t>(next)]) {
                return false;
            }
            at = static_cast<size_t>(next);
        }
        path.count = static_cast<int>(points.size()) - path.first;
        if (path.count < 3 || !samePoint(pieces[at].x1, pieces[at].y1, pieces[start].x0, pieces[start].y0)) {
            return false;
        }
        paths.push_back(path);
    }
    for (const FlatPath& path : paths) {
        measureSegments(points, path);
    }
    loopsMeet = paths.size() > 1;
    if (!loopsMeet) {
        std::vector<std::pair<float, float>> corners;
        corners.reserve(points.size());
        for (const PathPoint& point : points) {
            corners.emplace_back(point.x, point.y);
        }
        std::sort(corners.begin(), corners.end());
        loopsMeet = std::adjacent_find(corners.begin(), corners.end()) != corners.end();
    }
    cache.points = std::move(points);
    cache.paths = std::move(paths);
    cache.fillRule = FillRule::NonZero;
    cache.windsOneWay = true;
    return true;
}

}  // namespace

bool crossingFillOutline(const PathCache& cache, std::vector<OutlineEdge>& outline) {
    std::vector<Split> splits;
    if (!crossingsToLookAt(cache, splits)) {
        return false;
    }
    outlineAtSplits(cache, splits, outline);
    return true;
}

void prepareCrossingFill(PathCache& cache) {
    cache.crosses = false;
    // Each piece's sides are asked about against every point: a path past that is not looked at.
    std::vector<Split> splits;
    if (!crossingsToLookAt(cache, splits)) {
        return;
    }
    std::vector<OutlineEdge> pieces;
    outlineAtSplits(cache, splits, pieces);
    bool loopsMeet = false;
    if (closeOutline(cache, pieces, loopsMeet)) {
        cache.crosses = loopsMeet;
        return;
    }
    cache.crosses = true;
    orientAtSplits(cache, splits);
}

}  // namespace tavix
