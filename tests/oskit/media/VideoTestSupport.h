#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/media/VideoPlayer.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/LoopWait.h"
#include "tests/support/media/MediaFixtures.h"

namespace oskit::media::test {

// OpenAL's null output for every test of this program, set before the first OpenAL call.
inline const bool kNullAudioOutput = (setenv("ALSOFT_DRIVERS", "null", 0), true);

// A player on a run loop with a virtual clock, its reports counted, and a one-second tiny video.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        video = dir / "tiny.mp4";
        ASSERT_TRUE(testsupport::writeEncodedMedia(video, testsupport::tinyVideo(1.0)));
        player.setReadyHandler([this] { ++ready; });
        player.setEndedHandler([this] { ++ended; });
        player.setFailedHandler([this](const std::string& reason) {
            ++failed;
            failure = reason;
        });
    }

    bool waitForReport() {
        return testsupport::runLoopUntil(loop, [this] { return ready + failed > 0; });
    }
    // Moves time on in steps of a frame at 30 a second, letting the worker decode between them,
    // until `done` or `seconds` of virtual time; each step draws as a view would.
    bool playFor(double seconds, const std::function<bool()>& done = {}) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            testsupport::runLoopUntil(loop, [this] { return player.isLikelyToKeepUp(); }, 2);
            loop.advance(1.0 / 30);
            player.advancePicture();
            if (player.pictureNumber() != lastPicture) {
                lastPicture = player.pictureNumber();
                shown.push_back(player.picture()->time);
            }
            if (done && done()) {
                return true;
            }
        }
        return !done;
    }

    testsupport::ScratchDirectory dir;
    std::string video;
    VirtualClock clock;
    RunLoop loop{clock};
    VideoPlayer player{loop};
    int ready = 0;
    int ended = 0;
    int failed = 0;
    std::string failure;
    std::vector<double> shown;
    uint64_t lastPicture = 0;
};

}  // namespace oskit::media::test
