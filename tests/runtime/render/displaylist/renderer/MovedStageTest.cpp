// A stage a game changes through NativeDisplayObject's setters over several frames (positions,
// nested scale and rotation, alpha, visibility) against the same final stage written in one raw
// command buffer, both read back from a render buffer. More bitmaps than one vertex upload holds,
// so draws read past the first range of the vertex buffer. Then hostile buffers (unknown ids, a
// header longer than the buffer, a count past the end, NaN and infinite values) change nothing
// else.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/render/displaylist/renderer/Renderer.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

// 72 × 72 = 5,184 cells a layer, and 4 layers make 20,736.
constexpr int kGrid = 72;  // 5,184 one-pixel bitmaps a layer
// Layers of the grid over each other: more bitmaps than one upload range holds.
constexpr int kLayers = 4;
// Ensures the grid needs more quads than one upload holds, so later draws must start past the
// first range.
static_assert(kGrid * kGrid * kLayers > static_cast<int>(Renderer::kQuadsPerUpload));

// rgba.png is 3 x 2: red, green, blue over white, half grey, transparent.
std::string game() {
    // The script builds the stage twice once the image has loaded. The "moved" tree starts every
    // value off and reaches the final stage through two frames of setter calls; the "raw" tree
    // writes the final stage in one command buffer. When changed reaches 2, both trees are read
    // back into movedPixels and rawPixels. The helpers readBack, pixel, differing and redCells are
    // also used by the tests through eval.
    return std::string(R"(
var N = tavix_native.NativeDisplayObject;
var W = 120, H = 80, GRID = )") +
           std::to_string(kGrid) + ", LAYERS = " + std::to_string(kLayers) + R"(;
var img = new tavix_native.Image(), ready = false, built = false, frames = 0, changed = 0;
img.onload = function () { ready = true; };
img.loadByPath(")" + TAVIX_SOURCE_DIR + R"(/tests/fixtures/images/rgba.png");
tavix_native.nrResize(W, H);
var stage = new N(13), surface = new tavix_native.NativeRenderBuffer();
var data = new tavix_native.NativeBitmapData(), bitmapData = { $nativeBitmapData: data, source: img };
function region(x, y, w, h) {
    return { $bitmapData: bitmapData, $bitmapX: x, $bitmapY: y, $bitmapWidth: w, $bitmapHeight: h,
             $offsetX: 0, $offsetY: 0, $textureWidth: w, $textureHeight: h, $sourceWidth: 3,
             $sourceHeight: 2, $rotated: false };
}

// ---- through the setters, from other values first
var moved = new N(0), grid = new N(0), outer = new N(0), inner = new N(0), picture = new N(1), hidden = new N(1);
var cells = [];
function bitmap(node, r) {
    node.setTexture(r);
    node.setWidth(r.$bitmapWidth);
    node.setHeight(r.$bitmapHeight);
    node.setSmoothing(false);
}
function buildMoved() {
    stage.addChildAt(moved, -1);
    moved.addChildAt(grid, -1);
    moved.addChildAt(outer, -1);
    outer.addChildAt(inner, -1);
    outer.addChildAt(hidden, -1);
    inner.addChildAt(picture, -1);
    grid.setX(2);
    grid.setY(2);
    for (var k = 0; k < GRID * GRID * LAYERS; ++k) {
        var cell = new N(1);
        bitmap(cell, region(0, 0, 1, 1));
        cell.setX(k % GRID + 1);
        cell.setY(Math.floor(k / GRID) % GRID + 1);
        cell.setAlpha(0.25);
        grid.addChildAt(cell, -1);
        cells.push(cell);
    }
    bitmap(picture, region(0, 0, 3, 2));
    bitmap(hidden, region(0, 0, 3, 2));
    outer.setX(80);
    outer.setY(10);
    picture.setRotation(30);
    hidden.setY(8);
}
function changeMoved() {
    ++changed;
    if (changed === 1) {
        cells.forEach(function (cell, k) {
            cell.setX(k % GRID);
            cell.setY(Math.floor(k / GRID) % GRID);
        });
        outer.setScaleX(3);
        inner.setAlpha(0.5);
        hidden.setVisible(false);
    } else if (changed === 2) {
        cells.forEach(function (cell) { cell.setAlpha(1); });
        outer.setScaleY(3);
        inner.setX(2);
        picture.setRotation(0);
    }
}

// ---- the same final stage in one raw buffer
var rawNodes = [];
function rawNode(type) {
    var node = new tavix_native.NrNode(type);
    rawNodes.push(node);
    return node.nativeId;
}
var words = [];
function command(id, values) { words.push(["i", id]); values.forEach(function (v) { words.push(v); }); }
function i(v) { return ["i", v]; }
function f(v) { return ["f", v]; }
function send(list, usedWords) {
    var buffer = new ArrayBuffer((list.length + 2) * 4), i32 = new Int32Array(buffer), f32 = new Float32Array(buffer);
    i32[0] = 0;
    i32[1] = usedWords !== undefined ? usedWords : list.length + 2;
    list.forEach(function (w, k) { if (w[0] === "i") { i32[k + 2] = w[1]; } else { f32[k + 2] = w[1]; } });
    tavix_native.updateNativeRender();
    tavix_native.nrUpdate(buffer);
}
var raw;
function rawBitmap(parent, x, y, r) {
    var id = rawNode(1);
    command(167, [i(id), f(r[0]), f(r[1]), f(r[2]), f(r[3]), f(0), f(0), f(r[2]), f(r[3]), f(3), f(2), i(0)]);
    command(168, [i(id), i(data.nativeId)]);
    command(114, [i(id), f(r[2])]);
    command(115, [i(id), f(r[3])]);
    command(180, [i(id), i(0)]);
    command(101, [i(id), f(x)]);
    command(102, [i(id), f(y)]);
    command(3, [i(parent), i(id), i(-1)]);
    return id;
}
function buildRaw() {
    raw = rawNode(0);
    var g = rawNode(0), o = rawNode(0), n = rawNode(0);
    command(3, [i(stage.id), i(raw), i(-1)]);
    command(3, [i(raw), i(g), i(-1)]);
    command(3, [i(raw), i(o), i(-1)]);
    command(3, [i(o), i(n), i(-1)]);
    command(101, [i(g), f(2)]);
    command(102, [i(g), f(2)]);
    for (var k = 0; k < GRID * GRID * LAYERS; ++k) {
        rawBitmap(g, k % GRID, Math.floor(k / GRID) % GRID, [0, 0, 1, 1]);
    }
    command(101, [i(o), f(80)]);
    command(102, [i(o), f(10)]);
    command(104, [i(o), f(3)]);
    command(105, [i(o), f(3)]);
    command(101, [i(n), f(2)]);
    command(108, [i(n), f(0.5)]);
    rawBitmap(n, 0, 0, [0, 0, 3, 2]);
    send(words);
}

function readBack(id) {
    var pixels = new Uint8Array(W * H * 4);
    tavix_native.nrActiveBuffer(surface.nativeId, W, H);
    tavix_native.nrRenderDisplayObject(id, 1, true, 0, 0);
    tavix_native.nrGetPixels(0, 0, W, H, pixels);
    tavix_native.nrActiveBuffer(0, W, H);
    return pixels;
}
// Pixel (x, y) from the top of a read-back (its rows run bottom up).
function pixel(pixels, x, y) {
    var at = ((H - 1 - y) * W + x) * 4;
    return Array.prototype.slice.call(pixels, at, at + 4).join();
}
function differing(a, b) {
    var count = 0;
    for (var k = 0; k < a.length; ++k) {
        if (a[k] !== b[k]) {
            ++count;
        }
    }
    return count;
}
function redCells(pixels) {
    var count = 0;
    for (var y = 0; y < GRID; ++y) {
        for (var x = 0; x < GRID; ++x) {
            count += pixel(pixels, x + 2, y + 2) === "255,0,0,255" ? 1 : 0;
        }
    }
    return count;
}

var movedPixels = null, rawPixels = null;
function frame() {
    if (ready && !built) {
        N.setSourceToNativeBitmapData(bitmapData, { $nrImageId: img.imageId });
        buildMoved();
        buildRaw();
        built = true;
    } else if (built && changed < 2) {
        changeMoved();
    }
    tavix_native.updateNativeRender();
    tavix_native.nrRender();
    if (changed === 2 && !movedPixels) {
        movedPixels = readBack(moved.id);
        rawPixels = readBack(raw);
    }
    frames++;
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)";
}

