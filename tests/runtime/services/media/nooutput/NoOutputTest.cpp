// Sounds in a process where OpenAL opens no output at all, neither a device nor the silent
// stand-in: they still play on the clock and end, as a browser's do without a sound card. Every
// output of this program is one rendered at no rate, which cannot be opened.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "oskit/media/OpenAlOutput.h"
#include "tests/runtime/services/media/MediaTestSupport.h"

namespace tavix::test {
namespace {

using Clock = std::chrono::steady_clock;

class NoOutputTest : public MediaEngineTest {
protected:
    void SetUp() override {
        oskit::media::OpenAlOutput::Rendering none;
        none.rate = 0;
        oskit::media::OpenAlOutput::renderAllOutputs(none);
        MediaEngineTest::SetUp();
        // 1.4 s of 192 kHz stereo: just over 1 MiB, so streamed.
        streamed = dir / "stream.wav";
        ASSERT_TRUE(testsupport::writeSineWav(streamed, 192000, 2, 262144 + 6000, 440));
    }
    // Updates until `done` holds or `seconds` pass; whether it held.
    bool pumpUntil(double seconds, const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < end) {
            pump(1);
        }
        return done();
    }
    double number(const char* source) { return std::stod(evalText(source)); }
    std::string streamed;
};

struct SoundCase {
    const char* name;
    bool streamed;
    double duration;
};

class NoOutputSound : public NoOutputTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(NoOutputSound, PlaysOnTheClockPausesWithTheHostAndEnds) {
    const SoundCase& c = GetParam();
    eval(("var a = makeAudio(); a.load('" + (c.streamed ? streamed : tone) + "');").c_str());
    pump(2);
    ASSERT_EQ(log(), "Canplay");
    eval("log = [];");
    ASSERT_NEAR(number("a.duration"), c.duration, 0.01);
    const auto started = Clock::now();
    eval("a.play();");
    EXPECT_FALSE(audio().hasDevice());
    EXPECT_EQ(audio().sourceCount(), 0);
    EXPECT_EQ(evalText("a.paused"), "false");
    ASSERT_TRUE(pumpUntil(5, [&] { return number("a.currentTime") > 0.1; }));
    EXPECT_EQ(log(), "Play");

    // The host's pause holds the sound where it is; the resume goes on from there.
    audio().pause();
    const double held = number("a.currentTime");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pump(2);
    EXPECT_EQ(number("a.currentTime"), held);
    EXPECT_EQ(log(), "Play");
    const auto resumed = Clock::now();
    audio().resume();

    ASSERT_TRUE(pumpUntil(10, [&] { return log() == "Play,End"; })) << log();
    const double heard = std::chrono::duration<double>(Clock::now() - resumed).count();
    EXPECT_GE(heard, c.duration - held - 0.05);
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - started).count(), c.duration + 0.3 - 0.05);
    EXPECT_EQ(evalText("a.paused"), "true");
    EXPECT_EQ(audio().playingCount(), 0u);

    // Played again, it ends again; so does a loop, which starts over at each end.
    eval("log = []; a.loop = true; a.play();");
    ASSERT_TRUE(pumpUntil(10, [&] { return log() == "Play,End,End"; })) << log();
    EXPECT_EQ(evalText("a.paused"), "false");
    EXPECT_FALSE(audio().hasDevice());
}

INSTANTIATE_TEST_SUITE_P(Sounds, NoOutputSound,
                         ::testing::Values(SoundCase{"Whole", false, 0.5}, SoundCase{"Streamed", true, 1.4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoOutputTest, ManySoundsAtOnceAllEndAndTheFailedOutputIsSaidOnce) {
    eval(
        "var all = []; for (var i = 0; i < 30; ++i) { var e = makeAudio(); e.load(tonePath); all.push(e); }"
        "function ends() { return log.filter(function (x) { return x === 'End'; }).length; }");
    pump(2);
    eval("log = []; all.forEach(function (e) { e.play(); });");
    ASSERT_TRUE(pumpUntil(10, [&] { return evalText("ends()") == "30"; }));
    size_t said = 0;
    for (const LogLine& line : linesWithTag("ERROR")) {
        said += line.text.find("no output could be opened") != std::string::npos;
    }
    EXPECT_EQ(said, 1u);
}

}  // namespace
}  // namespace tavix::test
