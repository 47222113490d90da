// A game that draws through the native display list in its animation frames, in the real host with
// the web-game adapter: what reaches the screen, render buffers read back with nrGetPixels, and the
// particle node's "oncomplete".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "oskit/gl/Pixels.h"
#include "runtime/core/Log.h"
#include "runtime/render/displaylist/DisplayListApi.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

using Pixel = std::array<uint8_t, 4>;

// rgba.png is 3 x 2: red, green, blue over white, half grey, transparent; shown 10 times larger at
// (4, 4). A 16 x 16 render buffer gets the picture drawn 4 times larger.
std::string frameGame() {
    // The script builds a stage holding a picture, two particle nodes and a marker, waits for the
    // image's onload before texturing them, and on every animation frame updates and renders the
    // native display list; on the first textured frame it also draws the picture into a 16 x 16
    // render buffer, reads it into `readBack` and makes the 64 x 64 screen active again before
    // nrRender.
    return std::string(R"(
var N = tavix_native.NativeDisplayObject;
var frames = 0, ready = false, textured = false, readBack = null, completed = 0;
var img = new tavix_native.Image();
img.onload = function () { ready = true; };
img.loadByPath(")") +
           TAVIX_SOURCE_DIR + R"(/tests/fixtures/images/rgba.png");
var stage = new N(13), pic = new N(1), sparks = new N(10), twin = new N(10), marker = new N(1);
var twinCompleted = 0;
stage.addChildAt(pic, 0);
stage.addChildAt(sparks, 1);
stage.addChildAt(twin, 2);
stage.addChildAt(marker, 3);
marker.setX(40);
marker.setY(20);
marker.setScaleX(4);
marker.setScaleY(4);
pic.setX(4);
pic.setY(4);
pic.setScaleX(10);
pic.setScaleY(10);
pic.setSmoothing(false);
// The first completion changes the display list from inside the frame callbacks: it stops the
// twin (due to complete in the same frame), drops the marker from the stage and starts itself
// again, all applied at once.
var burst = [2, 50, 3, 3, 10, 100, 35, 3];
sparks.$nrNode.oncomplete = function () {
    completed++;
    if (completed === 1) {
        twin.setStopToParticle(true);
        stage.removeChild(marker);
        sparks.setStartToParticle(burst);
        tavix_native.updateNativeRender();
    }
};
twin.$nrNode.oncomplete = function () { twinCompleted++; };
tavix_native.nrResize(64, 64);
var surface = new tavix_native.NativeRenderBuffer();
function texture() {
    var data = new tavix_native.NativeBitmapData();
    var bitmapData = { $nativeBitmapData: data, source: img };
    N.setSourceToNativeBitmapData(bitmapData, { $nrImageId: img.imageId });
    var whole = { $bitmapData: bitmapData, $bitmapX: 0, $bitmapY: 0, $bitmapWidth: 3, $bitmapHeight: 2,
                  $offsetX: 0, $offsetY: 0, $textureWidth: 3, $textureHeight: 2, $sourceWidth: 3,
                  $sourceHeight: 2, $rotated: false };
    pic.setTexture(whole);
    marker.setTexture(whole);
    sparks.setBitmapDataToParticle(bitmapData);
    twin.setBitmapDataToParticle(bitmapData);
    // A short burst: 3 particles at once, none after 50 ms, each living 100 ms.
    sparks.setStartToParticle(burst);
    twin.setStartToParticle(burst);
}
function frame() {
    if (ready && !textured) {
        texture();
        textured = true;
    }
    tavix_native.updateNativeRender();
    if (textured && !readBack) {
        // Into the render buffer first, the texture's very first draw: the picture at 4 times its
        // size, read back, then the screen again.
        tavix_native.nrActiveBuffer(surface.nativeId, 16, 16);
        tavix_native.nrRenderDisplayObject(pic.id, 4, true, 0, 0);
        readBack = new Uint8Array(16 * 16 * 4);
        tavix_native.nrGetPixels(0, 0, 16, 16, readBack);
        tavix_native.nrActiveBuffer(0, 64, 64);
    }
    tavix_native.nrRender();
    frames++;
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)";
}

