// Clip edges that run through pixels cover them in part, as a fill's edges do, for every kind of
// drawing under the clip; edges along pixel lines keep pixels wholly in or out.
#include <gtest/gtest.h>

#include "tests/runtime/render/canvas2d/Canvas2dHost.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;

// probe(draw, points) draws on a fresh opaque-red 40 x 40 canvas and gives each point's alpha as
// a letter: O none, I all, H about half, P another part. sameAlpha(draw, clip, row) draws text
// twice, without and with a clip, and counts the pixels of `row` the plain draw covers wholly and
// those of them the clipped one keeps about half of.
constexpr const char* kHelpers = R"(
function letter(a) {
    return a <= 3 ? "O" : a >= 252 ? "I" : a >= 100 && a <= 155 ? "H" : "P";
}
function probe(draw, points) {
    var ctx = canvas2d(40, 40);
    draw(ctx);
    return points.map(function (p) { return letter(ctx.getImageData(p[0], p[1], 1, 1).data[3]); }).join("");
}
function clipTo(ctx, shape) {
    ctx.beginPath();
    shape(ctx);
    ctx.clip();
}
function halfRect(c) { c.rect(10.5, 0, 19, 40); }
function halfBand(c) { c.rect(0, 10.5, 40, 19); }
function circle(c) { c.arc(20, 20, 10.5, 0, Math.PI * 2); }
function fillAll(c) { c.fillStyle = "blue"; c.fillRect(0, 0, 40, 40); }
var row20 = [[9, 20], [10, 20], [11, 20], [28, 20], [29, 20], [30, 20]];
var source = canvas2d(4, 4);
source.fillStyle = "green";
source.fillRect(0, 0, 4, 4);
function sameAlpha(draw, shape, row) {
    var plain = canvas2d(60, 40), clipped = canvas2d(60, 40);
    draw(plain);
    clipTo(clipped, shape);
    draw(clipped);
    var a = plain.getImageData(0, row, 60, 1).data, b = clipped.getImageData(0, row, 60, 1).data;
    var solid = 0, half = 0;
    for (var i = 3; i < a.length; i += 4) {
        if (a[i] === 255) {
            ++solid;
            half += letter(b[i]) === "H" ? 1 : 0;
        }
    }
    return solid + " " + half;
}
)";

struct ClipCase {
    const char* name;
    const char* draw;    // a function of the context
    const char* points;  // an array of [x, y]
    const char* expected;
};

const ClipCase kCases[] = {
    // The case first noted: a clearRect inside a rectangle at half pixels.
    {"clearRect in a rectangle at half pixels",
     "function (c) { c.fillStyle = 'red'; c.fillRect(0, 0, 40, 40); clipTo(c, halfRect);"
     " c.clearRect(0, 0, 40, 40); }",
     "row20", "IHOOHI"},
    {"fillRect in a rectangle at half pixels", "function (c) { clipTo(c, halfRect); fillAll(c); }", "row20",
     "OHIIHO"},
    {"fillRect in a circle",
     "function (c) { clipTo(c, circle); fillAll(c); }",
     "[[20, 20], [9, 20], [30, 20], [31, 20], [20, 9], [20, 30], [22, 30], [5, 5]]", "IHHOHHPO"},
    // Nested clips multiply: the corner pixel keeps a quarter.
    {"nested rectangles",
     "function (c) { clipTo(c, halfRect); clipTo(c, halfBand); fillAll(c); }",
     "[[20, 20], [10, 20], [20, 10], [10, 10], [29, 29], [5, 20], [20, 5]]", "IHHPPOO"},
    {"a rectangle and a circle nested",
     "function (c) { clipTo(c, function (c) { c.rect(20.5, 0, 20, 40); }); clipTo(c, circle); fillAll(c); }",
     "[[20, 20], [25, 20], [30, 20], [19, 20], [20, 12]]", "HIHOH"},
    // Restoring ends the clips made since the save, the outer one goes on.
    {"save and restore",
     "function (c) { c.save(); clipTo(c, halfRect); c.save(); clipTo(c, halfBand); c.restore(); fillAll(c);"
     " c.restore(); c.fillStyle = 'blue'; c.fillRect(0, 0, 5, 40); }",
     "[[10, 5], [10, 20], [20, 5], [9, 20], [2, 20]]", "HHIOI"},
    {"drawImage", "function (c) { clipTo(c, halfRect); c.drawImage(source.canvas, 0, 0, 40, 40); }", "row20",
     "OHIIHO"},
    {"a stroke", "function (c) { clipTo(c, halfRect); c.lineWidth = 10; c.beginPath(); c.moveTo(0, 20);"
                 " c.lineTo(40, 20); c.stroke(); }",
     "row20", "OHIIHO"},
    // Small shapes, which software GL may draw on the CPU outside clips.
    {"small discs", "function (c) { clipTo(c, halfRect); c.fillStyle = 'blue';"
                    " [10, 29].forEach(function (x) { c.beginPath(); c.arc(x, 20, 3, 0, 7); c.fill(); }); }",
     "[[10, 20], [29, 20], [9, 20], [30, 20], [10, 25]]", "HHOOO"},
    {"destination-out", "function (c) { c.fillStyle = 'red'; c.fillRect(0, 0, 40, 40); clipTo(c, halfRect);"
                        " c.globalCompositeOperation = 'destination-out'; fillAll(c); }",
     "row20", "IHOOHI"},
    // A square turned 45 degrees: its edges cross the probed pixels a quarter from their centres.
    {"a turned clip under a transform",
     "function (c) { c.translate(20.5, 20); c.rotate(Math.PI / 4);"
     " clipTo(c, function (c) { c.rect(-10, -10, 20, 20); }); c.setTransform(1, 0, 0, 1, 0, 0); fillAll(c); }",
     "[[20, 20], [13, 13], [12, 13], [13, 12], [2, 2]]", "IPPPO"},
    // Along pixel lines a clip keeps pixels wholly in or out.
    {"a rectangle on whole pixels", "function (c) { clipTo(c, function (c) { c.rect(10, 10, 20, 20); }); fillAll(c); }",
     "[[9, 20], [10, 20], [29, 20], [30, 20], [10, 9], [10, 10]]", "OIIOOI"},
};

