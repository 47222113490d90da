#include <gtest/gtest.h>

#include "runtime/core/NativeOptions.h"
#include "runtime/host/TavixRTRootView.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/render/gl/GLContext.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix {
namespace {

using hosttest::HostFixture;

TEST(PlayerFrame, StartingAndRunningAreReportedOnceAndTheClearReachesTheWindow) {
    HostFixture host;
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"starting\"}"), 1);
    host.ticks(5);
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"starting\"}"), 1);
    EXPECT_EQ(host.countEvents("@onState", "{\"state\":\"running\"}"), 1);
    EXPECT_EQ(host.context()->state(), RunStateRunning);
    ASSERT_FALSE(last.empty());
    const auto pixel = last.pixel(last.width / 2, last.height / 2);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[3], 255);
}

// A game that clears its picture to `color` every frame.
const char* kColorGame = R"(
var gl = tavix_native.createWebGLContext();
var color = [1, 0, 0, 1];
tavix_native.onTick = function (ms) {
    gl.clearColor(color[0], color[1], color[2], color[3]);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
)";

// The picture is copied to the view's place in the window and nowhere else: with the view moved
// up 8 rows for a keyboard, the new blue picture covers the rows above, and the bottom rows the
// view left keep the red of before.
TEST(PlayerFrame, PictureLandsAtTheViewsPlaceInTheWindow) {
    HostFixture host(kColorGame);
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    host.ticks(3);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.pixel(16, 44)[0], 255);
    host.eval("color = [0, 0, 1, 1];");
    host.player()->rootView()->offsetForKeyBoard(true, -8);
    host.ticks(3);
    for (int row : {0, 20, 39}) {
        EXPECT_EQ(last.pixel(16, row)[2], 255) << row;
        EXPECT_EQ(last.pixel(16, row)[0], 0) << row;
    }
    for (int row : {40, 47}) {
        EXPECT_EQ(last.pixel(16, row)[0], 255) << row;
        EXPECT_EQ(last.pixel(16, row)[2], 0) << row;
    }
}

TEST(PlayerFrame, RunningFrameThatDrewNothingIsNotPresentedUnlessOnTickReturnsFalse) {
    HostFixture host;
    host.startGame();
    host.eval("drawFrames = 2;");
    host.ticks(2);
    const auto presented = host.app->presentedFrameCount();
    EXPECT_EQ(presented, 2u);
    host.ticks(3);
    EXPECT_EQ(host.app->presentedFrameCount(), presented) << "onTick true, nothing drawn";
    host.eval("tickResult = false;");
    host.ticks(2);
    EXPECT_EQ(host.app->presentedFrameCount(), presented + 2);
}

TEST(PlayerFrame, PausesNestAndOnlyTheLastResumeRestartsFrames) {
    HostFixture host;
    host.startGame();
    host.ticks(1);
    TavixNativePlayer_ios* player = host.player();
    player->resume();  // before any pause: nothing
    EXPECT_EQ(host.context()->pauseCount(), 0);
    player->pause();
    player->pause();
    EXPECT_EQ(host.eval("pauses"), 1);
    const double ticksWhilePaused = host.eval("ticks");
    player->resume();
    host.ticks(3);
    EXPECT_EQ(host.eval("ticks"), ticksWhilePaused) << "one pause still holds";
    EXPECT_EQ(host.eval("resumes"), 0);
    player->resume();
    host.ticks(2);
    EXPECT_EQ(host.eval("resumes"), 1);
    EXPECT_EQ(host.eval("ticks"), ticksWhilePaused + 2);
    player->resume();
    EXPECT_EQ(host.context()->pauseCount(), 0);
    EXPECT_EQ(host.eval("resumes"), 1);
}

TEST(PlayerFrame, ReloadKeepsTheOptionsAndBuildsFreshSystems) {
    HostFixture host;
    host.front->setOption("game.flavour", "mint");
    host.startGame();
    host.ticks(2);
    const ScriptEngine* oldEngine = host.context()->scriptEngine();
    const int oldGLId = host.context()->glContext()->id();
    host.eval("globalThis.marker = 7;");
    host.context()->requestReload("");
    host.ticks(1);  // the reload itself
    ASSERT_NE(host.context(), nullptr);
    EXPECT_FALSE(host.context()->reloadPending());
    EXPECT_NE(host.context()->scriptEngine(), oldEngine);
    EXPECT_GT(host.context()->glContext()->id(), oldGLId);
    EXPECT_EQ(getOptionString("game.flavour", ""), "mint");
    EXPECT_EQ(getOptionString("Entry", ""), host.gameRoot);
    EXPECT_EQ(host.eval("typeof marker === 'undefined' ? 1 : 0"), 1);
    host.ticks(3);
    EXPECT_GE(host.eval("ticks"), 3);
    EXPECT_EQ(host.context()->state(), RunStateRunning);
}

TEST(PlayerFrame, DestroyStopsFramesAndEmptiesTheOptions) {
    HostFixture host;
    host.startGame();
    host.ticks(2);
    host.front->destroy();
    EXPECT_EQ(NativeContext::current(), nullptr);
    EXPECT_EQ(GLContext::current(), nullptr);
    EXPECT_EQ(getOptionString("Entry", "none"), "none");
    host.ticks(2);  // the frame clock keeps firing; nothing runs
}

TEST(PlayerFrame, MissingEntryScriptReportsAnError) {
    HostFixture host;
    std::filesystem::remove(host.gameRoot + "/game.js");
    host.startGame();
    EXPECT_EQ(host.context()->state(), RunStateError);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].first, "@onError");
    host.ticks(2);  // frames keep running
}

TEST(PlayerFrame, ResizeOfOneDimensionRefreshesMetricsAndTellsTheScript) {
    HostFixture host(std::string(hosttest::kClearGame) +
                     "var resized = ''; tavix_native.onResize = function (w, h) { resized = w + 'x' + h; };");
    host.startGame();
    host.ticks(1);
    host.app->resizeWindow(32, 60);  // height only
    EXPECT_EQ(ScreenMetrics::getWindowInnerHeight(), 60);
    EXPECT_EQ(ScreenMetrics::getWindowInnerWidth(), 32);
    EXPECT_EQ(host.eval("resized === '32x60' ? 1 : 0"), 1);
    EXPECT_EQ(host.context()->glContext()->storageHeight(), 60);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The game view's surface is opaque unless the host asks for a transparent one: then the game's
// alpha stays in the window's picture.
TEST(PlayerFrame, OnlyATransparentGameViewKeepsTheGamesAlpha) {
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        hosttest::HostFixture host(R"(
var gl = tavix_native.createWebGLContext();
tavix_native.onTick = function () {
    gl.clearColor(0, 0.5, 0, 0.5);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return true;
};
)");
        host.front->config().transparentGameView = transparent;
        oskit::gl::Image last;
        host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
        host.startGame();
        host.ticks(3);
        ASSERT_FALSE(last.empty());
        const auto pixel = last.pixel(last.width / 2, last.height / 2);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_NEAR(pixel[3], transparent ? 128 : 255, 1);
    }
}

}  // namespace
}  // namespace tavix
