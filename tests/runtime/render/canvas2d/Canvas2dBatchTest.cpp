// The batched 2D commands: buffers written by hand and run by a GLBatch on a 2D context, and the
// adapter's batched path against the direct one.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "tests/runtime/render/canvas2d/Canvas2dHost.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;

// A 2D context `ctx` of 20 x 20 whose native context is entered in a GLBatch as `cid`; the batch
// helpers name the context they enter `gl`.
std::string batchGame(const std::string& extra = "") {
    return "var ctx = canvas2d(20, 20); var gl = tavix_native._adapter.canvas2d.nativeOf(ctx);" +
           std::string(webgltest::kBatchHelpers) + extra;
}

bool logged(const Canvas2dHost& h, const std::string& text) {
    for (const std::string& line : h.lines.lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(Canvas2dBatch, CommandsRunOnTheSelectedContext) {
    Canvas2dHost h(batchGame(R"(
        run([4001, cid, 3029, 0xFF0000FF, 3036, {f: 0}, {f: 0}, {f: 10}, {f: 10},
             3003, {f: 10}, {f: 0}, 3032, 0x0000FFFF, 3030, {f: 2.5},
             3013, {f: 0}, {f: 15}, 3014, {f: 10}, {f: 15}, 3017,
             3033, {f: 12}, 1, 0, 3025, {s: "center"}, 3024, {s: "top"}, 3022, {s: "sans-serif"}]);
    )"));
    EXPECT_EQ(h.pixel("ctx", 5, 5), "255,0,0,255");
    EXPECT_EQ(h.pixel("ctx", 15, 15), "0,0,255,255") << "translated, stroked in blue";
    JSObjectRef wrapper =
        JSValueToObject(h.host->context()->scriptEngine()->globalContext(),
                        h.host->context()->scriptEngine()->evaluateScript("gl", "test").raw(), nullptr);
    auto* context = dynamic_cast<Canvas2dContext*>(wrappedObject(wrapper));
    ASSERT_NE(context, nullptr);
    EXPECT_FLOAT_EQ(context->state().lineWidth, 2.5f) << "a batched line width keeps its fraction";
    EXPECT_EQ(context->state().textAlign, 1);
    EXPECT_EQ(context->state().textBaseline, 1);
    EXPECT_TRUE(context->state().bold);
    EXPECT_FLOAT_EQ(context->state().fontSize, 12);
    EXPECT_EQ(context->state().fontPath, "sans-serif");
}

TEST(Canvas2dBatch, MalformedCommandsStopTheBuffer) {
    Canvas2dHost h(batchGame());
    struct Case {
        const char* name;
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"drawImage sized past the end", "run([4001, cid, 3027, 0xFFFFFFFF, 0, 3036])", "runs past the end"},
        {"text without its terminator",
         "u8.fill(65); u32[0] = 4001; u32[1] = cid; u32[2] = 3039; run([], 1024)", "unterminated text"},
        {"fill rectangle cut short", "run([4001, cid, 3036, {f: 0}, {f: 0}], 5)", "runs past the end"},
        {"unassigned id", "run([4001, cid, 3016, 3036, {f: 0}, {f: 0}, {f: 20}, {f: 20}])",
         "glbatch unknown command: 3016"},
    };
    setLogLevel(LogDebug);
    for (const Case& c : cases) {
        h.text("ctx.clearRect(0, 0, 20, 20); ctx.fillStyle = 'red'");
        h.lines.clear();
        h.text(c.script);
        EXPECT_TRUE(logged(h, c.message)) << c.name;
        EXPECT_EQ(h.pixel("ctx", 10, 10), "0,0,0,0") << c.name << ": nothing after it ran";
    }
    setLogLevel(LogWarning);
}

TEST(Canvas2dBatch, CommandsOfTheOtherKindOfContextAreRefused) {
    Canvas2dHost h(batchGame("var webgl = canvasContext(4, 4); var wid = batch.getContextBatchId(webgl);"));
    h.lines.clear();
    h.text("run([4001, wid, 3036, {f: 0}, {f: 0}, {f: 20}, {f: 20}, 4001, cid, 12, 0x4000])");
    EXPECT_TRUE(logged(h, "glbatch: no 2d context for command 3036"));
    EXPECT_TRUE(logged(h, "glbatch: no webgl context for command 12"));
}

// Random words after a 2D context select: whatever they say, the executor stays inside the buffer
// (the sanitizer build checks the reads) and the context still draws afterwards.
TEST(Canvas2dBatch, RandomBuffersStayInsideTheirBytes) {
    Canvas2dHost h(batchGame("var small = new ArrayBuffer(64); var s32 = new Uint32Array(small);"));
    std::mt19937 random(2024);
    setLogLevel(LogError);
    for (int round = 0; round < 300; ++round) {
        std::string script = "s32[0] = 4001; s32[1] = cid;";
        for (int i = 2; i < 16; ++i) {
            const uint32_t word = random() % 2 == 0 ? 3001 + random() % 44 : random() % 64;
            script += " s32[" + std::to_string(i) + "] = " + std::to_string(word) + ";";
        }
        script += " batch.nativeFlushCmd(small, " + std::to_string(random() % 40) + ");";
        h.text(script);
    }
    setLogLevel(LogWarning);
    h.text("ctx.reset(); ctx.fillStyle = 'lime'; ctx.fillRect(0, 0, 20, 20)");
    EXPECT_EQ(h.pixel("ctx", 10, 10), "0,255,0,255");
}

// One scene of the adapter's own calls, its picture read back whole.
const char* kCanvas2dBatchScene = R"(
var ctx = canvas2d(60, 40);
ctx.fillStyle = '#336699'; ctx.fillRect(0, 0, 60, 40);
ctx.fillStyle = 'red'; ctx.fillRect(2, 2, 10, 10);
var g = ctx.createLinearGradient(0, 0, 60, 0); g.addColorStop(0, 'yellow'); g.addColorStop(1, 'purple');
ctx.fillStyle = g; ctx.fillRect(14, 2, 20, 10);
ctx.globalCompositeOperation = 'lighter'; ctx.fillStyle = 'rgb(0, 100, 0)'; ctx.fillRect(20, 4, 20, 4);
ctx.globalCompositeOperation = 'source-over';
ctx.save(); ctx.translate(45, 20); ctx.rotate(0.5); ctx.strokeStyle = 'white'; ctx.lineWidth = 1.5;
ctx.beginPath(); ctx.arc(0, 0, 8, 0, Math.PI * 1.5); ctx.stroke(); ctx.restore();
ctx.font = 'bold 12px sans-serif'; ctx.textAlign = 'center'; ctx.fillStyle = 'white';
ctx.fillText('Hi 中', 20, 30);
var image = ctx.createImageData(2, 2); image.data.fill(200); ctx.putImageData(image, 56, 36);
var picture = Array.prototype.join.call(ctx.getImageData(0, 0, 60, 40).data, ',');
)";

// The values of `expressions` after `scene` ran, the first being whether the batch was on. Each
// scene has a host of its own, gone before the next is made: the batched switch is read by the
// whole process when a game starts, so a host made while another lives turns both the same way.
std::vector<std::string> sceneValues(const std::string& scene, bool batched,
                                     std::initializer_list<std::string> expressions) {
    Canvas2dHost h(scene, batched);
    std::vector<std::string> values{h.text("String(tavix_native.nativeGLBatch)")};
    for (const std::string& expression : expressions) {
        values.push_back(h.text(expression));
    }
    return values;
}

TEST(Canvas2dBatch, BatchedSceneMatchesTheDirectOne) {
    const auto direct = sceneValues(kCanvas2dBatchScene, false, {"picture"});
    const auto batched = sceneValues(kCanvas2dBatchScene, true, {"picture"});
    EXPECT_EQ(direct[0], "false");
    EXPECT_EQ(batched[0], "true");
    ASSERT_GT(direct[1].size(), 1000u);
    EXPECT_TRUE(batched[1] == direct[1]) << "the batched picture differs";
}

// Counts in `settles` the times the batch ran what was written before a direct call.
const char* kCountSettles = R"(
var settles = 0, writer = tavix_native._adapter.batchWriter;
if (writer) {
    var settle = writer.settle;
    writer.settle = function (c) { ++settles; return settle(c); };
}
)";

