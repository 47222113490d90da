// The GL back end drawing into an off-screen target on llvmpipe, with pixels read back. Canvas row
// y is framebuffer row y.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using test::colorNear;
using vectortest::kHeight;
using vectortest::kWidth;
using vectortest::Pixel;
using vectortest::QuadCommand;
using vectortest::VectorGLTest;

constexpr float kVectorGLBackendPi = 3.14159265358979323846f;

// Ten 10-wide rectangles at x 0, 20, ..., 180 share one fill colour, so the back end gathers them
// into a single call. The count is read before draw(). Each rectangle is sampled at its middle
// column (i * 20 + 5), and the gap after it at i * 20 + 15, which must stay empty.
TEST_F(VectorGLTest, RectanglesOfOnePaintMergeIntoOneCall) {
    fillColour(1, 0, 0, 1);
    for (int i = 0; i < 10; ++i) {
        renderer->fillRect(static_cast<float>(i * 20), 10, 10, 10);
    }
    EXPECT_EQ(backend().callCount(), 1u);
    draw();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(colorNear(pixel(i * 20 + 5, 15), {255, 0, 0, 255})) << "rectangle " << i;
        EXPECT_TRUE(colorNear(pixel(i * 20 + 15, 15), {0, 0, 0, 0})) << "gap " << i;
    }
}

// Rectangles keep two vertices a corner, paired from an even offset: fills of any vertex count
// between the rectangles of one call must not shift them, with either index width.
TEST_F(VectorGLTest, RectanglesBetweenFillsOfOneColourKeepTheirPlace) {
    // Each pass redraws the same scene from a cleared target, once with wide and once with narrow
    // indices, so the placement of rectangles is checked under both index widths.
    for (bool wide : {true, false}) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::clearColor(0, 0, 0, 0);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        // The index width is set before anything is queued, so every vertex of this pass is
        // gathered with it.
        backend().setWideIndices(wide);
        fillColour(0, 0, 1, 1);
        // Each rectangle is followed by a polygon of i + 3 corners. Across the six steps, the
        // fills between rectangles bring vertex counts both odd and even.
        for (int i = 0; i < 6; ++i) {
            const float x = 10 + static_cast<float>(i) * 30;
            renderer->fillRect(x, 10, 20, 20);
            // Polygons of 3 to 8 corners below.
            renderer->beginPath();
            for (int k = 0; k < i + 3; ++k) {
                // Corners are spaced evenly on a circle of radius 9 around (x + 10, 60), below the
                // rectangle's 20-pixel square.
                const float angle = 2 * kVectorGLBackendPi * static_cast<float>(k) / static_cast<float>(i + 3);
                renderer->lineTo(x + 10 + 9 * std::cos(angle), 60 + 9 * std::sin(angle));
            }
            renderer->fill();
        }
        // With wide indices the twelve shapes gather into two calls. With narrow ones the test
        // expects twelve, one per shape.
        EXPECT_EQ(backend().callCount(), wide ? 2u : 12u);
        draw();
        for (int i = 0; i < 6; ++i) {
            const int x = 10 + i * 30;
            // Three points near the top-left corner, the centre and the bottom-right corner of the
            // square from (x, 10) to (x + 20, 30). A shifted rectangle would miss at least one of
            // them.
            for (const auto& [px, py] : {std::pair{x + 1, 11}, std::pair{x + 10, 20}, std::pair{x + 18, 28}}) {
                EXPECT_TRUE(colorNear(pixel(px, py), {0, 0, 255, 255})) << i << " " << px << "," << py;
            }
            // Two pixels left of the square, and then y 32, between the square's bottom at 30 and
            // the polygon's top near 51. Both must stay empty.
            EXPECT_TRUE(colorNear(pixel(x - 2, 20), {0, 0, 0, 0})) << i;
            EXPECT_TRUE(colorNear(pixel(x + 10, 32), {0, 0, 0, 0})) << i;
            EXPECT_TRUE(colorNear(pixel(x + 10, 60), {0, 0, 255, 255})) << i;
        }
    }
}

// Adds an L-shaped closed path at x without filling it. A 60 x 20 bar runs from y 20 to 40, and a
// 20-wide stem runs down to y 80, leaving a 40 x 40 notch at x + 20..x + 60, y 40..80.
void lShape(VectorContext& r, float x) {
    r.beginPath();
    r.moveTo(x, 20);
    r.lineTo(x + 60, 20);
    r.lineTo(x + 60, 40);
    r.lineTo(x + 20, 40);
    r.lineTo(x + 20, 80);
    r.lineTo(x, 80);
    r.closePath();
}

