/*
 * Runs the web-game adapter's video element over NativeVideo in VideoElementTest's headless
 * application. The tests check the browser order of its events, its play() promise, and when the
 * full-screen player is presented.
 */
#include <gtest/gtest.h>

#include "runtime/services/requests/ScriptRequestFunctions.h"
#include "tests/runtime/services/media/VideoTestSupport.h"

namespace tavix::test {
namespace {

// The web-game adapter's <video> over NativeVideo, full screen in a headless application.
class WebGameVideoTest : public VideoElementTest {
protected:
    // The script request functions are installed before the base set-up, and the adapter runs only
    // after it.
    void SetUp() override {
        installScriptRequestFunctions();
        VideoElementTest::SetUp();
        runWebGameAdapter();
    }
};

TEST_F(WebGameVideoTest, VideoLoadsPlaysAndEndsLikeABrowserElement) {
    eval("var v = watch(document.createElement('video')); var played = 'pending';"
         "v.src = videoPath; v.play().then(function () { played = 'resolved'; });");
    EXPECT_EQ(evalText("v.paused + ',' + isNaN(v.duration)"), "false,true");
    // Each loop turn also runs timers, since the adapter delivers its events and the promise on
    // later tasks.
    ASSERT_TRUE(testsupport::runLoopUntil(loop, [this] {
        runTimers();
        return evalText("played") == "resolved";
    }));
    // As in a browser: "play" comes from the play() call, "playing" once the film starts.
    EXPECT_EQ(events(), "loadstart,play,durationchange,loadedmetadata,loadeddata,canplay,canplaythrough,playing");
    EXPECT_TRUE(presented());
    eval("events = [];");
    // events is cleared first, so only the events of the end are compared.
    ASSERT_TRUE(run(3, [this] { return evalText("v.ended") == "true"; }));
    EXPECT_EQ(events(), "pause,ended");
    EXPECT_EQ(evalText("v.paused"), "true");

    eval("events = []; v.play();");
    EXPECT_EQ(events(), "") << "the events come on later tasks";
    // Two timer passes are needed for play and then playing to arrive.
    runTimers();
    runTimers();
    EXPECT_EQ(events(), "play,playing");
    EXPECT_EQ(evalText("v.ended + ',' + v.currentTime"), "false,0") << "a replay starts at 0";
    run(0.2);
    // The second pause on an already paused element adds no event.
    eval("v.pause(); v.pause();");
    runTimers();
    EXPECT_EQ(events(), "play,playing,pause") << "one pause event for one pause";
}

TEST_F(WebGameVideoTest, UndecodableVideoGivesErrorAndRejectsPlay) {
    const std::string garbage = dir.write("garbage.mp4", std::string(3000, 'q'));
    eval(("var v = watch(document.createElement('video')); var played = 'pending'; v.src = '" + garbage +
          "'; v.play().catch(function (e) { played = e.name; });")
             .c_str());
    // Waits until the promise settles either way; the rejection name and error code 4 are checked
    // after.
    ASSERT_TRUE(testsupport::runLoopUntil(loop, [this] {
        runTimers();
        return evalText("played") != "pending";
    }));
    EXPECT_EQ(evalText("events.join() + '|' + v.error.code + '|' + played"), "loadstart,play,error|4|NotSupportedError");
    EXPECT_FALSE(presented());
}

}  // namespace
}  // namespace tavix::test