// `scene` (after kCountSettles) run directly and batched: batched, nothing ran the batch before
// its end (`settledWhileDrawing`), and both drew the same `picture`. The batched values of
// `expressions` are returned, after those.
std::vector<std::string> expectItStaysInTheBatch(const std::string& scene,
                                                 std::initializer_list<std::string> expressions = {}) {
    const auto direct = sceneValues(std::string(kCountSettles) + scene, false, {"picture"});
    std::vector<std::string> asked{"String(settledWhileDrawing)", "picture"};
    asked.insert(asked.end(), expressions.begin(), expressions.end());
    Canvas2dHost h(std::string(kCountSettles) + scene, true);
    std::vector<std::string> batched;
    for (const std::string& expression : asked) {
        batched.push_back(h.text(expression));
    }
    EXPECT_EQ(direct[0], "false");
    EXPECT_EQ(h.text("String(tavix_native.nativeGLBatch)"), "true");
    EXPECT_EQ(batched[0], "0") << "a call ran the batch";
    EXPECT_TRUE(batched[1] == direct[1]) << "the batched picture differs";
    return {batched.begin() + 2, batched.end()};
}

// fillText and strokeText given a widest width stay in the batch and draw as the direct path does:
// the script measured the text first, which ran everything written before each call.
TEST(Canvas2dBatch, TextWithAWidestWidthStaysInTheBatch) {
    const std::string scene = R"(
var ctx = canvas2d(60, 40);
ctx.fillStyle = 'black'; ctx.fillRect(0, 0, 60, 40);
ctx.font = 'bold 14px sans-serif'; ctx.fillStyle = 'white'; ctx.strokeStyle = 'yellow';
for (var frame = 0; frame < 3; ++frame) {
    ctx.fillText('Squeezed text', 2, 14, 30);
    ctx.strokeText('Squeezed', 2, 28, 20);
    ctx.fillText('ok', 40, 28, 100);
    ctx.textAlign = 'center';
    ctx.fillText('Centred and squeezed', 30, 38, 25);
    ctx.textAlign = 'start';
}
var settledWhileDrawing = settles;
var picture = Array.prototype.join.call(ctx.getImageData(0, 0, 60, 40).data, ',');
// The same squeeze spelled out with the context's own calls.
var by = canvas2d(60, 40);
by.fillStyle = 'black'; by.fillRect(0, 0, 60, 40);
by.font = 'bold 14px sans-serif'; by.fillStyle = 'white'; by.strokeStyle = 'yellow';
function squeezed(name, text, x, y, most) {
    var width = by.measureText(text).width;
    if (!(width > most)) { return by[name](text, x, y); }
    by.save(); by.translate(x, y); by.scale(most / width, 1); by[name](text, 0, 0); by.restore();
}
for (var frame = 0; frame < 3; ++frame) {
    squeezed('fillText', 'Squeezed text', 2, 14, 30);
    squeezed('strokeText', 'Squeezed', 2, 28, 20);
    squeezed('fillText', 'ok', 40, 28, 100);
    by.textAlign = 'center';
    squeezed('fillText', 'Centred and squeezed', 30, 38, 25);
    by.textAlign = 'start';
}
var byHand = Array.prototype.join.call(by.getImageData(0, 0, 60, 40).data, ',');
)";
    expectItStaysInTheBatch(scene);
    EXPECT_EQ(sceneValues(scene, false, {"String(picture === byHand)"})[1], "true")
        << "the squeeze drawn by hand differs";
}

