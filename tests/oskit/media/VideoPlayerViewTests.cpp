/*
 * Renders VideoPlayer through VideoPlayerViewController on a headless Application, whose frame
 * callback paints the game's frame blue and whose frame sink keeps the last presented image. Each
 * test loads the one-second tiny video and waits for a status other than Unknown. It presents the
 * controller over the window's root view controller, then steps virtual time with run while the
 * player's worker keeps up. The checks sample pixels of the presented frame, count presented
 * frames, and press Done and Play through ui::TestDriver, with the Dismissable subclass counting
 * dismissals.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "oskit/app/Application.h"
#include "oskit/app/Png.h"
#include "oskit/media/VideoPlayerView.h"
#include "oskit/media/VideoPlayerViewController.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/WindowHost.h"
#include "tests/oskit/media/VideoTestSupport.h"
#include "tests/support/TestArtifacts.h"

namespace oskit::media::test {
namespace {

// The full-screen player over a headless application's game frame (blue), on the test's loop.
class VideoPlayerScreenTest : public ::testing::Test {
protected:
    // Software GL unless the environment already sets the variable (the overwrite flag is 0); it
    // is set once, before any test's Application is made.
    static void SetUpTestSuite() { ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }

    void SetUp() override {
        video = dir / "tiny.mp4";
        ASSERT_TRUE(testsupport::writeEncodedMedia(video, testsupport::tinyVideo(1.0)));
        ApplicationOptions options;
        options.headless = true;
        options.width = 240;
        options.height = 360;
        // Scale 2 turns the 240 × 360 window into the 480 × 720 frame that the first test checks.
        options.scale = 2;
        options.runLoop = &loop;
        app = std::make_unique<Application>(options);
        app->setFrameCallback([this](const FrameTick&) {
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // The return value follows gameDraws, so a test can switch the game's own drawing off.
            return gameDraws;
        });
        host = std::make_unique<ui::WindowHost>(*app);
        // Each presented frame replaces the stored image, so frame always holds the latest one.
        app->addFrameSink([this](const PresentedFrame& f) { frame = f.image; });
        player = std::make_shared<VideoPlayer>(loop);
        player->setEndedHandler([this] { ++ended; });
        controller = std::make_shared<Dismissable>();
        controller->setPlayer(player);
    }
    void TearDown() override {
        // Releases things in the reverse of the order SetUp made them: the controller and player
        // before the window host, and the Application last.
        controller.reset();
        player.reset();
        host.reset();
        app.reset();
    }

    // Moves time on a frame at a time, the worker keeping up, for `seconds` of virtual time.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            // Before each step, the loop runs until the player says it is likely to keep up, or
            // until the limit of 2 passes.
            testsupport::runLoopUntil(loop, [this] { return player->isLikelyToKeepUp(); }, 2);
            loop.advance(1.0 / 30);
        }
    }

    struct Dismissable : VideoPlayerViewController {
        int dismissals = 0;
        void viewWillDisappear(bool animated) override {
            VideoPlayerViewController::viewWillDisappear(animated);
            // The base class runs first, and only a disappearance that is a dismissal is counted.
            if (isBeingDismissed()) {
                ++dismissals;
            }
        }
    };

    testsupport::ScratchDirectory dir;
    std::string video;
    VirtualClock clock;
    RunLoop loop{clock};
    std::unique_ptr<Application> app;
    std::unique_ptr<ui::WindowHost> host;
    std::shared_ptr<VideoPlayer> player;
    std::shared_ptr<Dismissable> controller;
    gl::Image frame;
    bool gameDraws = true;
    int ended = 0;
};

TEST_F(VideoPlayerScreenTest, ShowsThePictureAspectFitWithItsControlsOverTheGame) {
    player->load(video);
    ASSERT_TRUE(testsupport::runLoopUntil(loop, [this] { return player->status() != VideoPlayer::Status::Unknown; }));
    ASSERT_TRUE(host->window().rootViewController()->present(controller, false));
    player->play();
    app->start();
    run(0.45);
    ASSERT_EQ(frame.width, 480);
    ASSERT_EQ(frame.height, 720);
    // 64 × 48 fills the 480 pixel width: rows 180 to 540. Picture 4 has its bar at 32..40 of 64.
    EXPECT_NEAR(player->picture()->time, 0.4, 1e-6);
    // 64 scaled to 480 is ×7.5, so the bar at 32..40 covers x 240..300. x 270 is inside it and x
    // 450 is outside, while y 360 is the middle of rows 180..540.
    const auto ground = frame.pixel(450, 360);
    EXPECT_GT(ground[0], 120) << "dark red ground";
    EXPECT_LT(ground[1], 60);
    const auto bar = frame.pixel(270, 360);
    EXPECT_GT(bar[0], 200) << "bright bar";
    EXPECT_GT(bar[1], 150);
    // Row 100 lies above the picture's first row, 180.
    const auto band = frame.pixel(450, 100);
    EXPECT_LT(band[0] + band[1] + band[2], 10) << "black above the picture, not the game's blue";
    ui::TestDriver driver(host->window());
    const ui::View* done = driver.findText("Done");
    ASSERT_NE(done, nullptr);
    // The button's frame is in points, so ×2 gives pixels; the sample is 4 pixels in from its left
    // edge, at its middle row.
    const auto button = frame.pixel(static_cast<int>(done->frameInWindow().minX() * 2) + 4,
                                    static_cast<int>(done->frameInWindow().midY() * 2));
    EXPECT_GT(button[0], 10) << "the controls' grey over the black band";
    EXPECT_LT(button[0], 60);

    std::string error;
    // Saves the frame as a test artifact, where it can be looked at.
    EXPECT_TRUE(writePng(testsupport::artifactPath("video-player.png"), frame, &error)) << error;
}

TEST_F(VideoPlayerScreenTest, PlayingFramesArePresentedEvenWhenTheGameDrawsNone) {
    gameDraws = false;
    player->load(video);
    ASSERT_TRUE(testsupport::runLoopUntil(loop, [this] { return player->status() != VideoPlayer::Status::Unknown; }));
    ASSERT_TRUE(host->window().rootViewController()->present(controller, false));
    app->start();
    run(0.1);
    const auto first = app->presentedFrameCount();
    EXPECT_GE(first, 1u) << "the first picture";
    run(0.3);
    // While paused no new picture is due, so 0.3 s must add no frames.
    EXPECT_EQ(app->presentedFrameCount(), first) << "paused: nothing new to show";
    player->play();
    run(0.5);
    // Half a second at ten pictures a second brings about five new pictures, so at least four more
    // frames are required.
    EXPECT_GE(app->presentedFrameCount(), first + 4) << "a frame for each new picture";
}

TEST_F(VideoPlayerScreenTest, DoneClosesThePlayerAndPausesIt) {
    player->load(video);
    ASSERT_TRUE(testsupport::runLoopUntil(loop, [this] { return player->status() != VideoPlayer::Status::Unknown; }));
    ui::TestDriver driver(host->window());
    ASSERT_TRUE(host->window().rootViewController()->present(controller, false));
    player->play();
    run(0.3);
    EXPECT_EQ(controller->playButton()->currentTitle(), "Pause") << "the controls follow within a quarter second";
    ASSERT_TRUE(driver.tapText("Done"));
    EXPECT_EQ(driver.presentedChain().size(), 1u);
    // Done must dismiss the controller exactly once, leaving only the root in the presented chain.
    EXPECT_EQ(controller->dismissals, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(ended, 0);
}

TEST_F(VideoPlayerScreenTest, TimeTextAndPlayButtonFollowThePlayer) {
    // The times show as m:ss of current over total; 61.9 s truncates to 1:01, and 3600 s shows as
    // 60:00, with the minutes not rolling over into hours.
    EXPECT_EQ(VideoPlayerViewController::timeText(0, 0), "0:00 / 0:00");
    EXPECT_EQ(VideoPlayerViewController::timeText(61.9, 3600), "1:01 / 60:00");
    player->load(video);
    ASSERT_TRUE(testsupport::runLoopUntil(loop, [this] { return player->status() != VideoPlayer::Status::Unknown; }));
    ui::TestDriver driver(host->window());
    ASSERT_TRUE(host->window().rootViewController()->present(controller, false));
    // Before any play, the one-second video shows 0:00 of 0:01.
    EXPECT_EQ(controller->timeLabel()->text(), "0:00 / 0:01");
    ASSERT_TRUE(driver.tapText("Play"));
    EXPECT_TRUE(player->isPlaying());
    // Two seconds is well past the video's one, so it ends once and the button returns to Play.
    run(2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(controller->playButton()->currentTitle(), "Play");
    ASSERT_TRUE(driver.tapText("Play"));
    EXPECT_TRUE(player->isPlaying()) << "at the end, Play starts again from the start";
    EXPECT_LT(player->currentTime(), 0.1);
}

}  // namespace
}  // namespace oskit::media::test
