// Where the game's screen picture is drawn: straight into the window's storage when the view is
// the whole window with nothing over it (presenting then copies nothing), else into the view's
// own storage that present copies to the view's place.
#include <gtest/gtest.h>

#include <memory>

#include "oskit/ui/View.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/iOSGLContext.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

using hosttest::HostFixture;

int drawnStorage(const HostFixture& host) {
    return host.context()->glContext()->windowStorage();
}

// The game reads its own picture back inside the frame with its alpha, while an opaque view's
// window shows it solid and a transparent one keeps the alpha.
TEST(ScreenStorage, TheGameReadsItsOwnAlphaWhileTheWindowShowsItAsTheViewAsks) {
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        HostFixture host(R"(
var gl = tavix_native.createWebGLContext();
var seen = [];
tavix_native.onTick = function () {
    gl.clearColor(0, 0.5, 0, 0.5);
    gl.clear(gl.COLOR_BUFFER_BIT);
    var pixel = new Uint8Array(4);
    gl.readPixels(16, 24, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    seen = [pixel[1], pixel[3]];
    return true;
};
)");
        host.front->config().transparentGameView = transparent;
        oskit::gl::Image last;
        host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.startGame();
        host.ticks(3);
        EXPECT_GE(drawnStorage(host), 0) << "drawn straight into the window";
        EXPECT_NEAR(host.eval("seen[0]"), 128, 1);
        EXPECT_NEAR(host.eval("seen[1]"), 128, 1);
        ASSERT_FALSE(last.empty());
        const auto pixel = last.pixel(16, 24);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_NEAR(pixel[3], transparent ? 128 : 255, 1);
    }
}

// Each new picture is drawn into the storage the window does not show, so a frame that draws
// nothing after the game's picture was cleared for it leaves the last picture on screen: a capture
// then still sees it.
TEST(ScreenStorage, FramesAlternateStoragesAndAnIdleFrameKeepsTheLastPictureShown) {
    HostFixture host;
    host.startGame();
    host.ticks(3);
    ASSERT_GE(drawnStorage(host), 0);
    const int shown = host.app->window().shownColorStorage();
    EXPECT_EQ(drawnStorage(host), shown);
    host.tick();
    EXPECT_EQ(host.app->window().shownColorStorage(), 1 - shown);
    const auto presented = host.app->presentedFrameCount();
    host.eval("drawFrames = ticks;");
    host.ticks(2);
    EXPECT_EQ(host.app->presentedFrameCount(), presented);
    const oskit::gl::Image picture = host.app->captureFrame();
    ASSERT_FALSE(picture.empty());
    const auto pixel = picture.pixel(16, 24);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[3], 255);
}

// A page canvas that keeps its drawing buffer adds one blue 4x4 square a frame. The keyboard moves
// the view (its picture is then copied to the window) and back (drawn into the window again): the
// kept picture moves along both ways, so the game reads every square back, and the window shows
// them.
TEST(ScreenStorage, AKeptPictureMovesBetweenTheViewsStorageAndTheWindows) {
    HostFixture host(R"(
var canvas = document.createElement("canvas");
canvas.width = 32;
canvas.height = 48;
document.body.appendChild(canvas);
var gl = canvas.getContext("webgl", { preserveDrawingBuffer: true });
var squares = 0;
function frame() {
    if (squares === 0) {
        gl.clearColor(1, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
    }
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor((squares % 8) * 4, Math.floor(squares / 8) * 4, 4, 4);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.disable(gl.SCISSOR_TEST);
    squares++;
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
function blueSquares() {
    var pixel = new Uint8Array(4), count = 0;
    for (var i = 0; i < 16; ++i) {
        gl.readPixels((i % 8) * 4 + 1, Math.floor(i / 8) * 4 + 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        count += pixel[2] === 255 && pixel[0] === 0 ? 1 : 0;
    }
    return count;
}
)");
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    host.ticks(3);
    EXPECT_GE(drawnStorage(host), 0);
    host.player()->rootView()->offsetForKeyBoard(true, -8);
    host.ticks(3);
    EXPECT_EQ(drawnStorage(host), -1) << "the view no longer covers the window";
    host.player()->rootView()->offsetForKeyBoard(false, 0);
    host.ticks(3);
    EXPECT_GE(drawnStorage(host), 0);
    const double squares = host.eval("squares");
    EXPECT_GE(squares, 8);
    EXPECT_EQ(host.eval("blueSquares()"), squares);
    ASSERT_FALSE(last.empty());
    for (int i = 0; i < static_cast<int>(squares); ++i) {
        const auto pixel = last.pixel((i % 8) * 4 + 1, last.height - 2 - (i / 8) * 4);
        EXPECT_EQ(pixel[2], 255) << "square " << i;
        EXPECT_EQ(pixel[0], 0) << "square " << i;
    }
}

// While the toolkit shows a view over the game, the picture is copied and the view is drawn over
// the copy: the game's own picture never holds it. Once the view is gone the picture is drawn into
// the window again.
TEST(ScreenStorage, ViewsOverTheGameAreDrawnOverACopy) {
    HostFixture host(R"(
var gl = tavix_native.createWebGLContext();
tavix_native.onTick = function () {
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
)");
    oskit::ui::WindowHost views(*host.app);
    views.window().setBackgroundColor(oskit::ui::Color::clear());
    host.front->config().showFPS = false;
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    host.ticks(3);
    EXPECT_GE(drawnStorage(host), 0) << "nothing over the game";
    auto box = std::make_shared<oskit::ui::View>(oskit::ui::Rect(0, 0, 8, 8));
    box->setBackgroundColor(oskit::ui::Color{0, 1, 0, 1});
    views.window().addSubview(box);
    host.ticks(2);
    EXPECT_EQ(drawnStorage(host), -1);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.pixel(2, 2)[1], 255) << "the view is shown";
    EXPECT_EQ(last.pixel(16, 40)[0], 255);
    host.player()->enterEAGLContext();
    iOSGLContext* gl = host.context()->glContext();
    gl->makeCurrent();
    const oskit::gl::Image game =
        oskit::gl::readFramebuffer(gl->getDefaultFramebuffer(), gl->storageWidth(), gl->storageHeight());
    host.player()->exitEAGLContext();
    EXPECT_EQ(game.pixel(2, 2)[0], 255) << "the game's picture holds no view";
    EXPECT_EQ(game.pixel(2, 2)[1], 0);
    box->removeFromSuperview();
    host.ticks(3);
    EXPECT_GE(drawnStorage(host), 0);
    EXPECT_EQ(last.pixel(2, 2)[0], 255);
    EXPECT_EQ(last.pixel(2, 2)[1], 0);
}

}  // namespace
}  // namespace tavix