// `at(x, y)`, a pixel of `ctx`, and its whole `picture`.
const char* kReadBack = R"(
function at(x, y) { return Array.prototype.join.call(ctx.getImageData(x, y, 1, 1).data, ','); }
var picture = Array.prototype.join.call(ctx.getImageData(0, 0, ctx.canvas.width, ctx.canvas.height).data, ',');
)";

// Fills and clips under either rule stay in the batch, each command carrying its rule: an even-odd
// one ran everything written before it and then called the context directly.
TEST(Canvas2dBatch, FillRulesStayInTheBatch) {
    const std::string scene = R"(
var ctx = canvas2d(40, 40);
function squares() { ctx.beginPath(); ctx.rect(2, 2, 36, 36); ctx.rect(12, 12, 16, 16); }
for (var frame = 0; frame < 2; ++frame) {
    ctx.fillStyle = 'lime'; squares(); ctx.fill();
    ctx.fillStyle = 'white'; squares(); ctx.fill('evenodd');
    ctx.save(); squares(); ctx.clip('evenodd');
    ctx.fillStyle = 'blue'; ctx.fillRect(0, 0, 20, 40); ctx.restore();
}
var settledWhileDrawing = settles;
)" + std::string(kReadBack);
    const auto at = expectItStaysInTheBatch(scene, {"at(20, 20)", "at(35, 20)", "at(5, 20)", "at(1, 20)"});
    EXPECT_EQ(at[0], "0,255,0,255") << "the nonzero fill covers the hole, the even-odd ones not";
    EXPECT_EQ(at[1], "255,255,255,255");
    EXPECT_EQ(at[2], "0,0,255,255") << "the ring, clipped";
    EXPECT_EQ(at[3], "0,0,0,0") << "outside the clip";
}

