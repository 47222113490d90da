#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "oskit/media/AudioSession.h"
#include "runtime/core/ScriptBundle.h"
#include "runtime/core/Timers.h"
#include "runtime/services/files/GameFileAccess.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/MediaSystem.h"
#include "runtime/services/media/NativeAudio.h"
#include "tests/runtime/core/ScriptTestSupport.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/media/MediaFixtures.h"

namespace tavix::mediatest {

// OpenAL's null output for every test of this program: no sound reaches a speaker, and the mix
// still runs at the pace of real time. Set before the first OpenAL call, which reads it.
inline const bool kNullAudioOutput = (setenv("ALSOFT_DRIVERS", "null", 0), true);

}  // namespace tavix::mediatest

namespace tavix::test {

// A context with the audio of a real one.
class MediaContext : public RecordingContext {
public:
    MediaContext() : media(this) { media.init(); }
    MediaSystem* mediaSystem() const override { return const_cast<MediaSystem*>(&media); }
    MediaSystem media;
};

// Every callback of an element goes into `log` by its name without "on".
constexpr const char* kPrelude = R"(
var log = [];
function makeAudio() {
    var audio = new tavix_native.NativeAudio();
    var callbacks = {};
    ["onCanplay", "onEnd", "onError", "onTimeUpdate", "onPlay", "onPause", "onStop", "onWaiting",
     "onSeeking", "onSeeked"].forEach(function (name) {
        callbacks[name] = function () { log.push(name.slice(2)); };
    });
    audio.setCallbackObject(callbacks);
    return audio;
}
tavix_native.invokeCallback = function (json) { log.push(JSON.parse(json).value); };
)";

class MediaEngineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The scratch folder is the game's own: its scripts play files from there.
        GameFileAccess::setGameFolder(dir.path());
        oskit::media::AudioSession::shared().reset();
        installMediaClasses();
        context = std::make_unique<MediaContext>();
        NativeContext::setCurrent(context.get());
        // Script timers on a clock pump() moves: media elements queue their events as tasks.
        timers = std::make_unique<Timers>([this] { return now; });
        Timers::setCurrent(timers.get());
        engine = std::make_unique<ScriptEngine>(context.get());
        engine->init();
        eval(kPrelude);
        tone = dir / "tone.wav";
        ASSERT_TRUE(testsupport::writeSineWav(tone, 8000, 1, 4000, 440));  // 0.5 s
        eval(("var tonePath = '" + tone + "';").c_str());
    }
    void TearDown() override {
        if (engine) {
            engine->destroy();
            engine.reset();
        }
        context.reset();
        Timers::setCurrent(nullptr);
        timers.reset();
        GameFileAccess::setGameFolder(std::string());
        EngineTest::TearDown();
    }
    AudioEngine& audio() { return *context->media.engine(); }
    std::unique_ptr<Timers> timers;
    double now = 0;
    // `count` updates 10 ms apart.
    void pump(int count) {
        for (int i = 0; i < count; ++i) {
            context->media.update(0.01);
            runTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The script timers due in the next 10 ms of the tests' clock.
    void runTimers() {
        now += 10;
        timers->update();
    }
    // Loads the tone into `name` and waits for its onCanplay; the log starts empty after it.
    void loadTone(const char* name, const std::string& extra = "") {
        eval(("var " + std::string(name) + " = makeAudio();" + extra + name + ".load('" + tone + "');")
                 .c_str());
        pump(2);
        eval("log = [];");
    }
    std::string log() { return evalText("log.join()"); }
    // Runs the web-game adapter; `watch(element)` then records every media event of the element
    // into `events` by its type, and events() reads them.
    void runWebGameAdapter() {
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        for (size_t i = 0; i < ScriptBundle::kScriptCount; ++i) {
            if (ScriptBundle::scriptName(i) == "WebGame.js") {
                engine->runScript(std::string(bundle.script(i)).c_str(), "tavix://native/WebGame.js", 0);
            }
        }
        ASSERT_TRUE(linesWithTag("ERROR").empty()) << linesWithTag("ERROR")[0].text;
        eval(R"(
var events = [];
var mediaEvents = ["loadstart", "durationchange", "loadedmetadata", "loadeddata", "canplay", "canplaythrough",
    "play", "playing", "pause", "ended", "error", "waiting", "seeking", "seeked", "volumechange"];
function watch(element) {
    mediaEvents.forEach(function (type) {
        element.addEventListener(type, function () { events.push(type); });
    });
    return element;
}
)");
    }
    std::string events() { return evalText("events.join()"); }

    std::unique_ptr<MediaContext> context;
    testsupport::ScratchDirectory dir;
    std::string tone;
};

}  // namespace tavix::test