class MovedStage : public ::testing::Test {
protected:
    // The last argument 0 means a LIBGL_ALWAYS_SOFTWARE value that is already set is kept. The
    // host is 120 x 80, the same as W and H in the script.
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setConsoleSink([](int, const char*, const char*) {});
        host = std::make_unique<hosttest::HostFixture>(game(), 120, 80);
        host->startGame();
    }
    void TearDown() override {
        // The host is released while the empty sink is still set, so any output during teardown
        // goes nowhere.
        host.reset();
        setConsoleSink(nullptr);
    }
    bool tickUntil(const std::string& condition) {
        // Ticks the game until the script condition is true, and gives up after 60 seconds.
        return host->tickUntil(condition, std::chrono::seconds(60));
    }

    std::unique_ptr<hosttest::HostFixture> host;
};

TEST_F(MovedStage, SettersOverFramesDrawWhatOneRawBufferDraws) {
    // movedPixels is only set in frame() after both trees have been read back, so rawPixels is
    // ready too.
    ASSERT_TRUE(tickUntil("movedPixels !== null"));
    EXPECT_EQ(host->eval("differing(movedPixels, rawPixels)"), 0);
    // Every cell of the grid, past the first upload's quads too, is one red pixel in its place.
    EXPECT_EQ(host->eval("redCells(rawPixels)"), kGrid * kGrid);
    // The grid sits at (2, 2) and its cells at 0 to 71, so it covers 2 to 73. Pixel (1, 1) lies
    // outside the grid.
    EXPECT_EQ(host->evalText("pixel(rawPixels, 1, 1)"), "0,0,0,0");
    // The picture, 3 times larger at (86, 10) and at half alpha: red, then green; the hidden copy
    // below it is not drawn.
    EXPECT_EQ(host->evalText("pixel(rawPixels, 87, 11)"), host->evalText("pixel(rawPixels, 88, 12)"));
    EXPECT_NE(host->evalText("pixel(rawPixels, 87, 11)"), "0,0,0,0");
    EXPECT_NE(host->evalText("pixel(rawPixels, 87, 11)"), "255,0,0,255");
    // The outer node is at x 80 and the inner one at x 2 × 3 = 6, so the first texel covers x 86
    // to 88 and y 10 to 12: (87, 11) and (88, 12) fall in it. The next texel covers 89 to 91, so
    // (90, 11) differs.
    EXPECT_NE(host->evalText("pixel(rawPixels, 87, 11)"), host->evalText("pixel(rawPixels, 90, 11)"));
    // The hidden copy would cover x 80 to 88 and y 10 + 8 × 3 = 34 to 40. Point (81, 36) lies
    // inside that area and must be empty.
    EXPECT_EQ(host->evalText("pixel(movedPixels, 81, 36)"), "0,0,0,0");
}