// fill and clip of a Path2D stay in the batch: the current path goes aside and comes back in it
// (each ran everything written before it), and the current path is still there after them.
TEST(Canvas2dBatch, Path2DFillsAndClipsStayInTheBatch) {
    const std::string scene = R"(
var ctx = canvas2d(40, 40);
var ring = new Path2D(); ring.rect(2, 2, 36, 36); ring.rect(12, 12, 16, 16);
var moved = new Path2D(); moved.addPath(ring, { a: 0.5, d: 0.5, e: 20, f: 20 });
for (var frame = 0; frame < 2; ++frame) {
    ctx.beginPath(); ctx.rect(0, 0, 6, 6);
    ctx.fillStyle = 'lime'; ctx.fill(ring, 'evenodd');
    ctx.save(); ctx.clip(moved); ctx.fillStyle = 'blue'; ctx.fillRect(0, 0, 40, 40); ctx.restore();
    ctx.fillStyle = 'red'; ctx.fill();
}
var settledWhileDrawing = settles;
)" + std::string(kReadBack);
    const auto at = expectItStaysInTheBatch(scene, {"at(8, 20)", "at(15, 20)", "at(30, 30)", "at(3, 3)"});
    EXPECT_EQ(at[0], "0,255,0,255") << "the ring, filled even-odd";
    EXPECT_EQ(at[1], "0,0,0,0") << "its hole";
    EXPECT_EQ(at[2], "0,0,255,255") << "inside the moved path's clip";
    EXPECT_EQ(at[3], "255,0,0,255") << "the current path, filled after the Path2D calls";
}

// The context keeps its matrix in double, as browsers do, and a turn's angle travels in double: a
// quarter turn reads back with the double's cosine (a float angle gives -4.4e-8), a long chain of
// turns does not drift, and a square drawn after one lands where the double matrix puts it. The
// numbers of the other changes are taken in float, as browsers take them.
TEST(Canvas2dBatch, TransformsKeepTheirDoubles) {
    const std::string scene = R"(
var ctx = canvas2d(20, 20);
function seen() { var m = ctx.getTransform(); return [m.a, m.b, m.c, m.d, m.e, m.f].join(','); }
ctx.rotate(Math.PI / 2);
var quarter = seen();
ctx.setTransform(1 / 3, 0.1, 0.2, 2 / 3, 1e-7, 123456.789);
var set = seen();
ctx.resetTransform();
ctx.translate(1000, 1000);
for (var i = 0; i < 3600; ++i) { ctx.rotate(Math.PI / 1800); }
ctx.transform(1, 0, 0, 1, 1 / 3, 1 / 7);
ctx.scale(1 / 3, 3);
var chain = seen();
ctx.setTransform(1, 0, 0, 1, 0, 0);
ctx.translate(5, 5);
for (var j = 0; j < 3600; ++j) { ctx.rotate(Math.PI / 1800); }
ctx.fillStyle = 'lime'; ctx.fillRect(0, 0, 10, 10);
)" + std::string(kReadBack);
    const std::initializer_list<std::string> asked = {
        "quarter",
        "set",
        "chain",
        "chain.split(',').map(function (v) { return (Math.round(v * 1e6) / 1e6 + 0).toFixed(6); }).join(',')",
        "[at(4, 4), at(5, 5), at(14, 14), at(15, 15)].join(' ')",
        "picture"};
    const auto direct = sceneValues(scene, false, asked);
    const auto batched = sceneValues(scene, true, asked);
    EXPECT_EQ(direct[0], "false");
    EXPECT_EQ(batched[0], "true");
    for (const auto* values : {&direct, &batched}) {
        const auto& v = *values;
        EXPECT_EQ(v[1], "6.123233995736766e-17,1,-1,6.123233995736766e-17,0,0");
        EXPECT_EQ(v[2],
                  "0.3333333432674408,0.10000000149011612,0.20000000298023224,0.6666666865348816,"
                  "1.0000000116860974e-7,123456.7890625");
        EXPECT_EQ(v[4], "0.333333,0.000000,0.000000,3.000000,1000.333333,1000.142857");
        EXPECT_EQ(v[5], "0,0,0,0 0,255,0,255 0,255,0,255 0,0,0,0");
    }
    EXPECT_EQ(batched[3], direct[3]) << "the chain, batched and direct alike";
    EXPECT_TRUE(batched[6] == direct[6]) << "the batched picture differs";
}

}  // namespace
}  // namespace tavix
