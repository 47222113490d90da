#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tests/runtime/render/vector/RecordingBackend.h"

namespace tavix {
namespace {

using vectortest::RecordingBackend;
using vectortest::RecordingRenderer;

struct Box {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

Box strokeBox(const RecordingBackend::Draw& draw) {
    Box box;
    for (const FlatPath& path : draw.paths) {
        for (int i = 0; i < path.strokeCount; ++i) {
            const Vertex& v = draw.vertices[static_cast<size_t>(path.strokeOffset + i)];
            box.minX = std::min(box.minX, v.x);
            box.minY = std::min(box.minY, v.y);
            box.maxX = std::max(box.maxX, v.x);
            box.maxY = std::max(box.maxY, v.y);
        }
    }
    return box;
}

TEST(VectorGeometry, ConvexRectangleFillHasFanAndFringe) {
    RecordingRenderer r;
    r->rect(10, 10, 100, 50);
    r->fill();
    ASSERT_EQ(r.backend->draws.size(), 1u);
    const auto& draw = r.backend->draws[0];
    ASSERT_EQ(draw.paths.size(), 1u);
    EXPECT_TRUE(draw.paths[0].convex);
    EXPECT_EQ(draw.paths[0].fillCount, 4);
    // Each square corner ends one edge's fringe and starts the next one's by a patch over the
    // pixels both edges cross: a pair ending, a pair of no area, a pair starting.
    EXPECT_EQ(draw.paths[0].strokeCount, 3 * 4 * 2 + 2) << "three pairs per corner and the first pair again";
    EXPECT_EQ(draw.paths[0].cornerCount, 4 * 8) << "a patch per corner, its four corners paired";
    // The fan sits half a pixel inside the edge, the fringe reaches half a pixel outside.
    const Box box = strokeBox(draw);
    EXPECT_FLOAT_EQ(box.minX, 9.5f);
    EXPECT_FLOAT_EQ(box.maxY, 60.5f);
}

TEST(VectorGeometry, WithoutAntialiasFillIsTheBareOutline) {
    RecordingRenderer r(false);
    r->rect(10, 10, 100, 50);
    r->fill();
    const auto& path = r.backend->draws[0].paths[0];
    EXPECT_EQ(path.fillCount, 4);
    EXPECT_EQ(path.strokeCount, 0);
}

TEST(VectorGeometry, ConcaveStarIsNotConvex) {
    RecordingRenderer r;
    const float points[5][2] = {{100, 10}, {160, 190}, {10, 75}, {190, 75}, {40, 190}};
    r->moveTo(points[0][0], points[0][1]);
    for (int i = 1; i < 5; ++i) {
        r->lineTo(points[i][0], points[i][1]);
    }
    r->closePath();
    r->fill();
    const auto& path = r.backend->draws[0].paths[0];
    EXPECT_FALSE(path.convex);
    EXPECT_GE(path.fillCount, 5) << "a fan vertex per point at least";
}

void outline(VectorContext& r, const std::vector<std::array<float, 2>>& points) {
    r.beginPath();
    r.moveTo(points[0][0], points[0][1]);
    for (size_t i = 1; i < points.size(); ++i) {
        r.lineTo(points[i][0], points[i][1]);
    }
    r.closePath();
}

// An opaque plain fill of a path that goes round its centre one way (a star, drawn in one line or
// as an outline) starts its fan at that centre, so it needs no stencil; a path some edge of which
// turns away from the centre, or a paint whose overlaps would show, keeps the stencil fan.
TEST(VectorGeometry, OpaqueStarsFanFromTheirCentre) {
    std::vector<std::array<float, 2>> pentagram, tenPointStar;
    for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 4 * 3.14159265f / 5;
        pentagram.push_back({100 + 50 * std::cos(a), 80 + 50 * std::sin(a)});
    }
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 2 * 3.14159265f / 10;
        const float r = i % 2 ? 20.0f : 50.0f;
        tenPointStar.push_back({100 + r * std::cos(a), 80 + r * std::sin(a)});
    }
    // A U: its mean lies in the notch, where the notch's edges face away.
    const std::vector<std::array<float, 2>> u = {{0, 0}, {30, 0}, {30, 100}, {70, 100}, {70, 0},
                                                 {100, 0}, {100, 130}, {0, 130}};
    struct Case {
        const char* name;
        const std::vector<std::array<float, 2>>* points;
        float alpha;
        bool centreFan;
    } cases[] = {
        {"pentagram", &pentagram, 1, true},
        {"ten-point star", &tenPointStar, 1, true},
        {"U", &u, 1, false},
        {"translucent pentagram", &pentagram, 0.5f, false},
    };
    for (const Case& c : cases) {
        RecordingRenderer r;
        r->fillColor({0, 0, 1, c.alpha});
        outline(*r.context, *c.points);
        r->fill();
        const auto& draw = r.backend->draws.back();
        const FlatPath& path = draw.paths[0];
        EXPECT_FALSE(path.convex) << c.name;
        EXPECT_EQ(path.centreFan, c.centreFan) << c.name;
        if (!c.centreFan) {
            continue;
        }
        // The centre, the ring of inset points, and the ring's first point again to close the fan.
        const Vertex& centre = draw.vertices[static_cast<size_t>(path.fillOffset)];
        EXPECT_NEAR(centre.x, 100, 0.01f) << c.name;
        EXPECT_NEAR(centre.y, 80, 0.01f) << c.name;
        const Vertex& first = draw.vertices[static_cast<size_t>(path.fillOffset + 1)];
        const Vertex& last = draw.vertices[static_cast<size_t>(path.fillOffset + path.fillCount - 1)];
        EXPECT_EQ(first.x, last.x) << c.name;
        EXPECT_EQ(first.y, last.y) << c.name;
        EXPECT_GE(path.fillCount, static_cast<int>(c.points->size()) + 2) << c.name;
    }
}

TEST(VectorGeometry, FillOfTwoPointsDrawsNothing) {
    RecordingRenderer r;
    r->moveTo(0, 0);
    r->lineTo(100, 100);
    r->fill();
    ASSERT_EQ(r.backend->draws.size(), 1u);
    EXPECT_EQ(r.backend->draws[0].paths[0].fillCount, 0);
    EXPECT_EQ(r.backend->draws[0].paths[0].strokeCount, 0) << "no fringe line along the two points";
}

TEST(VectorGeometry, CapsSetTheStrokeEnds) {
    struct Row {
        const char* name;
        LineCap cap;
        float minX;
        float maxX;
        float tolerance;
    };
    // Half width 5 plus half a pixel of fringe.
    const Row rows[] = {
        {"butt", LineCap::Butt, -0.5f, 100.5f, 1e-3f},
        {"square", LineCap::Square, -5.5f, 105.5f, 1e-3f},
        // The half circle is a polygon: its tip may fall between two of its corners.
        {"round", LineCap::Round, -5.5f, 105.5f, 0.3f},
    };
    for (const Row& row : rows) {
        RecordingRenderer r;
        r->strokeWidth(10);
        r->lineCap(row.cap);
        r->moveTo(0, 50);
        r->lineTo(100, 50);
        r->stroke();
        const Box box = strokeBox(r.backend->draws[0]);
        EXPECT_NEAR(box.minX, row.minX, row.tolerance) << row.name;
        EXPECT_NEAR(box.maxX, row.maxX, row.tolerance) << row.name;
        EXPECT_NEAR(box.minY, 44.5f, 1e-3f) << row.name;
        EXPECT_NEAR(box.maxY, 55.5f, 1e-3f) << row.name;
    }
}

TEST(VectorGeometry, RoundCapsAddVertices) {
    RecordingRenderer butt;
    butt->strokeWidth(20);
    butt->moveTo(0, 50);
    butt->lineTo(100, 50);
    butt->stroke();
    RecordingRenderer round;
    round->strokeWidth(20);
    round->lineCap(LineCap::Round);
    round->moveTo(0, 50);
    round->lineTo(100, 50);
    round->stroke();
    EXPECT_EQ(butt.backend->draws[0].paths[0].strokeCount, 6) << "both ends and the middle, where their ramps meet";
    EXPECT_GT(round.backend->draws[0].paths[0].strokeCount, 20);
}

// Butt and square ends take their anti-aliasing from v, the distance in pixels from the outer end
// line, along the end segments: no quad at either end. Where the two ramps meet at the one inner
// point of a three-point line, that point's pair comes again, measured from the other end. An end
// segment too short for its ramp keeps the end quads.
TEST(VectorGeometry, OpenStrokeEndsRampAlongTheirSegments) {
    RecordingRenderer r;
    r->strokeWidth(4);
    r->moveTo(10, 10);
    r->lineTo(50, 10);
    r->lineTo(50, 80);
    r->stroke();
    const auto& draw = r.backend->draws[0];
    const FlatPath& path = draw.paths[0];
    ASSERT_EQ(path.strokeCount, 8);
    const Vertex* v = &draw.vertices[static_cast<size_t>(path.strokeOffset)];
    // The stroke may run either way round. Its outer end lines lie half a pixel before (10, 10)
    // and half a pixel past (50, 80).
    const bool fromLeft = v[0].x < 20;
    const float pastStart = fromLeft ? 9.5f : 80.5f;
    const float pastEnd = fromLeft ? 80.5f : 9.5f;
    EXPECT_FLOAT_EQ(fromLeft ? v[0].x : v[0].y, pastStart);
    EXPECT_FLOAT_EQ(fromLeft ? v[7].y : v[7].x, pastEnd);
    for (int i : {0, 1, 6, 7}) {
        EXPECT_FLOAT_EQ(v[i].v, 0) << i;
    }
    // The corner pair: measured from the one end, then again from the other.
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(v[i + 2].x, v[i].x) << i;
        EXPECT_EQ(v[i + 2].y, v[i].y) << i;
        const float alongX = v[i].x - 9.5f;
        const float alongY = 80.5f - v[i].y;
        EXPECT_FLOAT_EQ(v[i].v, fromLeft ? alongX : alongY) << i;
        EXPECT_FLOAT_EQ(v[i + 2].v, fromLeft ? alongY : alongX) << i;
    }

