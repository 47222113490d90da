/*
 * Tests the script-facing native audio element against a real media system whose OpenAL output is
 * the null driver. Each test drives scripts through eval, advances engine updates and script
 * timers together with pump, and reads the callback names the prelude pushed into the script log;
 * most start from loadTone, which leaves the log empty after onCanplay. A parameterised suite
 * checks callback order for short call sequences. The remaining tests cover end of sound and
 * looping, unreadable and refused files and the lines they log, property defaults, host
 * interruptions, and a second load.
 */
#include "runtime/services/media/NativeAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "oskit/media/AudioSession.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/MediaSystem.h"
#include "tests/runtime/core/ScriptTestSupport.h"
#include "tests/runtime/services/media/MediaTestSupport.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/media/MediaFixtures.h"
#include "tests/runtime/services/files/GameFolderSandbox.h"

namespace tavix::test {
namespace {

// One case of the order suite; its name also becomes the test's name through the generator passed
// to INSTANTIATE_TEST_SUITE_P, so names must be unique identifiers.
struct OrderCase {
    const char* name;
    // Run one after the other; "~" runs two engine updates instead.
    std::vector<const char*> steps;
    // The log joined with commas after all steps, such as "Play,false" when play is followed by
    // pushing a.paused; an empty string means no callback came at all.
    const char* expected;
};

using NativeAudioTest = MediaEngineTest;

class NativeAudioOrder : public NativeAudioTest, public ::testing::WithParamInterface<OrderCase> {};

// Since loadTone clears the log, the expected text holds only what the steps caused, and no script
// error may have been logged meanwhile.
TEST_P(NativeAudioOrder, CallbacksComeInTheirOrder) {
    loadTone("a");
    for (const char* step : GetParam().steps) {
        if (std::string(step) == "~") {
            // Two 10 ms updates let queued event tasks fire and the engine move on, so callbacks
            // sent later than the call show up after this step.
            pump(2);
        } else {
            eval(step);
        }
    }
    EXPECT_EQ(log(), GetParam().expected);
    EXPECT_TRUE(linesWithTag("JS:ERROR").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NativeAudioOrder,
    ::testing::Values(
        OrderCase{"PlayWhenLoaded", {"a.play(); log.push(a.paused)"}, "Play,false"},
        OrderCase{"Pause", {"a.play()", "~", "log = []; a.pause(); log.push(a.paused)"}, "Pause,true"},
        OrderCase{"StopWhilePlaying", {"a.play()", "~", "log = []; a.stop()"}, "Stop,Seeking,Seeked,Canplay"},
        OrderCase{"StopWithAutoplay",
                  {"a.autoplay = true; a.play()", "~", "log = []; a.stop(); log.push(a.paused)"},
                  "Stop,Seeking,Seeked,Canplay,Play,false"},
        OrderCase{"SeekWhilePlaying", {"a.play()", "~", "log = []; a.currentTime = 0.1"},
                  "Seeking,Waiting,Seeked,Canplay"},
        OrderCase{"SeekWhilePaused", {"a.currentTime = 0.1"}, "Seeking,Seeked"},
        // Nothing left to play: the end still comes, at the next update.
        OrderCase{"PlayFromPastTheEnd", {"a.currentTime = 5; a.play()", "~", "log.push(a.paused)"},
                  "Seeking,Seeked,Play,End,true"},
        OrderCase{"LoadThenPlayBeforeLoaded",
                  {"var b = makeAudio(); b.load(tonePath); b.play(); log.push(b.paused)", "~",
                   "log.push(b.paused)"},
                  "Waiting,true,Canplay,false"},
        OrderCase{"ScriptLoadError", {"a.onLoadError(); a.play(); log.push(a.paused)"}, "Error,true"},
        OrderCase{"StopWhenNotPlayingSendsNothing", {"a.stop(); a.pause()"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NativeAudioTest, EndOfSoundAndLoopRestart) {
    loadTone("a");
    eval("a.play(); log = [];");
    pump(70);
    EXPECT_EQ(log(), "End");
    EXPECT_EQ(evalText("a.paused"), "true");
    eval("log = []; a.loop = true; a.play();");
    pump(70);
    // With loop the sound starts again with no onPlay and keeps playing.
    EXPECT_EQ(evalText("log[0] + ',' + log[1] + ',' + a.paused"), "Play,End,false");
}

// The file is 2000 bytes of 'x', which is not a readable WAV, so the error comes once the load is
// pumped.
TEST_F(NativeAudioTest, UnreadableFileGivesOnErrorAndPlayThenWaits) {
    const std::string garbage = dir.write("garbage.wav", std::string(2000, 'x'));
    eval(("var g = makeAudio(); g.load('" + garbage + "');").c_str());
    pump(2);
    EXPECT_EQ(log(), "Error");
    eval("log = []; g.play();");
    // No pump runs between play and the check, so Waiting is sent synchronously from inside play.
    EXPECT_EQ(log(), "Waiting");
}

// A sound outside the game's roots fails to load as a missing file does.
TEST_F(NativeAudioTest, SoundsLoadOnlyFromTheGamesRoots) {
    std::ifstream wav(tone, std::ios::binary);
    // The sandbox holds the tone's bytes as x.wav, so every allowed case loads a real sound and
    // reports Canplay.
    testing::GameFolderSandbox sandbox("x.wav", std::string(std::istreambuf_iterator<char>(wav), {}));
    for (const auto& c : sandbox.cases()) {
        eval(("log = []; var s = makeAudio(); s.load(" + testing::GameFolderSandbox::scriptLiteral(c.path) + ");")
                 .c_str());
        pump(2);
        EXPECT_EQ(log(), c.allowed ? "Canplay" : "Error") << c.name;
    }
}

// The line a refused sound leaves is the one a missing file leaves: it names the path as given,
// not the resources folder an empty path used to reach ("Is a directory").
TEST_F(NativeAudioTest, RefusedSoundIsLoggedAsAMissingFile) {
    std::ifstream wav(tone, std::ios::binary);
    testing::GameFolderSandbox sandbox("x.wav", std::string(std::istreambuf_iterator<char>(wav), {}));
    // Collects, in log order, only the error lines carrying the audio open failure text.
    auto openFailures = [this] {
        std::vector<std::string> found;
        for (const LogLine& line : linesWithTag("ERROR")) {
            if (line.text.find("Audio:AC Open FAILED") != std::string::npos) {
                found.push_back(line.text);
            }
        }
        return found;
    };
    auto load = [this](const std::string& path) {
        eval(("var s = makeAudio(); s.load(" + testing::GameFolderSandbox::scriptLiteral(path) + ");")
                 .c_str());
        pump(2);
    };
    const std::string absent = sandbox.base() + "/game/absent.wav";
    load(absent);
    ASSERT_EQ(openFailures().size(), 1u);
    // The line for a missing file inside the game folder is the template: each refused case must
    // match it with only the path swapped.
    const std::string missingLine = openFailures()[0];
    EXPECT_NE(missingLine.find(absent + ": No such file or directory"), std::string::npos) << missingLine;
    const std::string outside = sandbox.base() + "/outside/x.wav";
    struct RefusedCase {
        const char* name;
        std::string path;
        std::string logged;
    };
    const std::vector<RefusedCase> cases = {
        {"absolute outside", outside, outside},
        {"dot dot out", sandbox.base() + "/game/../outside/x.wav", sandbox.base() + "/game/../outside/x.wav"},
        {"relative dot dot out", "../../x.wav", getResourcePath() + "/../../x.wav"},
        {"NUL inside", sandbox.base() + "/game/x.wav" + std::string(1, '\0') + "/../../outside/x.wav",
         sandbox.base() + "/game/x.wav\\0/../../outside/x.wav"},
    };
    for (const RefusedCase& c : cases) {
        // Counting first lets each case prove it added exactly one line, and the reload below that
        // it added none.
        const size_t before = openFailures().size();
        eval("log = [];");
        load(c.path);
        EXPECT_EQ(log(), "Error") << c.name;
        const std::vector<std::string> failures = openFailures();
        ASSERT_EQ(failures.size(), before + 1) << c.name;
        std::string expected = missingLine;
        // Replaces the first occurrence of the missing path in the template; everything else in
        // the line must match exactly.
        expected.replace(expected.find(absent), absent.size(), c.logged);
        EXPECT_EQ(failures.back(), expected) << c.name;
        // Loaded again, it fails again without another line, as a missing file does.
        load(c.path);
        EXPECT_EQ(openFailures().size(), before + 1) << c.name;
    }
    // No error line of the whole test may mention a directory, whichever case produced it.
    for (const LogLine& line : linesWithTag("ERROR")) {
        EXPECT_EQ(line.text.find("Is a directory"), std::string::npos) << line.text;
    }
}

TEST_F(NativeAudioTest, PropertiesBeforeAndAfterLoad) {
    eval("var e = makeAudio();");
    // Before any load the element reports zero duration, time and buffered, full volume and
    // paused; assigning NaN leaves volume at 1.
    EXPECT_EQ(evalText("[e.duration, e.currentTime, e.volume, e.paused, e.buffered].join()"), "0,0,1,true,0");
    eval("e.volume = NaN; e.currentTime = NaN;");
    EXPECT_EQ(evalText("e.volume"), "1");
    eval(("e.load('" + tone + "');").c_str());
    pump(2);
    // 4000 frames at 8000 Hz give the 0.5 s duration.
    EXPECT_EQ(evalText("e.duration"), "0.5");
    eval("e.volume = 0.25;");
    EXPECT_EQ(evalText("e.volume"), "0.25");
}

TEST_F(NativeAudioTest, MiniGameHostPauseSendsOnPauseAndInterruptionsReachTheScript) {
    context->setRunMode(1);
    loadTone("a");
    eval("a.play(); log = [];");
    // The began interruption first pauses the playing element, then hands the script a JSON whose
    // value is the command text, which the prelude's invokeCallback pushes.
    oskit::media::AudioSession::shared().interrupt(oskit::media::AudioSession::Interruption::Began);
    EXPECT_EQ(evalText("log.join('|')"), "Pause|{\"cmd\": \"AudioInterruptionBegin\"}");
    // While the engine is paused a mini game's play does nothing.
    eval("log = []; a.play(); log.push(a.paused);");
    EXPECT_EQ(log(), "true");
    oskit::media::AudioSession::shared().interrupt(oskit::media::AudioSession::Interruption::Ended);
    EXPECT_EQ(evalText("log.join('|')"), "true|{\"cmd\": \"AudioInterruptionEnd\"}");
    // The end of the interruption resumes nothing: the element stays paused and no onPlay arrives.
    EXPECT_EQ(evalText("a.paused"), "true");
}

TEST_F(NativeAudioTest, SecondLoadDropsTheOldPlayerSilently) {
    loadTone("a");
    eval("a.play(); log = [];");
    // Loading while playing sends neither onPause nor onStop, and paused is already true right
    // after the call.
    eval(("a.load('" + tone + "'); log.push(a.paused);").c_str());
    pump(1);
    EXPECT_EQ(log(), "true,Canplay");
    // Zero sources in use shows the dropped player gave its source back to the engine.
    EXPECT_EQ(audio().sourcesInUse(), 0);
}

}  // namespace
}  // namespace tavix::test
