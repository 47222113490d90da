#include <gtest/gtest.h>

#include <string>

#include "runtime/services/requests/ScriptRequestFunctions.h"
#include "tests/runtime/services/media/MediaTestSupport.h"

namespace tavix::test {
namespace {

// The web-game adapter's media elements over a real audio engine. Every event of the element
// `a` goes into `events` by its type.
class WebGameMediaTest : public MediaEngineTest {
protected:
    void SetUp() override {
        installScriptRequestFunctions();
        MediaEngineTest::SetUp();
        runWebGameAdapter();
    }
};

TEST_F(WebGameMediaTest, AudioLoadsPlaysAndEndsLikeABrowserElement) {
    eval("var a = watch(new Audio(tonePath)); var played = 'pending';");
    EXPECT_EQ(events(), "loadstart");
    EXPECT_EQ(evalText("isNaN(a.duration) && a.paused && a.readyState === 0"), "true");
    pump(2);
    EXPECT_EQ(events(), "loadstart,durationchange,loadedmetadata,loadeddata,canplay,canplaythrough");
    EXPECT_EQ(evalText("a.duration"), "0.5");
    eval("events = []; a.play().then(function () { played = 'resolved'; });");
    EXPECT_EQ(evalText("played + ',' + a.paused"), "resolved,false");
    pump(70);
    EXPECT_EQ(events(), "play,playing,pause,ended");
    EXPECT_EQ(evalText("a.ended && a.paused"), "true");
}

TEST_F(WebGameMediaTest, PlayBeforeLoadResolvesWhenTheSoundStarts) {
    eval("var a = watch(document.createElement('audio')); var played = 'pending';"
         "a.src = tonePath; a.play().then(function () { played = 'resolved'; });");
    EXPECT_EQ(evalText("played + ',' + a.paused"), "pending,false");
    pump(2);
    EXPECT_EQ(evalText("played"), "resolved");
    EXPECT_EQ(evalText("events.indexOf('canplay') < events.indexOf('play') && events.indexOf('playing') > 0"),
              "true");
}

TEST_F(WebGameMediaTest, UndecodableSourceGivesErrorAndRejectsPlay) {
    const std::string garbage = dir.write("garbage.mp3", std::string(3000, 'z'));
    eval(("var a = watch(new Audio('" + garbage + "')); var played = 'pending';").c_str());
    pump(2);
    eval("a.play().catch(function (e) { played = e.name; });");
    EXPECT_EQ(evalText("events.join() + '|' + a.error.code + '|' + played"), "loadstart,error|4|NotSupportedError");
}

TEST_F(WebGameMediaTest, ElementShapeAndNoWebAudio) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"document.createElement('audio') instanceof HTMLAudioElement", "true"},
        {"new Audio() instanceof HTMLMediaElement", "true"},
        {"document.createElement('video') instanceof HTMLVideoElement", "true"},
        {"new Audio().canPlayType('audio/mpeg')", "probably"},
        {"new Audio().canPlayType('audio/ogg; codecs=vorbis')", "maybe"},
        {"new Audio().canPlayType('audio/x-unknown')", ""},
        // Engines probe for the Web Audio API and fall back to elements when it is missing.
        {"typeof AudioContext + ',' + typeof webkitAudioContext", "undefined,undefined"},
        {"var m = new Audio(tonePath); m.muted = true; m.volume = 0.5; [m.muted, m.volume, m._native.volume].join()",
         "true,0.5,0"},
        {"try { new Audio().volume = 2; 'no' } catch (e) { e.name }", "IndexSizeError"},
        {"new Audio().buffered.length", "0"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(evalText(expression), expected) << expression;
    }
}

}  // namespace
}  // namespace tavix::test