// A plain rectangle and two concave L shapes of one opaque paint still gather into one call.
TEST_F(VectorGLTest, OpaqueFillsOfOnePaintMergeWhateverTheirShape) {
    fillColour(0, 0, 1, 1);
    renderer->beginPath();
    renderer->rect(0, 0, 10, 10);
    renderer->fill();
    lShape(*renderer, 20);
    renderer->fill();
    lShape(*renderer, 100);
    renderer->fill();
    EXPECT_EQ(backend().callCount(), 1u);
    draw();
    // (25, 70) lies in the stem of the L at 20 and (110, 30) in the bar of the L at 100. (60, 70)
    // lies in the first L's notch, which must stay empty.
    EXPECT_TRUE(colorNear(pixel(5, 5), {0, 0, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(25, 70), {0, 0, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(110, 30), {0, 0, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(60, 70), {0, 0, 0, 0}));
}

// Each step draws a 20 x 20 rectangle and a 4-wide horizontal stroke at y 50, both in the same
// opaque green. The five rectangles and five strokes are expected to gather in two calls.
TEST_F(VectorGLTest, InterleavedFillsAndStrokesOfOneOpaqueColourGatherInTwoCalls) {
    fillColour(0, 0.5f, 0, 1);
    renderer->strokeColor({0, 0.5f, 0, 1});
    renderer->strokeWidth(4);
    for (int i = 0; i < 5; ++i) {
        const float x = 10 + static_cast<float>(i) * 30;
        renderer->fillRect(x, 10, 20, 20);
        renderer->beginPath();
        renderer->moveTo(x, 50);
        renderer->lineTo(x + 20, 50);
        renderer->stroke();
    }
    // The count is taken before the colour changes, so it covers only the interleaved run.
    EXPECT_EQ(backend().callCount(), 2u);
    // Another colour ends the run.
    fillColour(1, 0, 0, 1);
    renderer->fillRect(0, 100, 10, 10);
    // The new colour adds exactly one call; the earlier two stay as they were.
    EXPECT_EQ(backend().callCount(), 3u);
    draw();
    for (int i = 0; i < 5; ++i) {
        // x 20 + i * 30 is the middle of the rectangle that starts at 10 + i * 30. A channel value
        // of 0.5 reads back as 128.
        EXPECT_TRUE(colorNear(pixel(20 + i * 30, 20), {0, 128, 0, 255})) << i;
        EXPECT_TRUE(colorNear(pixel(20 + i * 30, 50), {0, 128, 0, 255})) << i;
    }
    EXPECT_TRUE(colorNear(pixel(5, 105), {255, 0, 0, 255}));
}

// Two translucent L shapes ten pixels apart overlap, as do two translucent strokes that cross.
// Each of the four is expected as its own call, so every overlap is blended twice.
TEST_F(VectorGLTest, TranslucentFillsAndStrokesOverlappingEachOtherBlendTwice) {
    fillColour(1, 0, 0, 0.5f);
    lShape(*renderer, 20);
    renderer->fill();
    lShape(*renderer, 30);
    renderer->fill();
    renderer->strokeColor({0, 1, 0, 0.5f});
    renderer->strokeWidth(6);
    for (int i = 0; i < 2; ++i) {
        renderer->beginPath();
        renderer->moveTo(150, 20 + i * 40.0f);
        renderer->lineTo(190, 60 - i * 40.0f);
        renderer->stroke();
    }
    // Four calls: overlapping translucent shapes are not merged, even with one paint.
    EXPECT_EQ(backend().callCount(), 4u);
    draw();
    // At x 25 only the first L's bar covers the pixel, giving 0.5 of red, premultiplied, as 128.
    // At x 45 both bars do: 0.5 + 0.5 * (1 - 0.5) = 0.75, which reads 191.
    EXPECT_TRUE(colorNear(pixel(25, 30), {128, 0, 0, 128}, 3)) << "one layer";
    EXPECT_TRUE(colorNear(pixel(45, 30), {191, 0, 0, 191}, 3)) << "two layers";
    // The strokes from (150, 20) to (190, 60) and from (150, 60) to (190, 20) cross at (170, 40),
    // where green blends twice to 191.
    EXPECT_TRUE(colorNear(pixel(170, 40), {0, 191, 0, 191}, 3)) << "two strokes crossing";
}

// The share of pixel (px, py) inside the circle, from 16 x 16 samples.
float circleCoverage(int px, int py, float cx, float cy, float r) {
    // Samples sit at (sx + 0.5) / 16 inside the pixel, so 256 samples give coverage in steps of
    // 1/256. For example, a pixel whose samples all lie within r returns 1.
    int inside = 0;
    for (int sy = 0; sy < 16; ++sy) {
        for (int sx = 0; sx < 16; ++sx) {
            const float dx = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 16 - cx;
            const float dy = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 16 - cy;
            inside += dx * dx + dy * dy <= r * r;
        }
    }
    return static_cast<float>(inside) / 256;
}

// A whole circle under a similarity transform is drawn as a disc: one quad, every disc of one
// paint in one call, each pixel covered as much as the circle covers it. Under a shear it stays a
// path.
TEST_F(VectorGLTest, WholeCirclesDrawAsDiscsCoveringTheirPixels) {
    // Radii in canvas pixels. The arcs below take half of each, since the transform scales by 2.
    // They run from below a pixel to about twenty pixels.
    const float radii[] = {0.7f, 6, 11.3f, 21.6f};
    fillColour(0.2f, 0.4f, 1, 1);
    const int fillTriangles = renderer->fillTriangleCount();
    renderer->save();
    renderer->translate(10, 10);
    // The two rotations cancel, leaving translate(10, 10) then scale 2: a similarity, under which
    // a whole circle may be drawn as a disc.
    renderer->rotate(0.3f);
    renderer->rotate(-0.3f);
    renderer->scale(2, 2);
    for (int i = 0; i < 4; ++i) {
        renderer->beginPath();
        // Centre (22 * i, 15.3) maps to (10 + 44 * i, 40.6) on the canvas, the centres used in the
        // coverage check below.
        renderer->arc(static_cast<float>(i) * 22, 15.3f, radii[i] / 2, 0, kVectorGLBackendPi * 2, Winding::Clockwise);
        renderer->closePath();
        renderer->fill();
    }
    renderer->restore();
    // Four discs at two triangles each, so each disc is one quad.
    EXPECT_EQ(renderer->fillTriangleCount() - fillTriangles, 8);
    EXPECT_EQ(backend().callCount(), 1u);
    draw();
    int edgePixels = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float coverage = 0;
            for (int i = 0; i < 4; ++i) {
                // The four circles are far enough apart that summing their coverages gives each
                // pixel's expected coverage.
                coverage += circleCoverage(x, y, 10 + static_cast<float>(i) * 44, 40.6f, radii[i]);
            }
            // The fill colour (0.2, 0.4, 1) premultiplied by coverage gives the expected pixel.
            // For example, coverage 1 gives alpha 255 and the pixel (51, 102, 255, 255), with a
            // tolerance of 16 per channel.
            const int alpha = static_cast<int>(std::lround(coverage * 255));
            ASSERT_TRUE(colorNear(pixel(x, y), {alpha / 5, alpha * 2 / 5, alpha, alpha}, 16))
                << x << "," << y;
            // Partly covered pixels are counted, so that the test fails if the discs come out
            // aliased or missing and the coverage check passes only on whole pixels.
            edgePixels += alpha > 0 && alpha < 255;
        }
    }
    EXPECT_GT(edgePixels, 100);

    // Second part: the same paint under a shear that moves x by 0.8 * y, which is not a
    // similarity.
    GLState::clear(GL_COLOR_BUFFER_BIT);
    fillColour(0.2f, 0.4f, 1, 1);
    renderer->save();
    renderer->transform(1, 0, 0.8f, 1, 0, 0);
    renderer->beginPath();
    renderer->arc(40, 100, 20, 0, kVectorGLBackendPi * 2, Winding::Clockwise);
    renderer->fill();
    renderer->restore();
    draw();
    // (55, 110) and (62, 85) of the circle around (40, 100): one inside, one outside.
    EXPECT_TRUE(colorNear(pixel(55 + 88, 110), {51, 102, 255, 255})) << "sheared into an ellipse";
    EXPECT_TRUE(colorNear(pixel(62 + 68, 85), {0, 0, 0, 0}));
}

// fillRect under any transform is one quad, every rectangle of one paint in one call, each pixel
// covered about as much as the rectangle covers it (16 x 16 samples a pixel, hence the tolerance
// on axis-aligned edges); operations that would clear what the quad's rim touches fill a path.
TEST_F(VectorGLTest, FilledRectanglesDrawAsQuadsCoveringTheirPixels) {
    // Each case carries its transform, its rectangle and the tolerance for pixels it touches.
    // Rotated and sheared edges get 40, as their coverage is only sampled.
    const struct {
        Transform2D transform;
        float x, y, w, h;
        int tolerance;
        const char* name;
    } cases[] = {
        {Transform2D(), 10.3f, 20.6f, 30.25f, 15.5f, 12, "fractional edges"},
        {Transform2D(), 60.2f, 20, 0.4f, 30, 12, "thinner than a pixel"},
        {Transform2D(), 90, 60, -20.5f, -12.25f, 12, "negative size"},
        {Transform2D{0.88f, 0.48f, -0.48f, 0.88f, 130, 10}, 0, 0, 40, 25, 40, "rotated"},
        {Transform2D{-1.5f, 0, 0, 1, 110, 80}, 0, 0, 20, 30, 12, "mirrored and scaled"},
        {Transform2D{1, 0, 0.7f, 1, 130, 90}, 0, 0, 30, 20, 40, "sheared"},
    };
    fillColour(0.2f, 0.4f, 1, 1);
    const int fillTriangles = renderer->fillTriangleCount();
    for (const auto& c : cases) {
        renderer->save();
        renderer->resetTransform();
        const Transform2D& t = c.transform;
        renderer->transform(t.a, t.b, t.c, t.d, t.e, t.f);
        renderer->fillRect(c.x, c.y, c.w, c.h);
        renderer->restore();
    }
    // Six rectangles at two triangles each: every case, negative size and shear included, is one
    // quad.
    EXPECT_EQ(renderer->fillTriangleCount() - fillTriangles, 12);
    EXPECT_EQ(backend().callCount(), 1u);
    draw();
    // Maps each of the pixel's 16 x 16 sample points back through the inverse transform and counts
    // those inside the rectangle in its own coordinates.
    auto coverage = [&](int px, int py, const Transform2D& inverse, float x0, float y0, float x1, float y1) {
        int inside = 0;
        for (int sy = 0; sy < 16; ++sy) {
            for (int sx = 0; sx < 16; ++sx) {
                float lx, ly;
                inverse.apply(static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 16,
                              static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 16, lx, ly);
                inside += lx >= x0 && lx <= x1 && ly >= y0 && ly <= y1;
            }
        }
        return static_cast<float>(inside) / 256;
    };
    int edgePixels = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float covered = 0;
            // The tolerance starts at 3 for pixels that no rectangle touches and rises to the
            // largest tolerance among the cases touching the pixel.
            int tolerance = 3;
            for (const auto& c : cases) {
                // Min and max turn a negative width or height into ordinary bounds. For example, x
                // 90 with width -20.5 spans 69.5 to 90.
                const float part = coverage(x, y, c.transform.inverse(), std::min(c.x, c.x + c.w),
                                            std::min(c.y, c.y + c.h), std::max(c.x, c.x + c.w),
                                            std::max(c.y, c.y + c.h));
                if (part > 0) {
                    tolerance = std::max(tolerance, c.tolerance);
                }
                covered += part;
            }
            // Coverage from overlapping cases is capped at 1, since a pixel cannot be more than
            // fully covered.
            const int alpha = static_cast<int>(std::lround(std::min(1.0f, covered) * 255));
            ASSERT_TRUE(colorNear(pixel(x, y), {alpha / 5, alpha * 2 / 5, alpha, alpha}, tolerance))
                << x << "," << y;
            edgePixels += alpha > 0 && alpha < 255;
        }
    }
    // Many partly covered pixels must exist, so that the fractional edges are really compared.
    EXPECT_GT(edgePixels, 200);

    // Replacing what is there (written-back pixels) would wipe what the quad's rim touches: that one
    // is a path, clearing nothing beside.
    GLState::clear(GL_COLOR_BUFFER_BIT);
    fillColour(0, 1, 0, 1);
    // An opaque green background under the whole canvas shows whatever the next fill clears.
    renderer->fillRect(0, 0, kWidth, kHeight);
    renderer->globalCompositeOperation(CompositeState::kReplaceWhereDrawn);
    fillColour(1, 0, 0, 1);
    // The left edge at 51.2 lies inside pixel 51, so a quad's rim would reach into pixel 50 and,
    // under this operation, wipe it.
    renderer->fillRect(51.2f, 50, 20, 20);
    draw();
    EXPECT_TRUE(colorNear(pixel(60, 60), {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(50, 60), {0, 255, 0, 255})) << "beside the rectangle";
}