// The stray node with values that are not finite is added to the stage, outside both trees. The
// three bad buffers are then sent. The readbacks of both trees must stay byte for byte what they
// were.
TEST_F(MovedStage, HostileBuffersChangeNothingElse) {
    ASSERT_TRUE(tickUntil("movedPixels !== null"));
    host->evalText(R"(
        var stray = new N(1);
        stage.addChildAt(stray, -1);
        bitmap(stray, region(0, 0, 3, 2));
        stray.setX(NaN);
        stray.setY(Infinity);
        stray.setScaleX(-Infinity);
        stray.setAlpha(NaN);
        // Setters on ids that are not live, a count far past the end, a header claiming a
        // billion words, NaN and huge numbers on the raw root's grid only through dead ids.
        send([["i", 101], ["i", 999999], ["f", 5], ["i", 108], ["i", -7], ["f", NaN],
              ["i", 118], ["i", 0], ["i", 0], ["i", 134], ["i", raw], ["i", 2147483647]]);
        send([["i", 101], ["i", 123456], ["f", 1e38], ["i", 102], ["i", -1], ["f", -Infinity]], 1 << 30);
        send([["i", 3], ["i", raw], ["i", 999998], ["i", 2147483647], ["i", 4], ["i", raw], ["i", -1],
              ["i", 2147483647]]);
        String(true);
    )");
    const int before = host->eval("frames");
    // Waits more than three further frames, so frames are drawn with the stray node and after the
    // bad buffers.
    ASSERT_TRUE(tickUntil("frames > " + std::to_string(before + 3)));
    EXPECT_EQ(host->eval("differing(readBack(raw), rawPixels)"), 0);
    EXPECT_EQ(host->eval("differing(readBack(moved.id), movedPixels)"), 0);
    // The script context is still running after the bad input.
    EXPECT_EQ(host->context()->state(), RunStateRunning);
}

}  // namespace
}  // namespace tavix