    RecordingRenderer shortEnd;
    shortEnd->strokeWidth(4);
    shortEnd->moveTo(10, 10);
    shortEnd->lineTo(50, 10);
    shortEnd->lineTo(50, 10.2f);
    shortEnd->stroke();
    const auto& quads = shortEnd.backend->draws[0];
    const Vertex* q = &quads.vertices[static_cast<size_t>(quads.paths[0].strokeOffset)];
    EXPECT_EQ(q[0].v, 0);
    EXPECT_EQ(q[2].v, 1) << "the end quad's inner edge";
}

TEST(VectorGeometry, MiterJoinsKeepSharpCornersOfASquare) {
    RecordingRenderer r;
    r->strokeWidth(10);
    r->rect(0, 0, 100, 100);
    r->stroke();
    const auto& draw = r.backend->draws[0];
    const FlatPath& path = draw.paths[0];
    EXPECT_TRUE(path.closed);
    EXPECT_EQ(path.bevelCount, 0);
    EXPECT_EQ(path.strokeCount, 4 * 2 + 2);
    const Box box = strokeBox(draw);
    EXPECT_NEAR(box.minX, -5.5f, 1e-3f);
    EXPECT_NEAR(box.maxY, 105.5f, 1e-3f);
}

TEST(VectorGeometry, AcuteCornerPastTheMiterLimitIsBevelled) {
    RecordingRenderer r;
    r->strokeWidth(10);
    r->moveTo(0, 0);
    r->lineTo(200, 10);
    r->lineTo(0, 20);
    r->stroke();
    const auto& draw = r.backend->draws[0];
    const PathPoint& tip = draw.points[static_cast<size_t>(draw.paths[0].first + 1)];
    EXPECT_TRUE(tip.flags & PointBevel);
    // A miter at that angle would reach far past the tip; the bevel stays within the width.
    EXPECT_LT(strokeBox(draw).maxX, 210.0f);

    RecordingRenderer wide;
    wide->strokeWidth(10);
    wide->miterLimit(100);
    wide->moveTo(0, 0);
    wide->lineTo(200, 10);
    wide->lineTo(0, 20);
    wide->stroke();
    EXPECT_GT(strokeBox(wide.backend->draws[0]).maxX, 250.0f) << "a high limit keeps the miter";
}

