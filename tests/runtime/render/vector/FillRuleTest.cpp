// Fills and clips under each fill rule, drawn by GL and on the CPU (llvmpipe, pixels read back):
// nonzero counts which way each sub-path winds, even-odd alternates, as browsers fill.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using test::colorNear;
using vectortest::kHeight;
using vectortest::kWidth;
using vectortest::VectorGLTest;

constexpr float kHalfTurn = 3.14159265358979323846f;
constexpr std::array<int, 4> kFilledRed{255, 0, 0, 255};
constexpr std::array<int, 4> kUnfilled{0, 0, 0, 0};

// A polygon of `points` corners round (x, y), every `step`-th one in turn (2 makes a pentagram
// of five), the other way round when `backwards`.
void polygon(VectorContext& r, float x, float y, float radius, int points, int step, bool backwards) {
    for (int i = 0; i < points; ++i) {
        const float turn = static_cast<float>(i * step) * 2 * kHalfTurn / static_cast<float>(points);
        const float a = -kHalfTurn / 2 + (backwards ? -turn : turn);
        const float px = x + radius * std::cos(a), py = y + radius * std::sin(a);
        i == 0 ? r.moveTo(px, py) : r.lineTo(px, py);
    }
    r.closePath();
}

void ring(VectorContext& r, bool innerBackwards) {
    r.arc(60, 60, 40, 0, 2 * kHalfTurn, Winding::Clockwise);
    r.closePath();
    r.moveTo(80, 60);
    r.arc(60, 60, 20, 0, 2 * kHalfTurn, innerBackwards ? Winding::CounterClockwise : Winding::Clockwise);
    r.closePath();
}

struct Figure {
    const char* name;
    std::function<void(VectorContext&)> path;
    // Points and whether each is filled, under nonzero and under even-odd.
    std::vector<std::array<int, 2>> points;
    std::string nonzero, evenOdd;
};

// Points lie a few pixels from every edge. (60, 60) is each ring's centre, (60, 30) inside the
// ring itself; the stars have their centre at (60, 60) and a point at (60, 25).
const Figure kFigures[] = {
    {"ring of opposite arcs", [](VectorContext& r) { ring(r, true); }, {{60, 60}, {60, 30}, {5, 5}}, "010", "010"},
    {"ring of arcs one way", [](VectorContext& r) { ring(r, false); }, {{60, 60}, {60, 30}, {5, 5}}, "110", "010"},
    {"pentagram",
     [](VectorContext& r) { polygon(r, 60, 60, 45, 5, 2, false); },
     {{60, 60}, {60, 25}, {5, 5}},
     "110",
     "010"},
    {"diamond in a square wound back",
     [](VectorContext& r) {
         r.rect(20, 20, 100, 100);
         polygon(r, 70, 70, 30, 4, 1, true);
     },
     {{70, 70}, {25, 25}, {125, 125}},
     "010",
     "010"},
    {"diamond in a square wound on",
     [](VectorContext& r) {
         r.rect(20, 20, 100, 100);
         polygon(r, 70, 70, 30, 4, 1, false);
     },
     {{70, 70}, {25, 25}, {125, 125}},
     "110",
     "010"},
    // A figure eight: its lobes wind opposite ways, each once, so both rules fill both.
    {"figure eight",
     [](VectorContext& r) {
         r.moveTo(20, 20);
         r.lineTo(100, 100);
         r.lineTo(100, 20);
         r.lineTo(20, 100);
         r.closePath();
     },
     {{30, 60}, {90, 60}, {60, 30}, {60, 90}},
     "1100",
     "1100"},
    // Three squares stacked corner to corner, the middle one wound back: where it overlaps the
    // others the counts cancel.
    {"overlapping squares, one wound back",
     [](VectorContext& r) {
         r.rect(20, 20, 60, 60);
         r.moveTo(50, 50);
         r.lineTo(50, 110);
         r.lineTo(110, 110);
         r.lineTo(110, 50);
         r.closePath();
         r.rect(80, 80, 60, 60);
     },
     {{30, 30}, {65, 65}, {95, 95}, {130, 130}, {100, 60}},
     "10011",
     "10011"},
};

