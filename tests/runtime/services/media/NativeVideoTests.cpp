/*
 * Checks the script-side NativeVideo element in VideoElementTest's headless application on a
 * virtual clock. Most tests make an element with makeVideo, drive it through eval, and move time
 * with waitForEvents or run, a frame at a time. They then read two things: the fired list of event
 * names, and whether a player is presented over the root view controller. The player is closed by
 * tapping its Done button through the test driver.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "oskit/app/Application.h"
#include "oskit/media/MediaVolume.h"
#include "oskit/media/VideoPlayer.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/WindowHost.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/services/media/NativeVideo.h"
#include "runtime/services/media/TavixAVPlayerViewController.h"
#include "runtime/services/media/VideoView.h"
#include "runtime/services/media/VideoViewHolder.h"
#include "tests/runtime/services/media/VideoTestSupport.h"

namespace tavix::test {
namespace {

// Loads the one-second video, plays it to its end, closes the player after the end, then plays it
// again from the start.
TEST_F(VideoElementTest, CanplayPlayAndEndedOnceThenAReplayStartsAtZero) {
    eval("var v = makeVideo(videoPath); v.load();");
    // load() fires nothing while the script runs; canplay only comes once the loop turns.
    EXPECT_EQ(fired(), "");
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(fired(), "canplay");
    EXPECT_EQ(evalText("v.duration"), "1");
    EXPECT_FALSE(presented());

    eval("v.play();");
    EXPECT_TRUE(presented()) << "the player comes up full screen";
    // run advances 1/30 s per frame for up to 3 s, which is enough for the one-second video to
    // end.
    ASSERT_TRUE(run(3, [this] { return fired() == "canplay,ended"; })) << fired();
    EXPECT_TRUE(presented()) << "it stays up at the end";
    ASSERT_TRUE(driver().tapText("Done"));
    EXPECT_FALSE(presented());
    // Half a second of frames gives any event caused by the close a chance to arrive before the
    // list is checked.
    run(0.5);
    EXPECT_EQ(fired(), "canplay,ended") << "closing an ended video says nothing more";

    eval("v.play();");
    EXPECT_TRUE(presented());
    EXPECT_EQ(evalText("v.currentTime"), "0");
    // 0.2 s of frames from 0 puts currentTime between 0.1 and 0.3, which shows the replay began at
    // the start and not at the old end.
    run(0.2);
    EXPECT_EQ(evalText("v.currentTime > 0.1 && v.currentTime < 0.3"), "true");
    ASSERT_TRUE(run(3, [this] { return fired() == "canplay,ended,ended"; })) << fired();
}

TEST_F(VideoElementTest, ClosingThePlayerBeforeTheEndIsTheEndAndPlayRestarts) {
    eval("var v = makeVideo(videoPath); v.load();");
    ASSERT_TRUE(waitForEvents(1));
    eval("v.play();");
    // After 0.4 s of play the pause freezes currentTime, so 0.3 s more of frames must leave it
    // equal to held.
    run(0.4);
    eval("v.pause();");
    const std::string held = evalText("v.currentTime");
    run(0.3);
    EXPECT_EQ(evalText("v.currentTime"), held) << "paused";
    // Done before the end counts as the end, so ended fires at once, and the 2 s that follow add
    // no second ended.
    ASSERT_TRUE(driver().tapText("Done"));
    EXPECT_EQ(fired(), "canplay,ended");
    run(2);
    EXPECT_EQ(fired(), "canplay,ended");
    eval("v.play();");
    EXPECT_EQ(evalText("v.currentTime"), "0");
    EXPECT_TRUE(presented());
}

TEST_F(VideoElementTest, AFileThatCannotPlayGivesAnError) {
    // 4000 'x' bytes under an .mp4 name cannot be decoded.
    const std::string garbage = dir.write("garbage.mp4", std::string(4000, 'x'));
    // play() runs in the same script as load(), before canplay, so there is nothing for it to
    // present.
    eval(("var v = makeVideo('" + garbage + "'); v.load(); v.play();").c_str());
    ASSERT_TRUE(waitForEvents(1));
    run(0.2);
    EXPECT_EQ(fired(), "error");
    EXPECT_FALSE(presented()) << "play before canplay does nothing";
    EXPECT_EQ(evalText("v.duration"), "0");
}

// A FIFO in a video's place fails as a missing file at once, where its open stalled the player.
TEST_F(VideoElementTest, AFifoInPlaceOfAVideoGivesAnError) {
    const std::string fifo = dir / "fifo.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    eval(("var v = makeVideo('" + fifo + "'); v.load();").c_str());
    // waitForEvents returns at all only because opening the FIFO does not block the loop.
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(fired(), "error");
}

TEST_F(VideoElementTest, ASecondLoadKeepsLoadedSoPlayStartsTheNewFileWhenReady) {
    eval("var v = makeVideo(videoPath); v.load();");
    ASSERT_TRUE(waitForEvents(1));
    const std::string second = dir / "second.mp4";
    // Half a second long, so a duration of 0.5 tells the new file from the first.
    ASSERT_TRUE(testsupport::writeEncodedMedia(second, testsupport::tinyVideo(0.5)));
    // The element still counts as loaded from the first file, so play() presents the player at
    // once and the new file starts when its canplay comes.
    eval(("v.src = '" + second + "'; v.load(); v.play();").c_str());
    EXPECT_TRUE(presented());
    ASSERT_TRUE(run(3, [this] { return fired() == "canplay,canplay,ended"; })) << fired();
    EXPECT_EQ(evalText("v.duration"), "0.5");
}

TEST_F(VideoElementTest, ListenersAndProperties) {
    // Adds the same canplay listener twice and a non-function ended listener, and removes the
    // error listener. Then width 320.7 and height '200' are set, which read back as 320 and 200.
    eval(R"(
var v = new tavix_native.NativeVideo();
var calls = 0;
function listener() { calls++; }
v.addEventListener('canplay', listener);
v.addEventListener('canplay', listener);
v.addEventListener('loadeddata', listener);
v.addEventListener('ended', 5);
v.addEventListener('error', listener);
v.removeEventListener('error', listener);
v.width = 320.7; v.height = '200';
)");
    NativeVideo& video = nativeVideo("v");
    EXPECT_EQ(video.listenerCount(NativeVideo::Canplay), 1u) << "a pair is added once";
    EXPECT_EQ(video.listenerCount(NativeVideo::Ended), 0u) << "only functions are listeners";
    EXPECT_EQ(video.listenerCount(NativeVideo::Error), 0u);
    // Before any load, src is empty and currentTime and duration are 0.
    EXPECT_EQ(evalText("[v.width, v.height, v.src, v.currentTime, v.duration].join()"), "320,200,,0,0");
    // volume writes and reads the device's media volume; NaN reads back as 0, and a change made on
    // the device shows through the element.
    eval("v.volume = 0.25;");
    EXPECT_FLOAT_EQ(oskit::media::mediaVolume(), 0.25f) << "the device's media volume";
    eval("v.volume = NaN;");
    EXPECT_EQ(evalText("v.volume"), "0");
    oskit::media::setMediaVolume(1);
    EXPECT_EQ(evalText("v.volume"), "1");
    eval("v.play(); v.pause();");
    EXPECT_FALSE(presented()) << "nothing loaded: play does nothing";
}

TEST_F(VideoElementTest, AnElementThatGoesWhileItsPlayerIsUpTakesItDown) {
    eval("var v = makeVideo(videoPath); v.load();");
    ASSERT_TRUE(waitForEvents(1));
    eval("v.play();");
    EXPECT_TRUE(presented());
    run(0.2);
    // Destroying the engine while the player is up takes the player down at once; the clock then
    // moves on with the element gone.
    engine->destroy();
    engine.reset();
    EXPECT_FALSE(presented());
    loop.advance(0.5);
}

}  // namespace
}  // namespace tavix::test
