/*
 * Tests that the audio engine follows the audio session. An interruption pauses the engine. If the
 * interruption ends while the application is inactive, the engine stays paused until the
 * application is active again. The script also gets both NativeAudio and NativeVideo.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include "oskit/media/AudioSession.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/MediaSystem.h"
#include "tests/runtime/host/HostTestSupport.h"

namespace tavix::hosttest {
namespace {

// OpenAL's null output for the contexts of this program, set before the first OpenAL call.
const bool kNullAudioOutput = (setenv("ALSOFT_DRIVERS", "null", 0), true);

using oskit::media::AudioSession;

TEST(MediaWiring, AnInterruptionThatEndsWhileTheAppIsInactiveResumesWhenItIsActiveAgain) {
    // The audio session is shared by the process, so it is reset before and after the test.
    AudioSession::shared().reset();
    HostFixture host;
    host.startGame();
    AudioEngine* engine = host.context()->mediaSystem()->engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(AudioSession::shared().applicationActive());

    AudioSession::shared().interrupt(AudioSession::Interruption::Began);
    EXPECT_TRUE(engine->paused());
    host.app->setActive(false);
    EXPECT_FALSE(AudioSession::shared().applicationActive());
    AudioSession::shared().interrupt(AudioSession::Interruption::Ended);
    EXPECT_TRUE(engine->paused()) << "not while the application is in the background";
    host.app->setActive(true);
    EXPECT_TRUE(AudioSession::shared().applicationActive());
    EXPECT_FALSE(engine->paused());
    EXPECT_FALSE(engine->interrupted());
    AudioSession::shared().reset();
}

TEST(MediaWiring, TheScriptGetsBothMediaClasses) {
    HostFixture host;
    host.startGame();
    // A new audio object reports paused as true and a new video reports currentTime 0.
    EXPECT_EQ(host.evalText("[new tavix_native.NativeAudio().paused, new tavix_native.NativeVideo().currentTime]"),
              "true,0");
}

}  // namespace
}  // namespace tavix::hosttest
