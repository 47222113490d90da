/*
 * Drives VideoPlayer through the VideoPlayerTest fixture. Each test loads the one-second 64 × 48
 * tiny video or another file, then runs the loop until the ready or failed handler has counted a
 * report. It then steps virtual time a frame at a time with playFor, which records the time of
 * each newly shown picture in shown. The tests check that the status goes from Unknown to
 * ReadyToPlay or Failed once, that ended fires once for each play to the end, that pause and seek
 * hold or move currentTime, and that a later load drops the earlier file's reports.
 */
#include "oskit/media/VideoPlayer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/oskit/media/VideoTestSupport.h"

namespace oskit::media::test {
namespace {

TEST_F(VideoPlayerTest, ReadyThenPlaysInTimeAndEndsOnce) {
    player.load(video);
    // A load alone reports nothing; the status stays Unknown until the loop has run and a report
    // has come.
    EXPECT_EQ(player.status(), VideoPlayer::Status::Unknown);
    ASSERT_TRUE(waitForReport());
    ASSERT_EQ(ready, 1) << failure;
    EXPECT_EQ(player.status(), VideoPlayer::Status::ReadyToPlay);
    EXPECT_NEAR(player.duration(), 1.0, 0.05);
    EXPECT_EQ(player.videoWidth(), 64);
    EXPECT_EQ(player.videoHeight(), 48);
    EXPECT_TRUE(player.hasDuePicture()) << "the first picture shows before playing";

    player.play();
    EXPECT_TRUE(player.isPlaying());
    // playFor returns true only when the condition held before its three seconds of virtual time
    // ran out.
    ASSERT_TRUE(playFor(3, [this] { return ended > 0; }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.atEnd());
    EXPECT_NEAR(player.currentTime(), 1.0, 0.05);
    // The clock moves only in playFor's 1/30 s steps, so the end should land close to the last
    // picture's 0.9 s start plus its tenth of a second.
    EXPECT_NEAR(clock.now(), 1.0, 0.1) << "the end comes when the last picture's time is over";
    // Every picture, in order, each once.
    ASSERT_EQ(shown.size(), 10u);
    // The pictures are a tenth of a second apart: shown[3] is near 0.3 and shown[9] near 0.9, each
    // within 0.01.
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(shown[i], 0.1 * static_cast<double>(i), 0.01);
    }
    // A further second past the end must not fire the ended handler a second time.
    playFor(1);
    EXPECT_EQ(ended, 1);
    player.play();
    EXPECT_FALSE(player.isPlaying()) << "at the end, play does nothing until a seek";
}

TEST_F(VideoPlayerTest, PlayAfterSeekingBackStartsAgainFromZero) {
    player.load(video);
    ASSERT_TRUE(waitForReport());
    player.play();
    ASSERT_TRUE(playFor(3, [this] { return ended > 0; }));
    shown.clear();
    // Seeking back to 0 leaves the at-end state in which play does nothing, so the play call that
    // follows starts at time zero.
    player.seek(0);
    player.play();
    EXPECT_NEAR(player.currentTime(), 0, 1e-9);
    // ended counts both runs, so this waits for the second.
    ASSERT_TRUE(playFor(3, [this] { return ended > 1; }));
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown.front(), 0, 0.01);
    EXPECT_EQ(ended, 2);
}

TEST_F(VideoPlayerTest, PauseHoldsThePositionAndASeekShowsThePictureThere) {
    player.load(video);
    ASSERT_TRUE(waitForReport());
    player.play();
    // Steps of 1/30 s stop near 0.3 s, which is why the held time is allowed 0.05 either way.
    playFor(0.3);
    player.pause();
    const double held = player.currentTime();
    EXPECT_NEAR(held, 0.3, 0.05);
    // A second of virtual time passes while paused, and the position must not move by any amount.
    playFor(1);
    EXPECT_DOUBLE_EQ(player.currentTime(), held);
    EXPECT_EQ(ended, 0);

    // 0.65 falls inside the picture that starts at 0.6, so that picture is shown while currentTime
    // reports the exact target.
    player.seek(0.65);
    // The picture for the seek comes from the worker, so the loop runs until one is due before
    // advancePicture takes it.
    ASSERT_TRUE(testsupport::runLoopUntil(loop, [this] { return player.hasDuePicture(); }));
    ASSERT_TRUE(player.advancePicture());
    EXPECT_NEAR(player.picture()->time, 0.6, 0.01) << "the picture on screen at the target";
    EXPECT_NEAR(player.currentTime(), 0.65, 1e-9);
    player.play();
    ASSERT_TRUE(playFor(1, [this] { return ended > 0; }));
    // Playing resumed at about 1.3 s on the clock (0.3 played plus 1 paused), and 1.0 − 0.65
    // leaves 0.35 s to play.
    EXPECT_NEAR(clock.now() - 1.3, 0.35, 0.1) << "the rest of the video after the seek";
}

TEST_F(VideoPlayerTest, APlayBeforeReadyStartsWhenReady) {
    player.load(video);
    // Play is asked for before the ready report, and it takes effect only once ready has come.
    player.play();
    EXPECT_FALSE(player.isPlaying());
    ASSERT_TRUE(waitForReport());
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(VideoPlayerTest, SoundOnlyFilePlaysToItsEnd) {
    testsupport::EncodedMedia sound;
    sound.frames = 22050;  // 0.5 s
    const std::string path = dir / "tone.ogg";
    ASSERT_TRUE(testsupport::writeEncodedMedia(path, sound));
    player.load(path);
    ASSERT_TRUE(waitForReport());
    ASSERT_EQ(ready, 1) << failure;
    // With no picture stream the width reads 0, while the half second of sound still plays to its
    // end.
    EXPECT_EQ(player.videoWidth(), 0);
    player.play();
    ASSERT_TRUE(playFor(2, [this] { return ended > 0; }));
    EXPECT_NEAR(player.currentTime(), 0.5, 0.05);
}

TEST_F(VideoPlayerTest, FilesThatCannotPlayFailOnce) {
    std::string real;
    {
        std::ifstream in(video, std::ios::binary);
        real.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage.mp4", std::string(5000, 'z')},
        {"empty.mp4", ""},
        {"truncated.mp4", real.substr(0, real.size() / 3)},
        {"text.mp4", "<html>not a video</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same player and handlers serve every case, so the counters are reset for each one.
        ready = failed = 0;
        player.load(dir.write(c.name, c.bytes));
        // Play is called on a file that will fail, to show that it stays not playing after the
        // failure report.
        player.play();
        ASSERT_TRUE(waitForReport());
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(ready, 0);
        EXPECT_EQ(player.status(), VideoPlayer::Status::Failed);
        EXPECT_FALSE(player.failureReason().empty());
        EXPECT_FALSE(player.isPlaying());
        // Another half second must bring no second failure and no ended report.
        playFor(0.5);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(ended, 0);
    }
    failed = 0;
    // A path where no file exists is refused with the Failed status as well.
    player.load(dir / "missing.mp4");
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(player.status(), VideoPlayer::Status::Failed);
}

TEST_F(VideoPlayerTest, ANewFileDropsTheOldOnesReports) {
    // The second load comes before the loop has run, and the garbage file's failure must never be
    // reported.
    player.load(dir.write("garbage.mp4", std::string(5000, 'z')));
    player.load(video);
    ASSERT_TRUE(waitForReport());
    // The condition never holds, so the loop runs for the whole 0.2 s, giving any stale report
    // time to arrive.
    testsupport::runLoopUntil(loop, [] { return false; }, 0.2);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ready, 1);
}

// What plays is the file there at the load: a file put in its place right after, or the close of
// the caller's open file whose name was given, changes nothing.
TEST_F(VideoPlayerTest, TheFileThereAtTheLoadIsTheOnePlayed) {
    const std::string path = dir / "swapped.mp4";
    std::filesystem::copy_file(video, path);
    player.load(path);
    // The copy is renamed away and garbage is written under its old name before the loop runs;
    // ready must still come, so the player plays the file the name pointed to at the load.
    std::filesystem::rename(path, dir / "kept.mp4");
    dir.write("swapped.mp4", std::string(5000, 'z'));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(ready, 1) << failure;
    EXPECT_EQ(failed, 0);

    ready = 0;
    const int fd = ::open(video.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // /proc/self/fd/N names the test's own descriptor, which is closed right after the load; ready
    // is still expected, so playing cannot depend on that descriptor staying open.
    player.load("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(ready, 1) << failure;
    EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace oskit::media::test