// The left edge at x 20.5 runs through the middle of pixel column 20; the other edges lie on whole
// pixels.
TEST_F(VectorGLTest, ConcaveFillCoversOnlyItsShape) {
    // An L shape: concave, filled through the stencil.
    fillColour(0, 0, 1, 1);
    renderer->moveTo(20.5f, 20);
    renderer->lineTo(120, 20);
    renderer->lineTo(120, 60);
    renderer->lineTo(60, 60);
    renderer->lineTo(60, 120);
    renderer->lineTo(20.5f, 120);
    renderer->closePath();
    renderer->fill();
    draw();
    EXPECT_TRUE(colorNear(pixel(40, 100), {0, 0, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(100, 40), {0, 0, 255, 255}));
    // (100, 100) is in the notch, between x 60..120 and y 60..120, which a fill by the convex hull
    // would cover.
    EXPECT_TRUE(colorNear(pixel(100, 100), {0, 0, 0, 0})) << "the notch stays empty";
    // The anti-aliased edge through the middle of column 20 half covers it.
    const Pixel edge = pixel(20, 40);
    // A half-covered pixel would read about 128. The bounds 60 to 200 accept anti-aliasing but
    // reject a pixel left empty or filled whole.
    EXPECT_GT(edge[3], 60);
    EXPECT_LT(edge[3], 200);
}

// A pentagram: each corner steps 4 * pi / 5 around the circle, so the edges cross and the middle
// pentagon winds twice.
TEST_F(VectorGLTest, SelfIntersectingStarFillsWithNonzeroWinding) {
    fillColour(0, 1, 0, 0.5f);
    const float cx = 100, cy = 75, r = 70;
    for (int i = 0; i < 5; ++i) {
        // a starts at -pi / 2, so the first corner is the top point at (100, 5).
        const float a = -kVectorGLBackendPi / 2 + static_cast<float>(i) * 4 * kVectorGLBackendPi / 5;
        if (i == 0) {
            renderer->moveTo(cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            renderer->lineTo(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    renderer->closePath();
    renderer->fill();
    draw();
    // The centre winds twice and is filled, once, like a point of the star.
    EXPECT_TRUE(colorNear(pixel(100, 75), {0, 128, 0, 128}, 3));
    EXPECT_TRUE(colorNear(pixel(100, 20), {0, 128, 0, 128}, 3));
}

// Opaque stars fan from their centre without the stencil; over an opaque canvas "source-atop"
// blends as "source-over" does but keeps the stencil, so both give the same pixels, but for the
// few at sharp points, where each way lays the fringes of the two edges over each other
// differently.
TEST_F(VectorGLTest, OpaqueStarsWithoutTheStencilMatchTheStencilledFill) {
    std::vector<std::array<float, 2>> points;
    // Draws one frame with the stars in the given operation and returns every pixel. It also
    // records the stars' corners for the comparison below.
    auto scene = [&](int operation) {
        points.clear();
        // Operation 0 lays an opaque grey background, so both scenes put the stars over an opaque
        // canvas.
        renderer->globalCompositeOperation(0);
        fillColour(0.2f, 0.2f, 0.2f, 1);
        renderer->fillRect(0, 0, kWidth, kHeight);
        renderer->globalCompositeOperation(operation);
        fillColour(1, 0.6f, 0, 1);
        for (int star = 0; star < 3; ++star) {
            // Radii 30, 20.3 and 10.6 at fractional centres 40, 102.3 and 164.6, so the stars have
            // both small and large sizes and unaligned edges.
            const float cx = 40 + static_cast<float>(star) * 62.3f, cy = 60.4f, r = 30 - star * 9.7f;
            // The middle star has ten corners alternating between r and 0.45 r, a simple concave
            // outline. The other two are pentagrams that cross themselves.
            const int corners = star == 1 ? 10 : 5;
            renderer->beginPath();
            for (int i = 0; i < corners; ++i) {
                const float a = corners == 5 ? -kVectorGLBackendPi / 2 + static_cast<float>(i) * 4 * kVectorGLBackendPi / 5
                                             : static_cast<float>(i) * 2 * kVectorGLBackendPi / 10;
                const float reach = corners == 10 && i % 2 ? r * 0.45f : r;
                points.push_back({cx + reach * std::cos(a), cy + reach * std::sin(a)});
                if (i == 0) {
                    renderer->moveTo(points.back()[0], points.back()[1]);
                } else {
                    renderer->lineTo(points.back()[0], points.back()[1]);
                }
            }
            renderer->closePath();
            renderer->fill();
        }
        draw();
        return readAll();
    };
    // Operation 3 is the one the comment above calls source-atop, which keeps the stencil.
    const std::vector<uint8_t> direct = scene(0);
    const std::vector<uint8_t> stencilled = scene(3);
    int worst = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Pixels whose centre lies within 2.5 of any star corner are left out, as the test's
            // comment allows.
            const bool nearPoint = std::any_of(points.begin(), points.end(), [&](const auto& p) {
                return std::hypot(static_cast<float>(x) + 0.5f - p[0], static_cast<float>(y) + 0.5f - p[1]) < 2.5f;
            });
            for (size_t c = 0; c < 4 && !nearPoint; ++c) {
                // readAll's buffer is taken as rows of RGBA bytes. For example, x 2, y 1 and
                // channel 3 give (1 * kWidth + 2) * 4 + 3.
                const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4 + c;
                worst = std::max(worst, std::abs(direct[at] - stencilled[at]));
            }
        }
    }
    EXPECT_LE(worst, 2);
    // Colour (1, 0.6, 0) reads (255, 153, 0); the pentagram's twice-wound centre at (40, 60) must
    // be filled as well.
    EXPECT_TRUE(colorNear(pixel(40, 60), {255, 153, 0, 255})) << "the pentagram's centre winds twice";
    EXPECT_TRUE(colorNear(pixel(102, 60), {255, 153, 0, 255}));
}

// A butt end covers the pixel it falls in as far as it reaches into it, a square end half the
// width further; both ends of one- and two-segment lines, opaque and translucent (through the
// stencil).
TEST_F(VectorGLTest, StrokeEndsCoverTheirLastPixelsInPart) {
    // Four frames: each cap, opaque and at half alpha. The coverage read back is divided by alpha,
    // so the same numbers hold for both.
    for (const float alpha : {1.0f, 0.5f}) {
        for (const LineCap cap : {LineCap::Butt, LineCap::Square}) {
            // Every frame starts with the default styles.
            renderer->strokeColor({1, 1, 1, alpha});
            renderer->strokeWidth(6);
            renderer->lineCap(cap);
            // A square cap reaches half the width of 6, so 3 pixels past each end; a butt cap
            // reaches nowhere.
            const float reach = cap == LineCap::Square ? 3 : 0;
            // Butt and square lines sit on different rows, though each frame is cleared at the end
            // of its pass anyway.
            const float y = cap == LineCap::Square ? 60 : 20;
            // One segment, from x 20.3 to 80.7; two, from x 100.3 round a corner down to y + 50.6.
            renderer->beginPath();
            renderer->moveTo(20.3f, y);
            renderer->lineTo(80.7f, y);
            renderer->moveTo(100.3f, y);
            renderer->lineTo(160, y);
            renderer->lineTo(160, y + 50.6f);
            renderer->stroke();
            draw();
            const int row = static_cast<int>(y);
            // Coverage is the pixel's alpha over 255, divided by the stroke alpha.
            auto coverage = [&](int x, int yy) { return static_cast<float>(pixel(x, yy)[3]) / 255 / alpha; };
            const std::string name = cap == LineCap::Square ? "square" : "butt";
            // Butt: the start at 20.3 covers pixel 20 from 20.3 to 21, so 0.7. Square: the start
            // moves 3 left to 17.3, and pixel 17 again gets 0.7.
            EXPECT_NEAR(coverage(static_cast<int>(20 - reach), row), 0.7f, 0.03f) << name << " start " << alpha;
            // The end at 80.7 covers pixel 80 from 80 to 80.7, which is 0.7; a square cap's end at
            // 83.7 does the same for pixel 83.
            EXPECT_NEAR(coverage(static_cast<int>(80 + reach), row), 0.7f, 0.03f) << name << " end " << alpha;
            EXPECT_NEAR(coverage(50, row), 1, 0.01f) << name << " middle " << alpha;
            EXPECT_NEAR(coverage(static_cast<int>(100 - reach), row), 0.7f, 0.03f) << name << " start " << alpha;
            // The second subpath ends at y + 50.6, so row y + 50 is 0.6 covered; a square cap
            // moves that to row y + 53.
            EXPECT_NEAR(coverage(160, static_cast<int>(y + 50 + reach)), 0.6f, 0.03f) << name << " end " << alpha;
            // The corner at (160, y) and the row just before the end must be covered whole,
            // showing that only the ends are partial.
            EXPECT_NEAR(coverage(160, row), 1, 0.01f) << name << " corner " << alpha;
            EXPECT_NEAR(coverage(160, static_cast<int>(y + 49)), 1, 0.01f) << name << " before the end " << alpha;
            // The pixel before the start must be exactly empty: no fringe reaches beyond the end.
            EXPECT_EQ(coverage(static_cast<int>(19 - reach), row), 0) << name << " before the start " << alpha;
            // Clears the target so the next cap and alpha start empty.
            GLState::clear(GL_COLOR_BUFFER_BIT);
        }
    }
}

// A 10-wide translucent stroke crossing itself at (100, 75) must put the same alpha there as on a
// single stretch, so each pixel is blended once.
TEST_F(VectorGLTest, TranslucentStrokeIsNotDarkerWhereItCrossesItself) {
    renderer->strokeColor({1, 0, 0, 0.5f});
    renderer->strokeWidth(10);
    renderer->moveTo(20, 20);
    renderer->lineTo(180, 130);
    renderer->lineTo(180, 20);
    renderer->lineTo(20, 130);
    renderer->stroke();
    draw();
    const Pixel crossing = pixel(100, 75);
    const Pixel single = pixel(180, 75);
    // 0.5 red premultiplied reads 128. A double blend would give about 191.
    EXPECT_TRUE(colorNear(crossing, {128, 0, 0, 128}, 3));
    EXPECT_TRUE(colorNear(single, {128, 0, 0, 128}, 3));
}

TEST_F(VectorGLTest, ClipShowsDrawingOnlyInsideItsShapeUntilRestored) {
    renderer->save();
    renderer->beginPath();
    // A circle of radius 40 around (100, 75) spans y 35 to 115, so (100, 40) is inside near its
    // top.
    renderer->arc(100, 75, 40, 0, kVectorGLBackendPi * 2, Winding::Clockwise);
    renderer->clip();
    fillColour(1, 1, 0, 1);
    // Fills the whole canvas; only the part inside the clip may appear.
    renderer->fillRect(0, 0, kWidth, kHeight);
    renderer->restore();
    fillColour(0, 0, 1, 1);
    // After restore() the clip is gone, so the band at y 140, outside the circle, must show.
    renderer->fillRect(0, 140, kWidth, 10);
    draw();
    EXPECT_TRUE(colorNear(pixel(100, 75), {255, 255, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(100, 40), {255, 255, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(10, 10), {0, 0, 0, 0})) << "outside the circle";
    EXPECT_TRUE(colorNear(pixel(100, 145), {0, 0, 255, 255})) << "after restore nothing is clipped";
}

// Inside a clip, an operation composites with what the canvas holds there (not with an empty
// layer); outside the clip the canvas keeps its pixels.
TEST_F(VectorGLTest, CompositeInsideAClipActsOnTheCanvasBeneath) {
    // Operation indices as the test passes them to globalCompositeOperation.
    enum { SourceIn = 1, DestinationOut = 6, Copy = 9, Xor = 10 };
    const struct {
        int operation;
        std::array<int, 4> inside;
        const char* name;
    } cases[] = {
        {DestinationOut, {0, 0, 128, 128}, "destination-out"},
        {Copy, {128, 0, 0, 128}, "copy"},
        {SourceIn, {128, 0, 0, 128}, "source-in"},
        {Xor, {0, 0, 128, 128}, "xor"},
    };
    for (const auto& c : cases) {
        // Each case redraws the opaque blue background with operation 0, so it starts from the
        // same canvas.
        renderer->globalCompositeOperation(0);
        fillColour(0, 0, 1, 1);
        renderer->fillRect(0, 0, kWidth, kHeight);
        renderer->save();
        renderer->beginPath();
        renderer->rect(50, 40, 100, 60);
        renderer->clip();
        renderer->globalCompositeOperation(c.operation);
        fillColour(1, 0, 0, 0.5f);
        // The fill covers the whole canvas, so copy and source-in would clear everything outside
        // the clip if the clip did not hold them.
        renderer->fillRect(0, 0, kWidth, kHeight);
        renderer->restore();
        draw();
        EXPECT_TRUE(colorNear(pixel(100, 70), c.inside, 2)) << c.name << " inside the clip";
        // Outside the 100 x 60 clip the blue must survive every operation.
        EXPECT_TRUE(colorNear(pixel(20, 20), {0, 0, 255, 255})) << c.name << " outside the clip";
    }
}

// A clip that nothing is drawn in leaves the drawing after it on the canvas.
TEST_F(VectorGLTest, DrawingAfterAnEmptyClipReachesTheCanvas) {
    // A clip is set and restored with nothing drawn inside it.
    renderer->save();
    renderer->beginPath();
    renderer->rect(10, 10, 20, 20);
    renderer->clip();
    renderer->restore();
    fillColour(0, 1, 0, 1);
    renderer->fillRect(0, 0, kWidth, kHeight);
    draw();
    // (100, 100) lies outside the earlier clip rectangle, so it shows that the clip did not carry
    // past restore().
    EXPECT_TRUE(colorNear(pixel(100, 100), {0, 255, 0, 255}));
}

// A frame drawn in parts (what it gathered so far, then the rest) gives the pixels of the frame
// drawn at once: translucent overlaps keep their order, the state and the open path carry on. A
// frame with a clip is not drawn early.
TEST_F(VectorGLTest, FrameDrawnInPartsMatchesTheFrameDrawnAtOnce) {
    // Draws the same frame either all at once or flushed several times along the way, and returns
    // every pixel so the two can be compared byte for byte.
    auto scene = [&](bool inParts) -> std::vector<uint8_t> {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        renderer->translate(3, 2);
        for (int i = 0; i < 12; ++i) {
            const float x = 10 + static_cast<float>(i) * 14;
            // Colours vary with i % 3 and i % 4 at alpha 0.6, and the 30-wide rectangles step by
            // 14, so they overlap translucently. An early draw that reordered them would change
            // the pixels.
            fillColour(static_cast<float>(i % 3) / 2, 0.5f, 1 - static_cast<float>(i % 4) / 3, 0.6f);
            renderer->fillRect(x, 20, 30, 30);
            renderer->beginPath();
            renderer->arc(x + 10, 70, 12, 0, kVectorGLBackendPi * 2, Winding::Clockwise);
            renderer->fill();
            renderer->strokeColor({0, 0, 0, 0.5f});
            renderer->strokeWidth(3);
            renderer->beginPath();
            renderer->moveTo(x, 90);
            renderer->lineTo(x + 20, 110);
            // The frame is flushed at i 1, 5 and 9, while the stroke's path is half built.
            if (inParts && i % 4 == 1) {
                EXPECT_TRUE(backend().canDrawEarly());
                // Something must be queued before the flush and nothing after it, so drawSoFar
                // really draws.
                EXPECT_GT(backend().pendingVertices(), 0u);
                renderer->drawSoFar(false);
                EXPECT_EQ(backend().pendingVertices(), 0u);
            }
            renderer->lineTo(x + 25, 95);  // the path goes on after the early draw
            renderer->stroke();
        }
        // A translucent gradient over the whole width ends the frame with a paint that needs its
        // own data.
        const VectorPaint fade =
            renderer->linearGradient({{0, {1, 0, 0, 0.2f}}, {1, {0, 0, 1, 0.9f}}}, 0, 0, kWidth, 0);
        renderer->fillPaint(fade);
        renderer->fillRect(0, 120, kWidth, 20);
        draw();
        return readAll();
    };
    const std::vector<uint8_t> atOnce = scene(false);
    const std::vector<uint8_t> inParts = scene(true);
    // The pixels must match exactly, not within a tolerance.
    EXPECT_TRUE(atOnce == inParts);

    // A frame with an active clip cannot be drawn early.
    renderer->save();
    renderer->beginPath();
    renderer->rect(10, 10, 50, 50);
    renderer->clip();
    EXPECT_FALSE(backend().canDrawEarly());
    renderer->restore();
    draw();
    // After the frame is drawn with the clip restored, early drawing is possible again.
    EXPECT_TRUE(backend().canDrawEarly());
}

// Three nested clips (two rectangles and a star drawn in one stroke, whose centre winds twice)
// show only where all of them meet; as each ends, the ones around it still hold.
TEST_F(VectorGLTest, NestedClipsIntersect) {
    auto clipRect = [&](float x, float y, float w, float h) {
        renderer->beginPath();
        renderer->rect(x, y, w, h);
        renderer->clip();
    };
    auto band = [&](float r, float g, float b, float y, float h) {
        fillColour(r, g, b, 1);
        renderer->fillRect(0, y, kWidth, h);
    };
    renderer->save();
    // A spans x 20..140 and y 20..120; B spans x 60..200 and y 0..80. Red covers their meeting, x
    // 60..140, y 20..80.
    clipRect(20, 20, 120, 100);  // A
    renderer->save();
    clipRect(60, 0, 140, 80);  // B
    band(1, 0, 0, 0, kHeight);
    renderer->save();
    renderer->beginPath();
    for (int i = 0; i < 5; ++i) {
        // Corners step 4 * pi / 5 from the top point (130, 10), radius 40 around (130, 50), drawn
        // as one crossing outline whose centre winds twice.
        const float angle = static_cast<float>(i) * 4 * kVectorGLBackendPi / 5;
        const float x = 130 + 40 * std::sin(angle);
        const float y = 50 - 40 * std::cos(angle);
        i == 0 ? renderer->moveTo(x, y) : renderer->lineTo(x, y);
    }
    renderer->closePath();
    renderer->clip();
    // Blue shows only inside A, B and the star together.
    band(0, 0, 1, 0, kHeight);
    renderer->restore();
    // With the star's clip ended, the green band at y 70..80 shows inside A and B.
    band(0, 1, 0, 70, 10);
    renderer->restore();
    // With only A left, the yellow band at y 100..150 shows inside A, ending at A's bottom at 120.
    band(1, 1, 0, 100, 50);
    renderer->restore();
    draw();
    const struct {
        int x, y;
        std::array<int, 4> colour;
        const char* where;
    } cases[] = {
        {130, 50, {0, 0, 255, 255}, "star centre inside A and B"},
        {153, 42, {0, 0, 0, 0}, "star arm outside A"},
        {100, 60, {255, 0, 0, 255}, "A and B outside the star"},
        {40, 60, {0, 0, 0, 0}, "A only"},
        {170, 20, {0, 0, 0, 0}, "B only"},
        {100, 75, {0, 255, 0, 255}, "after the star: A and B"},
        {30, 75, {0, 0, 0, 0}, "after the star: A only"},
        {160, 75, {0, 0, 0, 0}, "after the star: B only"},
        {100, 110, {255, 255, 0, 255}, "after B: inside A"},
        {160, 110, {0, 0, 0, 0}, "after B: outside A"},
        {100, 140, {0, 0, 0, 0}, "after B: below A"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(colorNear(pixel(c.x, c.y), c.colour)) << c.where;
    }
}

// A clip edge through the middle of pixels keeps half of what is drawn there, as a fill's edge
// covers them; a clip along pixel lines keeps pixels wholly in or out; nested clips multiply
// (the corner of two half-pixel edges keeps a quarter). Upright and flipped frames alike.
TEST_F(VectorGLTest, ClipEdgesInsidePixelsCoverThemInPart) {
    // Runs the clip checks on an upright and then a flipped frame, read back row for row.
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "upright");
        renderer->save();
        renderer->beginPath();
        renderer->rect(10, 20, 100, 100);
        renderer->clip();
        renderer->beginPath();
        renderer->rect(40.5f, 0, 100, 60);
        // The two clips meet over x 40.5..110 and y 20..60. The left edge lies mid-pixel and the
        // others on pixel lines.
        renderer->clip();
        fillColour(1, 1, 1, 1);
        renderer->fillRect(0, 0, kWidth, kHeight);
        renderer->restore();
        // The frame is ended by hand so that it can be flipped, and then a new frame is begun for
        // the next pass.
        renderer->endFrame(flip);
        renderer->beginFrame(kWidth, kHeight, 1);
        const struct {
            int x, y, alpha;
            const char* where;
        } cases[] = {
            {60, 40, 255, "inside both"},
            {40, 40, 128, "on the half-pixel edge"},
            {39, 40, 0, "left of it"},
            {109, 40, 255, "inside the whole-pixel edge"},
            {110, 40, 0, "right of it"},
            {60, 20, 255, "on the whole-pixel top"},
            {60, 19, 0, "above it"},
        };
        for (const auto& c : cases) {
            // In a flipped frame, canvas row y is read from row kHeight - 1 - y.
            const int row = flip ? kHeight - 1 - c.y : c.y;
            EXPECT_TRUE(colorNear(pixel(c.x, row), {c.alpha, c.alpha, c.alpha, c.alpha}, 2)) << c.where;
        }
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Clears the target for the next pass.
        GLState::clear(GL_COLOR_BUFFER_BIT);
    }
    // A band across and one down, both with half-pixel edges: where they cross, a quarter.
    renderer->beginPath();
    // A vertical band x 40.5..90.5 and a horizontal band y 30.5..80.5, each with two half-pixel
    // edges.
    renderer->rect(40.5f, -10, 50, 200);
    renderer->clip();
    renderer->beginPath();
    renderer->rect(-10, 30.5f, 300, 50);
    renderer->clip();
    fillColour(1, 1, 1, 1);
    renderer->fillRect(0, 0, kWidth, kHeight);
    draw();
    // (40, 30) and (90, 80) are corners where two half-pixel edges meet, so 0.5 * 0.5 = 0.25 of
    // white, 64.
    EXPECT_TRUE(colorNear(pixel(40, 30), {64, 64, 64, 64}, 3));
    EXPECT_TRUE(colorNear(pixel(90, 80), {64, 64, 64, 64}, 3));
    // (40, 45) lies on one half-pixel edge only, so half (128). (50, 20) lies above the horizontal
    // band, so it is empty.
    EXPECT_TRUE(colorNear(pixel(40, 45), {128, 128, 128, 128}, 2));
    EXPECT_TRUE(colorNear(pixel(50, 50), {255, 255, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(50, 20), {0, 0, 0, 0}));
}

TEST_F(VectorGLTest, LinearGradientRunsAlongItsLine) {
    const VectorPaint paint =
        renderer->linearGradient({{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}, 0, 0, 0, kHeight);
    renderer->fillPaint(paint);
    renderer->fillRect(0, 0, kWidth, kHeight);
    draw();
    EXPECT_TRUE(colorNear(pixel(50, 0), {255, 0, 0, 255}, 4));
    // Row 75 is expected to be about halfway, so red and blue each reach about half.
    EXPECT_TRUE(colorNear(pixel(150, 75), {127, 0, 128, 255}, 4));
    EXPECT_TRUE(colorNear(pixel(10, kHeight - 1), {0, 0, 255, 255}, 4));
}

TEST_F(VectorGLTest, RadialGradientHasTheFirstStopAtTheCentreAndTheLastBeyondItsRadius) {
    const VectorPaint paint =
        renderer->radialGradient({{0, {1, 1, 1, 1}}, {1, {0, 0, 0, 1}}}, 100, 75, 0, 100, 75, 50);
    renderer->fillPaint(paint);
    renderer->fillRect(0, 0, kWidth, kHeight);
    draw();
    EXPECT_TRUE(colorNear(pixel(100, 75), {255, 255, 255, 255}, 8));
    // 25 from the centre is half of the radius 50, so grey 128.
    EXPECT_TRUE(colorNear(pixel(125, 75), {128, 128, 128, 255}, 8));
    // 60 from the centre is beyond the radius, so the last stop, black, holds.
    EXPECT_TRUE(colorNear(pixel(160, 75), {0, 0, 0, 255}, 2));
    EXPECT_TRUE(colorNear(pixel(5, 5), {0, 0, 0, 255}, 2));
}

TEST_F(VectorGLTest, SecondGradientInAFrameLeavesTheFirstFillIntact) {
    // Each gradient has one colour at both stops, so any pixel of the first rectangle that came
    // out green would show the second gradient's data replacing the first's.
    renderer->fillPaint(renderer->linearGradient({{0, {1, 0, 0, 1}}, {1, {1, 0, 0, 1}}}, 0, 0, 100, 0));
    renderer->fillRect(0, 0, 100, 50);
    renderer->fillPaint(renderer->linearGradient({{0, {0, 1, 0, 1}}, {1, {0, 1, 0, 1}}}, 0, 0, 100, 0));
    renderer->fillRect(100, 0, 100, 50);
    draw();
    EXPECT_TRUE(colorNear(pixel(50, 25), {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(150, 25), {0, 255, 0, 255}));
}

TEST_F(VectorGLTest, CompositeOperationsBlendAsNamed) {
    struct Row {
        const char* name;
        int index;
        std::array<int, 4> expected;  // red square drawn with the operation over opaque blue
    };
    // Expected results for opaque red over opaque blue. Destination-over keeps blue, and
    // destination-out and xor clear it. Lighter adds the two colours to magenta, and copy gives
    // red.
    const Row rows[] = {
        {"source-over", 0, {255, 0, 0, 255}}, {"destination-over", 4, {0, 0, 255, 255}},
        {"destination-out", 6, {0, 0, 0, 0}}, {"lighter", 8, {255, 0, 255, 255}},
        {"copy", 9, {255, 0, 0, 255}},        {"xor", 10, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Each row starts from an opaque blue canvas.
        GLState::clearColor(0, 0, 1, 1);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        renderer->globalCompositeOperation(row.index);
        fillColour(1, 0, 0, 1);
        renderer->fillRect(50, 50, 50, 50);
        draw();
        EXPECT_TRUE(colorNear(pixel(75, 75), row.expected)) << row.name;
    }
}

// More vertices in one frame than 16-bit indices reach: 3,000 small circles of about 40
// vertices each (fan and fringe), every one drawn. A start point before the arc keeps them paths.
void drawManyCircles(VectorContext& renderer) {
    // 60 columns 3.2 apart and 50 rows 2.8 apart. At about 40 vertices each, the 3,000 circles
    // give some 120,000 vertices.
    for (int i = 0; i < 3000; ++i) {
        renderer.beginPath();
        const float x = 5 + static_cast<float>(i % 60) * 3.2f;
        const float y = 5 + static_cast<float>(i / 60) * 2.8f;
        // The moveTo to the arc's start point comes before the arc, so the circle is not a
        // whole-circle disc and is filled as a path.
        renderer.moveTo(x + 1.2f, y);
        renderer.arc(x, y, 1.2f, 0, kVectorGLBackendPi * 2, Winding::Clockwise);
        // The fill colour is set on each path; every circle is opaque green.
        renderer.fillColor({0, 1, 0, 1});
        renderer.fill();
    }
}

TEST_F(VectorGLTest, MoreThanSixtyFiveThousandVerticesDrawWithEitherIndexWidth) {
    for (bool wide : {true, false}) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::clearColor(0, 0, 0, 0);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        backend().setWideIndices(wide);
        drawManyCircles(*renderer);
        draw();
        // The last circle, past vertex 65,535, is there.
        const float x = 5 + static_cast<float>(2999 % 60) * 3.2f;
        const float y = 5 + static_cast<float>(2999 / 60) * 2.8f;
        EXPECT_GT(pixel(static_cast<int>(x), static_cast<int>(y))[1], 200) << (wide ? "32-bit" : "16-bit");
        // The first circle at (5, 5) must be there too, so no early part is lost when the indices
        // wrap.
        EXPECT_GT(pixel(5, 5)[1], 200) << (wide ? "32-bit" : "16-bit");
    }
}

TEST_F(VectorGLTest, NonPowerOfTwoRepeatTextureIsMadeClamped) {
    // Stdout is captured because the back end reports there that it changed the texture's
    // wrapping.
    testing::internal::CaptureStdout();
    const int image = backend().createTexture(TextureRGBA, 30, 20, TextureRepeatX, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // The texture is still made, with an id other than 0, though its repeat is refused.
    EXPECT_NE(image, 0);
    EXPECT_NE(out.find("Repeat X/Y is not supported for non power-of-two textures (30 x 20)"),
              std::string::npos);
    GLState::bindTexture(GL_TEXTURE_2D, backend().textureName(image));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // Horizontal wrapping has been turned to clamp-to-edge.
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(VectorGLTest, QueuedImageDrawsBetweenFillsInOrder) {
    // A 2 x 2 texture whose four texels are all opaque red, so any sampling gives red.
    const uint8_t texels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const int image =
        backend().createTexture(TextureRGBA, 2, 2, TextureNearest | TexturePremultiplied, texels);
    fillColour(0, 0, 1, 1);
    renderer->fillRect(0, 0, 100, 100);
    // The image is queued between the blue fill and the green one and must be drawn in that place.
    renderer->image(std::make_unique<QuadCommand>(backend().textureName(image), 25, 25, 50, 50));
    fillColour(0, 1, 0, 1);
    renderer->fillRect(40, 40, 10, 10);
    draw();
    EXPECT_TRUE(colorNear(pixel(10, 10), {0, 0, 255, 255}));
    // (30, 30) lies inside the image and outside the green square, so it reads red.
    EXPECT_TRUE(colorNear(pixel(30, 30), {255, 0, 0, 255}));
    // The green square at (40..50, 40..50) lies over the image, so green there shows that the fill
    // after the image was drawn after it.
    EXPECT_TRUE(colorNear(pixel(45, 45), {0, 255, 0, 255}));
}

}  // namespace
}  // namespace tavix
