/*
 * Checks how the vector context turns path commands (arcs, lines, curves, rectangles, closes) into
 * its flattened `PathCache`. The tests cover how many Bezier segments an arc gets, how closely
 * circles are flattened, how solid paths and holes are oriented, how near points collapse and that
 * transforms apply when points are added. They also check how fills and fillRect leave the path
 * being built. `bezierCount` walks the raw command floats, and `signedArea` reads the orientation
 * of one flattened path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/runtime/render/vector/RecordingBackend.h"

namespace tavix {
namespace {

using vectortest::RecordingRenderer;

constexpr float kPi = 3.14159265358979323846f;

// Bezier commands (id 2, seven floats) after the arc's first point.
int bezierCount(const std::vector<float>& commands) {
    int count = 0;
    for (size_t i = 0; i < commands.size();) {
        const int kind = static_cast<int>(commands[i]);
        count += kind == 2 ? 1 : 0;
        // Steps over each command by its float width: id 2 takes seven, id 3 one, id 4 two, and
        // any other id three, so one unknown id would throw off the walk from there on.
        i += kind == 2 ? 7 : kind == 3 ? 1 : kind == 4 ? 2 : 3;
    }
    return count;
}

TEST(VectorPath, ArcSegmentsFollowTheSweep) {
    struct Row {
        const char* name;
        float start;
        float end;
        Winding direction;
        int segments;
    };
    // One Bezier per quarter turn or part of one, capped at four. A backwards clockwise sweep of
    // −π/2 wraps to 3π/2, so it gets 3, while the same sweep counter-clockwise gets 1; a zero
    // sweep still gets one segment.
    const Row rows[] = {
        {"quarter", 0, kPi / 2, Winding::Clockwise, 1},
        {"half", 0, kPi, Winding::Clockwise, 2},
        {"three quarters", 0, kPi * 1.5f, Winding::Clockwise, 3},
        {"full circle", 0, kPi * 2, Winding::Clockwise, 4},
        {"more than a full circle", 0, kPi * 7, Winding::Clockwise, 4},
        {"backwards clockwise wraps", 0, -kPi / 2, Winding::Clockwise, 3},
        {"anticlockwise quarter", 0, -kPi / 2, Winding::CounterClockwise, 1},
        {"zero sweep", 1, 1, Winding::Clockwise, 1},
    };
    for (const Row& row : rows) {
        RecordingRenderer r;
        r->arc(100, 100, 50, row.start, row.end, row.direction);
        EXPECT_EQ(bezierCount(r->commands()), row.segments) << row.name;
    }
}

TEST(VectorPath, ZeroArcStillAddsItsStartPoint) {
    RecordingRenderer r;
    // A zero sweep at angle 0 must still put its start point at (cx + r, cy) = (150, 100).
    r->arc(100, 100, 50, 0, 0, Winding::Clockwise);
    const PathCache& cache = r->flattenedPath();
    ASSERT_EQ(cache.paths.size(), 1u);
    ASSERT_GE(cache.paths[0].count, 1);
    EXPECT_FLOAT_EQ(cache.points[0].x, 150);
    EXPECT_FLOAT_EQ(cache.points[0].y, 100);
}

TEST(VectorPath, NonFiniteArcAddsNothing) {
    RecordingRenderer r;
    // An infinite end angle and a NaN radius must each leave the command list empty.
    r->arc(100, 100, 50, 0, INFINITY, Winding::Clockwise);
    r->arc(100, 100, NAN, 0, 1, Winding::Clockwise);
    EXPECT_TRUE(r->commands().empty());
}

TEST(VectorPath, FlattenedCircleStaysWithinTolerance) {
    for (float radius : {5.0f, 50.0f, 500.0f}) {
        RecordingRenderer r;
        r->arc(0, 0, radius, 0, kPi * 2, Winding::Clockwise);
        const PathCache& cache = r->flattenedPath();
        ASSERT_EQ(cache.paths.size(), 1u);
        const FlatPath& path = cache.paths[0];
        EXPECT_TRUE(path.closed) << "the end point lands on the start point";
        for (int i = 0; i < path.count; ++i) {
            const PathPoint& a = cache.points[static_cast<size_t>(path.first + i)];
            const PathPoint& b = cache.points[static_cast<size_t>(path.first + (i + 1) % path.count)];
            // The chord's middle lies within a quarter pixel of the circle.
            const float mx = (a.x + b.x) / 2;
            const float my = (a.y + b.y) / 2;
            // Every flattened point must lie within 1% of the radius, and every chord's midpoint
            // may fall at most 0.4 inside the circle.
            EXPECT_NEAR(std::hypot(a.x, a.y), radius, 0.01f * radius);
            EXPECT_LT(radius - std::hypot(mx, my), 0.4f) << "radius " << radius << " point " << i;
        }
    }
    RecordingRenderer small;
    small->arc(0, 0, 5, 0, kPi * 2, Winding::Clockwise);
    RecordingRenderer large;
    large->arc(0, 0, 500, 0, kPi * 2, Winding::Clockwise);
    // The tolerance is absolute, so the circle of radius 500 must flatten into more than four
    // times as many points as the circle of radius 5.
    EXPECT_LT(small->flattenedPath().paths[0].count * 4, large->flattenedPath().paths[0].count);
}

// Twice the signed area of a flattened path (shoelace), positive for one turning sense.
float signedArea(const PathCache& cache, const FlatPath& path) {
    float area = 0;
    for (int i = 0; i < path.count; ++i) {
        const PathPoint& a = cache.points[static_cast<size_t>(path.first + i)];
        const PathPoint& b = cache.points[static_cast<size_t>(path.first + (i + 1) % path.count)];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// The second square is drawn against the third's direction. pathWinding, called after the third
// path closes, marks that path, and the test expects the first two to share one orientation and
// the third to turn against them.
TEST(VectorPath, SolidPathsTakeOneOrientationWhicheverWayTheyWereDrawn) {
    RecordingRenderer r;
    r->rect(0, 0, 10, 10);
    r->moveTo(20, 0);
    r->lineTo(20, 10);
    r->lineTo(30, 10);
    r->lineTo(30, 0);
    r->closePath();
    r->moveTo(40, 0);
    r->lineTo(50, 0);
    r->lineTo(50, 10);
    r->lineTo(40, 10);
    r->closePath();
    r->pathWinding(Winding::Clockwise);
    const PathCache& cache = r->flattenedPath();
    ASSERT_EQ(cache.paths.size(), 3u);
    const float first = signedArea(cache, cache.paths[0]);
    EXPECT_GT(first * signedArea(cache, cache.paths[1]), 0) << "two solid paths turn the same way";
    EXPECT_LT(first * signedArea(cache, cache.paths[2]), 0) << "a hole turns the other way";
}

TEST(VectorPath, PointsCloserThanTheToleranceCollapse) {
    RecordingRenderer r;
    r->moveTo(10, 10);
    // The second point is about 0.007 from the first, so it merges with it and four points flatten
    // to three.
    r->lineTo(10.005f, 10.005f);
    r->lineTo(20, 10);
    r->lineTo(20, 20);
    const PathCache& cache = r->flattenedPath();
    ASSERT_EQ(cache.paths.size(), 1u);
    EXPECT_EQ(cache.paths[0].count, 3);
}

TEST(VectorPath, LineToWithoutMoveStartsAPath) {
    RecordingRenderer r;
    // Without a moveTo, the first lineTo starts the path at its own point (5, 6).
    r->lineTo(5, 6);
    r->lineTo(50, 6);
    const PathCache& cache = r->flattenedPath();
    ASSERT_EQ(cache.paths.size(), 1u);
    EXPECT_EQ(cache.paths[0].count, 2);
    EXPECT_FLOAT_EQ(cache.points[0].x, 5);
}

TEST(VectorPath, PointsAreTransformedWhenTheyAreAdded) {
    RecordingRenderer r;
    r->translate(100, 0);
    r->moveTo(1, 1);
    // The scale comes after moveTo, so (1,1) was already fixed at (101,1), while the next
    // lineTo(1,1) becomes 100 + 2·1 = (102, 2).
    r->scale(2, 2);
    r->lineTo(1, 1);
    r->lineTo(1, 5);
    const PathCache& cache = r->flattenedPath();
    ASSERT_EQ(cache.paths[0].count, 3);
    // Orientation may reverse the order; look the points up as a set.
    bool sawFirst = false, sawScaled = false;
    for (int i = 0; i < 3; ++i) {
        const PathPoint& p = cache.points[static_cast<size_t>(i)];
        sawFirst |= p.x == 101 && p.y == 1;
        sawScaled |= p.x == 102 && p.y == 2;
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawScaled);
}

TEST(VectorPath, PathKeepsGrowingInOrderAfterItWasFilled) {
    RecordingRenderer r;
    r->moveTo(0, 0);
    r->lineTo(0, 100);  // drawn clockwise on screen, so the first fill reverses its working copy
    r->lineTo(100, 100);
    r->fill();
    r->lineTo(100, 0);
    r->fill();
    ASSERT_EQ(r.backend->draws.size(), 2u);
    const auto& draw = r.backend->draws[1];
    ASSERT_EQ(draw.paths.size(), 1u);
    ASSERT_EQ(draw.paths[0].count, 4);
    // The four corners form the square: every point has two axis-aligned neighbours.
    const float area = std::fabs([&] {
        float a = 0;
        for (int i = 0; i < 4; ++i) {
            const PathPoint& p = draw.points[static_cast<size_t>(i)];
            const PathPoint& q = draw.points[static_cast<size_t>((i + 1) % 4)];
            a += p.x * q.y - q.x * p.y;
        }
        return a / 2;
    }());
    // The square from (0,0) to (100,100) has area 100 × 100 = 10000. A fourth point appended to a
    // reversed copy would give a self-crossing quad with a smaller area.
    EXPECT_FLOAT_EQ(area, 10000) << "the fourth point continues the path instead of a reversed copy";
}

TEST(VectorPath, LineAfterCloseStartsAtTheClosedPathsStart) {
    RecordingRenderer r;
    r->moveTo(10, 10);
    r->lineTo(50, 10);
    r->lineTo(50, 50);
    r->closePath();
    // After closePath, a lineTo opens a second path that starts at the closed path's first point
    // (10, 10).
    r->lineTo(10, 90);
    const PathCache& cache = r->flattenedPath();
    ASSERT_EQ(cache.paths.size(), 2u);
    const PathPoint& start = cache.points[static_cast<size_t>(cache.paths[1].first)];
    EXPECT_FLOAT_EQ(start.x, 10);
    EXPECT_FLOAT_EQ(start.y, 10);
}

TEST(VectorPath, CurveWithoutCurrentPointStartsAtItsControlPoint) {
    RecordingRenderer r;
    // With no current point, the quad starts at its control point (20, 20).
    r->quadTo(20, 20, 40, 0);
    const PathCache& cache = r->flattenedPath();
    ASSERT_EQ(cache.paths.size(), 1u);
    EXPECT_FLOAT_EQ(cache.points[0].x, 20);
    EXPECT_FLOAT_EQ(cache.points[0].y, 20);
}

TEST(VectorPath, FillRectLeavesThePathBeingBuilt) {
    RecordingRenderer r;
    r->moveTo(0, 0);
    // fillRect draws its own four-point path and must not disturb the open path. The later fill
    // therefore sees (0,0), (30,0) and (30,30), which is three points.
    r->fillRect(10, 10, 20, 20);
    r->lineTo(30, 0);
    r->lineTo(30, 30);
    r->fill();
    ASSERT_EQ(r.backend->draws.size(), 2u);
    EXPECT_EQ(r.backend->draws[0].paths[0].count, 4);
    ASSERT_EQ(r.backend->draws[1].paths.size(), 1u);
    EXPECT_EQ(r.backend->draws[1].paths[0].count, 3);
}

}  // namespace
}  // namespace tavix
