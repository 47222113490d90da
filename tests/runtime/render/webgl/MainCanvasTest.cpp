// Which canvas takes the screen when a game makes several, as engines do, and that no second
// context stalls the frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/render/webgl/AdapterHost.h"

namespace tavix {
namespace {

using webgltest::AdapterHost;

// What the window shows in its middle after the last presented frame, as "r,g,b".
struct ScreenWatch {
    explicit ScreenWatch(AdapterHost& game) {
        game.host->app->addFrameSink([this](const oskit::PresentedFrame& frame) {
            const auto pixel = frame.image.pixel(frame.image.width / 2, frame.image.height / 2);
            middle =
                std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
            ++presented;
        });
    }
    std::string middle;
    int presented = 0;
};

// A page's game loop that clears `gl` green every frame and counts its frames.
const char* kGreenLoop = R"(
var frames = 0;
function loop() {
    frames++;
    gl.clearColor(0, 1, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(loop);
}
requestAnimationFrame(loop);
)";

// As PixiJS 7 does: a throw-away canvas gives a WebGL context for a precision query; the renderer's
// own canvas gets its context and is set up before the application puts it on the page.
TEST(MainCanvas, ThrowAwayContextMadeFirstDoesNotTakeTheScreen) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        AdapterHost game(std::string(R"(
var probe = document.createElement("canvas").getContext("webgl");
var precision = probe.getShaderPrecisionFormat(probe.FRAGMENT_SHADER, probe.HIGH_FLOAT).precision;
var view = document.createElement("canvas");
view.width = 64;
view.height = 64;
var gl = view.getContext("webgl");
gl.clearColor(1, 0, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
view.style.width = "40px";
var touched = [];
view.addEventListener("touchstart", function () { touched.push("view"); });
document.body.appendChild(view);
)") + kGreenLoop,
                         batched);
        ScreenWatch screen(game);
        // The adapter agrees on the main canvas: its style reaches the screen, touches reach it.
        EXPECT_EQ(game.number("tavix_native.getCanvasStyleWidth()"), 40);
        game.text("tavix_native.onTouch(0, [1], [2], [2])");
        EXPECT_EQ(game.text("touched.join()"), "view");
        game.coverWindowWithCanvas();
        ASSERT_TRUE(game.tickUntil("frames > 3"));
        EXPECT_EQ(game.text("precision > 0"), "true");
        EXPECT_EQ(screen.middle, "0,255,0");
        const int presented = screen.presented;
        game.host->ticks(10);
        EXPECT_GE(game.number("frames"), 13);
        EXPECT_GE(screen.presented, presented + 10) << "every frame that drew is shown";
        EXPECT_EQ(game.errors(), std::vector<std::string>());
    }
}

// A second context cleared every frame while the page's canvas draws: the frames go on.
TEST(MainCanvas, ClearOnASecondContextKeepsTheFramesGoing) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        AdapterHost game(std::string(R"(
var view = document.createElement("canvas");
view.width = 64;
view.height = 64;
document.body.appendChild(view);
var gl = view.getContext("webgl");
var other = document.createElement("canvas").getContext("webgl");
)") + kGreenLoop + R"(
requestAnimationFrame(function clearOther() {
    other.clearColor(0, 0, 1, 1);
    other.clear(other.COLOR_BUFFER_BIT);
    requestAnimationFrame(clearOther);
});
)",
                         batched);
        ScreenWatch screen(game);
        game.coverWindowWithCanvas();
        ASSERT_TRUE(game.tickUntil("frames > 3"));
        game.host->ticks(10);
        EXPECT_GE(game.number("frames"), 13);
        EXPECT_EQ(screen.middle, "0,255,0");
        EXPECT_EQ(game.errors(), std::vector<std::string>());
    }
}

}  // namespace
}  // namespace tavix