class Canvas2dClipEdges : public ::testing::TestWithParam<bool> {};

TEST_P(Canvas2dClipEdges, EdgesInsidePixelsCoverThemInPart) {
    Canvas2dHost h(GetParam(), kHelpers);
    for (const ClipCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.text(std::string("probe(") + c.draw + ", " + c.points + ")"), c.expected);
    }
}

// Text under a clip whose edge halves a row: where the text covers the row wholly, the clip keeps
// half of it.
TEST_P(Canvas2dClipEdges, TextUnderAClipIsCutSoftly) {
    Canvas2dHost h(GetParam(), kHelpers);
    const std::string counts = h.text(
        "sameAlpha(function (c) { c.font = 'bold 40px sans-serif'; c.fillStyle = 'blue';"
        " c.fillText('HH', 0, 36); }, function (c) { c.rect(0, 20.5, 60, 20); }, 20)");
    const auto space = counts.find(' ');
    ASSERT_NE(space, std::string::npos) << counts;
    EXPECT_GT(std::stoi(counts.substr(0, space)), 4) << "the text covers part of the row wholly: " << counts;
    EXPECT_EQ(counts.substr(space + 1), counts.substr(0, space));
}

// A clip holds until the state it was made in is restored, also across frames (a read-back ends
// one); it once ended with the frame.
TEST_P(Canvas2dClipEdges, ClipsLastIntoLaterFramesUntilRestored) {
    Canvas2dHost h(GetParam(), std::string(kHelpers) +
                                   "var ctx = canvas2d(40, 40); ctx.save(); clipTo(ctx, halfRect);"
                   "function alphas() { return [[5, 20], [10, 20], [15, 20], [25, 20], [2, 2]].map(function (p) {"
                   "  return letter(ctx.getImageData(p[0], p[1], 1, 1).data[3]); }).join(''); }");
    h.text("ctx.getImageData(0, 0, 1, 1)");
    h.host->tick();
    h.text("ctx.save(); clipTo(ctx, function (c) { c.rect(0, 0, 20, 40); }); ctx.getImageData(0, 0, 1, 1)");
    h.host->tick();
    EXPECT_EQ(h.text("ctx.fillStyle = 'red'; ctx.fillRect(0, 0, 40, 40); alphas()"), "OHIOO") << "both clips";
    // The edge pixel, half covered before, takes half of the rest.
    EXPECT_EQ(h.text("ctx.restore(); ctx.fillRect(0, 0, 40, 40); alphas()"), "OPIIO") << "the first clip";
    h.host->tick();
    EXPECT_EQ(h.text("ctx.restore(); ctx.fillRect(0, 0, 40, 40); alphas()"), "IIIII") << "no clip";
}

INSTANTIATE_TEST_SUITE_P(DirectAndBatched, Canvas2dClipEdges, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Batched" : "Direct";
                         });

}  // namespace
}  // namespace tavix