TEST(VectorGeometry, RoundAndBevelJoinsBevelEveryCorner) {
    for (LineJoin join : {LineJoin::Round, LineJoin::Bevel}) {
        RecordingRenderer r;
        r->strokeWidth(10);
        r->lineJoin(join);
        r->rect(0, 0, 100, 100);
        r->stroke();
        const FlatPath& path = r.backend->draws[0].paths[0];
        EXPECT_EQ(path.bevelCount, 4);
        if (join == LineJoin::Bevel) {
            // A pair ends each side and a pair starts the next: the strip's triangle between them
            // is the bevel, with no empty triangles besides.
            EXPECT_EQ(path.strokeCount, 4 * 4 + 2);
        }
    }
}

TEST(VectorGeometry, HairlineStrokeIsOnePixelWithScaledAlpha) {
    RecordingRenderer r;
    r->strokeWidth(0.5f);
    r->moveTo(0, 0);
    r->lineTo(10, 0);
    r->stroke();
    const auto& draw = r.backend->draws[0];
    EXPECT_FLOAT_EQ(draw.strokeWidth, 1.0f);
    EXPECT_FLOAT_EQ(draw.paint.inner.a, 0.25f);
}

TEST(VectorGeometry, StrokeWidthFollowsTheTransformScale) {
    RecordingRenderer r;
    r->scale(3, 3);
    r->strokeWidth(2);
    r->moveTo(0, 0);
    r->lineTo(10, 0);
    r->stroke();
    EXPECT_FLOAT_EQ(r.backend->draws[0].strokeWidth, 6.0f);
}

// Clearing takes opaque paint away from the canvas, whatever the fill, so a partly covered edge
// pixel keeps the rest of its alpha (copying transparent black cleared edge pixels whole).
TEST(VectorGeometry, ClearRectTakesAwayOpaquePaint) {
    RecordingRenderer r;
    r->fillColor({1, 0, 0, 0.5f});
    r->clearRect(0, 0, 10, 10);
    const auto& draw = r.backend->draws[0];
    EXPECT_EQ(draw.paint.inner.a, 1.0f);
    EXPECT_EQ(draw.composite,
              (CompositeState{BlendZero, BlendOneMinusSrcAlpha, BlendZero, BlendOneMinusSrcAlpha}));
}

}  // namespace
}  // namespace tavix