class FillRuleTest : public VectorGLTest {
protected:
    // The figure filled in opaque red on a clear target, drawn.
    void fillFigure(const Figure& figure, FillRule rule) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        fillColour(1, 0, 0, 1);
        renderer->beginPath();
        figure.path(*renderer);
        renderer->fill(rule);
        draw();
    }
};

// Each figure under each rule, by GL (through the stencil) and on the CPU.
TEST_F(FillRuleTest, FiguresFillAsTheRuleCountsThem) {
    for (bool software : {false, true}) {
        backend().setSoftwareRaster(software);
        for (const Figure& figure : kFigures) {
            for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
                SCOPED_TRACE(std::string(figure.name) + (rule == FillRule::EvenOdd ? " even-odd" : " nonzero") +
                             (software ? " on the CPU" : " by GL"));
                fillFigure(figure, rule);
                const std::string& expected = rule == FillRule::EvenOdd ? figure.evenOdd : figure.nonzero;
                for (size_t i = 0; i < figure.points.size(); ++i) {
                    const auto [x, y] = figure.points[i];
                    EXPECT_TRUE(colorNear(pixel(x, y), expected[i] == '1' ? kFilledRed : kUnfilled))
                        << "at " << x << ", " << y;
                }
            }
        }
    }
}

// Where a fill crosses itself (a star's hole, a figure eight's lobes, sub-paths over one another),
// the anti-aliased edges drawn by GL lie where the CPU's exact coverage puts them. The fringe once
// went to the side the sub-path's way round gave, which is the filled side for part of such an
// edge only: whole runs of edge pixels were a pixel off. Only a few pixels may differ, where edges
// cross or meet at a point and at sharp tips.
TEST_F(FillRuleTest, CrossingEdgesLieWhereTheExactCoverageDoes) {
    auto picture = [&](const Figure& figure, FillRule rule, bool software) {
        backend().setSoftwareRaster(software);
        fillFigure(figure, rule);
        return readAll();
    };
    for (const Figure& figure : kFigures) {
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            SCOPED_TRACE(std::string(figure.name) + (rule == FillRule::EvenOdd ? " even-odd" : " nonzero"));
            const std::vector<uint8_t> drawn = picture(figure, rule, false);
            const std::vector<uint8_t> exact = picture(figure, rule, true);
            int apart = 0;
            for (size_t alpha = 3; alpha < drawn.size(); alpha += 4) {
                apart += std::abs(drawn[alpha] - exact[alpha]) > 40 ? 1 : 0;
            }
            EXPECT_LE(apart, 4) << "pixels whose coverage differs by more than 40 of 255";
        }
    }
}

// Fills of one opaque colour gather into one stencil count; a fill whose sub-paths wind both ways
// (or filled even-odd) must not, or another fill's count would cancel its own.
TEST_F(FillRuleTest, FillsThatWindBothWaysKeepTheirOwnCount) {
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        SCOPED_TRACE(rule == FillRule::EvenOdd ? "even-odd" : "nonzero");
        fillColour(1, 0, 0, 1);
        // Two squares wound opposite ways.
        renderer->beginPath();
        renderer->rect(20, 20, 40, 40);
        polygon(*renderer, 110, 40, 28.28f, 4, 1, true);
        renderer->fill(rule);
        // A concave shape over both, wound one way.
        renderer->beginPath();
        renderer->moveTo(30, 30);
        renderer->lineTo(120, 30);
        renderer->lineTo(120, 50);
        renderer->lineTo(60, 50);
        renderer->lineTo(60, 100);
        renderer->lineTo(30, 100);
        renderer->closePath();
        renderer->fill();
        draw();
        for (const auto& [x, y] : std::vector<std::array<int, 2>>{{40, 40}, {110, 40}, {100, 25}, {45, 90}}) {
            EXPECT_TRUE(colorNear(pixel(x, y), kFilledRed)) << "at " << x << ", " << y;
        }
        EXPECT_TRUE(colorNear(pixel(90, 90), kUnfilled));
        GLState::clear(GL_COLOR_BUFFER_BIT);
    }
}

