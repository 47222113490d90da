#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/render/vector/VectorPaint.h"

namespace tavix {

// One vertex of generated geometry. u runs across a stroke or fringe (0 at one edge, 1 at the
// other, 0.5 on the centre line or inside a fill); v is 1 on the outline and 0 on the outer
// anti-aliasing edge of a butt cap.
struct Vertex {
    float x, y, u, v;
};

enum PointFlags : uint8_t {
    PointCorner = 1,
    PointLeft = 2,
    PointBevel = 4,
    PointInnerBevel = 8,
    // Of a fill whose edges cross: the fill lies on the right of the segment from this point, whose
    // direction is kept reversed so that its normal points into the fill.
    PointFlipped = 16,
    // The segments before and after this point have the fill on different sides.
    PointSideChange = 32,
};

struct PathPoint {
    float x = 0, y = 0;
    float dx = 0, dy = 0;    // unit direction to the next point
    float len = 0;           // length of that segment
    float dmx = 0, dmy = 0;  // join extrusion vector
    uint8_t flags = 0;
};

// How many times the closed polygon winds round (x, y), counted positively the way a positive
// area goes; points on an edge count as a ray to the right finds them.
int windingAround(const PathPoint* points, int count, float x, float y);

// One flattened sub-path: its points in the cache and the geometry made from them.
struct FlatPath {
    int first = 0;
    int count = 0;
    bool closed = false;
    int bevelCount = 0;
    int fillOffset = 0, fillCount = 0;
    int strokeOffset = 0, strokeCount = 0;
    int clipOffset = 0, clipCount = 0;
    // A fill's corner patches (FillCorners.h): eight vertices each, every corner followed by the
    // directions of the corner's edges.
    int cornerOffset = 0, cornerCount = 0;
    Winding winding = Winding::CounterClockwise;
    bool convex = false;
    // The fill's first vertex is a centre that every edge turns the same way round: the fan from
    // it covers every pixel inside at least once (as often as the path winds round it) and nothing
    // outside, so it is drawn without the stencil, as a convex fill is.
    bool centreFan = false;
    // The points were turned round for the fill's fringes (an edge's fringe lies on the side the
    // fill leaves empty), against the way the sub-path winds among the others: its fan and edges
    // count the other way.
    bool fanReversed = false;
};

// The flattened form of the current path. Curves are flattened into the raw point lists as the
// path grows (only commands added since the last flatten); every fill, stroke or clip then builds
// its working copy from them (closing, orientation, directions), so a path can keep growing after
// it was drawn.
class PathCache {
public:
    PathCache();

    // Empties the path (beginPath).
    void clear();

    // Raw building.
    void addPath();
    void addPoint(float x, float y, uint8_t flags, float distTol);
    bool hasPath() const { return !m_rawPaths.empty(); }
    bool hasPoints() const { return !m_rawPoints.empty(); }
    const PathPoint& lastPoint() const { return m_rawPoints.back(); }
    // The last path was closed by a close command: a further point starts a new path at its start.
    bool lastPathClosed() const { return !m_rawPaths.empty() && m_rawPaths.back().closed; }
    const PathPoint& lastPathStart() const { return m_rawPoints[m_rawPaths.back().first]; }
    void closeLastPath();
    void setLastWinding(Winding winding);
    // Flattens the cubic curve from (x1, y1) into points; the end point carries `flags`.
    void tessellateBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          float tessTol, float distTol, uint8_t flags);
    size_t rawPointCount() const { return m_rawPoints.size(); }

    // Builds the working paths and points from the raw ones: a last point on top of the first
    // closes the path, orientation follows each path's winding, and every point gets the
    // direction and length of its segment; `bounds` covers every point.
    void prepare(float distTol);
    // As prepare, for a fill under `rule`: each sub-path keeps the way it winds among the others
    // (the fill's largest one counting positively), and is turned so that its fringes lie on the
    // side the fill leaves empty.
    void prepareFill(float distTol, FillRule rule);
    // Join flags and extrusion vectors for a stroke or fringe of half width `w`.
    void calculateJoins(float w, LineJoin join, float miterLimit);

    std::vector<PathPoint> points;
    std::vector<FlatPath> paths;
    std::vector<Vertex> vertices;
    float bounds[4] = {0, 0, 0, 0};
    // Of the last prepare: the rule, and whether every sub-path winds as the largest one does.
    // Fills under nonzero that wind one way never take away from one another, so they can share
    // one stencil count.
    FillRule fillRule = FillRule::NonZero;
    bool windsOneWay = true;
    // Of the last expandFill: parts of the fill meet where its edges cross, so fringes of
    // different edges reach the same pixels there.
    bool crosses = false;

private:
    struct RawPath {
        int first = 0;
        int count = 0;
        bool closed = false;
        Winding winding = Winding::CounterClockwise;
    };

    // The raw paths copied into the working ones, a last point on the first closing the path.
    void gather(float distTol);
    // Every point's direction and length of its segment, and `bounds`.
    void measure();
    void tessellate(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int level,
                    float tessTol, float distTol, uint8_t flags);

    std::vector<PathPoint> m_rawPoints;
    std::vector<RawPath> m_rawPaths;
    // prepareFill's working room: each sub-path's area and the side its fringes go.
    std::vector<float> m_areas;
    std::vector<int> m_facings;
};

}  // namespace tavix