// Each test starts a fresh host running the script above on a 64 x 64 screen and drives it by
// ticks until a script condition holds.
class GameFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // An overwrite flag of 0 keeps any value the environment already sets.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Console output is kept as "tag:text" in `lines`; TearDown destroys the host before
        // removing this sink, since the sink captures the fixture.
        setConsoleSink([this](int, const char* tag, const char* text) {
            lines.push_back(std::string(tag) + ":" + text);
        });
        // The 64 x 64 size matches the script's nrResize and the 63 - y flip in screenPixel.
        host = std::make_unique<hosttest::HostFixture>(frameGame(), 64, 64);
        host->startGame();
        ScreenMetrics::setCanvasStyleWidth(ScreenMetrics::getWindowInnerWidth());
        ScreenMetrics::setCanvasStyleHeight(ScreenMetrics::getWindowInnerHeight());
        ScreenMetrics::update();
    }
    void TearDown() override {
        host.reset();
        setConsoleSink(nullptr);
    }
    // The condition is a script expression over the game's globals, such as "readBack !== null".
    bool tickUntil(const std::string& condition) { return host->tickUntil(condition); }
    // The y flip maps a top-down coordinate to GL's rows: y = 5 reads row 58 of 64.
    Pixel screenPixel(int x, int y) {
        Pixel p{};
        // The screen's rows are read bottom up.
        TavixNative::nrGetPixels(x, 63 - y, 1, 1, p.data(), p.size());
        return p;
    }

    std::unique_ptr<hosttest::HostFixture> host;
    std::vector<std::string> lines;
};

// The picture spans 30 x 20 pixels from (4, 4), so x = 5, 15 and 25 fall in texel columns 0, 1 and
// 2, and y = 15 falls in the second texel row; (50, 50) lies outside the picture and outside the
// marker's 12 x 8 pixels from (40, 20).
TEST_F(GameFrame, TheFrameStepShowsTheDisplayList) {
    ASSERT_TRUE(tickUntil("textured && frames > 2"));
    EXPECT_EQ(screenPixel(5, 5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(screenPixel(15, 5), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(screenPixel(25, 5), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(screenPixel(5, 15), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(screenPixel(50, 50), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(host->context()->state(), RunStateRunning);
}

TEST_F(GameFrame, ARenderBufferIsReadBackWithNrGetPixels) {
    ASSERT_TRUE(tickUntil("readBack !== null"));
    // Render buffers keep their rows bottom up: row 15 of the read-back is the picture's top.
    auto at = [&](int x, int row) {
        return host->evalText("Array.prototype.slice.call(readBack, " + std::to_string((row * 16 + x) * 4) +
                              ", " + std::to_string((row * 16 + x) * 4 + 4) + ").join()");
    };
    // With texels 4 pixels wide, x = 2 lies in the red texel and x = 7 in the green one; row 10 is
    // 5 pixels below the top, in the white texel row; (15, 0) is beyond the 12 x 8 picture.
    EXPECT_EQ(at(2, 15), "255,0,0,255");
    EXPECT_EQ(at(7, 15), "0,255,0,255");
    EXPECT_EQ(at(2, 10), "255,255,255,255");
    EXPECT_EQ(at(15, 0), "0,0,0,0");
}

// The first completion restarts the sparks, stops the twin and removes the marker from inside the
// callback.
TEST_F(GameFrame, AnOncompleteThatChangesTheDisplayListIsSafe) {
    ASSERT_TRUE(tickUntil("completed > 0"));
    // The restarted burst completes once more; the stopped twin never does.
    ASSERT_TRUE(tickUntil("completed > 1"));
    // Twenty more ticks give any extra completion a chance to show before the counts are checked.
    host->ticks(20);
    EXPECT_EQ(host->eval("completed"), 2);
    EXPECT_EQ(host->eval("twinCompleted"), 0);
    // The marker left the stage; the picture stays.
    EXPECT_EQ(screenPixel(41, 21), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(screenPixel(5, 5), (Pixel{255, 0, 0, 255}));
}

}  // namespace
}  // namespace tavix