// A clip under each rule, with edges on pixel lines (exact) and through pixels (anti-aliased), and
// nested in another.
TEST_F(FillRuleTest, ClipsKeepToTheirRule) {
    const struct {
        const char* name;
        std::function<void(VectorContext&)> path;
        std::array<int, 2> hole, inside;
    } kClips[] = {
        {"ring of arcs one way", [](VectorContext& r) { ring(r, false); }, {60, 60}, {60, 30}},
        {"squares on pixel lines",
         [](VectorContext& r) {
             r.rect(20, 20, 100, 100);
             r.rect(50, 50, 40, 40);
         },
         {70, 70},
         {25, 25}},
    };
    for (const auto& clip : kClips) {
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            for (bool nested : {false, true}) {
                SCOPED_TRACE(std::string(clip.name) + (rule == FillRule::EvenOdd ? " even-odd" : " nonzero") +
                             (nested ? " nested" : ""));
                GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                GLState::clear(GL_COLOR_BUFFER_BIT);
                renderer->save();
                if (nested) {
                    renderer->beginPath();
                    renderer->rect(0, 0, 150, 150);
                    renderer->clip();
                }
                renderer->beginPath();
                clip.path(*renderer);
                renderer->clip(rule);
                fillColour(1, 0, 0, 1);
                renderer->fillRect(0, 0, kWidth, kHeight);
                renderer->restore();
                draw();
                EXPECT_TRUE(colorNear(pixel(clip.inside[0], clip.inside[1]), kFilledRed));
                EXPECT_TRUE(colorNear(pixel(clip.hole[0], clip.hole[1]), rule == FillRule::EvenOdd ? kUnfilled : kFilledRed))
                    << "the inner sub-path";
                EXPECT_TRUE(colorNear(pixel(170, 140), kUnfilled)) << "outside";
            }
        }
    }
}

// The edges of a hole are anti-aliased as the outer edges are: a ring's inner circle through the
// middle of a pixel half covers it.
TEST_F(FillRuleTest, HoleEdgesCoverPixelsInPart) {
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        for (bool software : {false, true}) {
            SCOPED_TRACE(std::string(rule == FillRule::EvenOdd ? "even-odd" : "nonzero") +
                         (software ? " on the CPU" : " by GL"));
            backend().setSoftwareRaster(software);
            GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            GLState::clear(GL_COLOR_BUFFER_BIT);
            fillColour(1, 0, 0, 1);
            renderer->beginPath();
            renderer->rect(10.5f, 10, 100, 100);
            // Wound back under nonzero, one way under even-odd: a hole either way.
            renderer->moveTo(40.5f, 40);
            if (rule == FillRule::NonZero) {
                renderer->lineTo(40.5f, 80);
                renderer->lineTo(80.5f, 80);
                renderer->lineTo(80.5f, 40);
            } else {
                renderer->lineTo(80.5f, 40);
                renderer->lineTo(80.5f, 80);
                renderer->lineTo(40.5f, 80);
            }
            renderer->closePath();
            renderer->fill(rule);
            draw();
            for (int x : {10, 40, 80}) {
                const vectortest::Pixel edge = pixel(x, 60);
                EXPECT_GT(edge[3], 100) << "column " << x;
                EXPECT_LT(edge[3], 155) << "column " << x;
            }
            EXPECT_TRUE(colorNear(pixel(60, 60), kUnfilled));
            EXPECT_TRUE(colorNear(pixel(25, 60), kFilledRed));
        }
    }
}

}  // namespace
}  // namespace tavix
