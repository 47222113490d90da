#include <gtest/gtest.h>

#include <string>

#include "oskit/foundation/PercentEscape.h"
#include "runtime/core/Base64.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/services/media/DataUrlSounds.h"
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
    // As in a browser the events come on later tasks, none while the script runs.
    eval("var a = watch(new Audio(tonePath)); var played = 'pending';");
    EXPECT_EQ(events(), "");
    EXPECT_EQ(evalText("isNaN(a.duration) && a.paused && a.readyState === 0"), "true");
    pump(3);
    EXPECT_EQ(events(), "loadstart,durationchange,loadedmetadata,loadeddata,canplay,canplaythrough");
    EXPECT_EQ(evalText("a.duration"), "0.5");
    eval("events = []; a.play().then(function () { played = 'resolved'; });");
    EXPECT_EQ(evalText("played + ',' + a.paused + ',' + events.length"), "pending,false,0");
    pump(2);
    EXPECT_EQ(evalText("played"), "resolved");
    pump(70);
    EXPECT_EQ(events(), "play,playing,pause,ended");
    EXPECT_EQ(evalText("a.ended && a.paused"), "true");
}

TEST_F(WebGameMediaTest, PlayBeforeLoadResolvesWhenTheSoundStarts) {
    eval("var a = watch(document.createElement('audio')); var played = 'pending';"
         "a.src = tonePath; a.play().then(function () { played = 'resolved'; });");
    EXPECT_EQ(evalText("played + ',' + a.paused"), "pending,false");
    pump(4);
    EXPECT_EQ(evalText("played"), "resolved");
    // As in a browser: play() fires "play" at once, "playing" once the sound has loaded and starts.
    EXPECT_EQ(evalText("events.indexOf('play') < events.indexOf('canplay') &&"
                       " events.indexOf('canplay') < events.indexOf('playing')"),
              "true");
}

TEST_F(WebGameMediaTest, UndecodableSourceGivesErrorAndRejectsPlay) {
    const std::string garbage = dir.write("garbage.mp3", std::string(3000, 'z'));
    eval(("var a = watch(new Audio('" + garbage + "')); var played = 'pending';").c_str());
    pump(3);
    eval("a.play().catch(function (e) { played = e.name; });");
    pump(1);
    EXPECT_EQ(evalText("events.join() + '|' + a.error.code + '|' + played"), "loadstart,error|4|NotSupportedError");
}

// A sound given as a data: URL plays as the same file would (it used to be looked for as a file
// under the resources, and play() was rejected); one that does not decode, or is over the size
// bound, is an error the game hears, with nothing decoded.
TEST_F(WebGameMediaTest, DataUrlSoundsPlayAndBadOnesFail) {
    const ByteBuffer wav = readFile(tone);
    ASSERT_GT(wav.size(), 0u);
    const std::string base64 = base64Encode(wav.data(), wav.size());
    const std::string oversized(DataUrlSounds::kMaxBytes / 3 * 4 + 400, 'A');
    const struct {
        const char* name;
        std::string url;
        const char* expected;
    } cases[] = {
        {"base64 wav", "data:audio/wav;base64," + base64, "canplay|resolved"},
        {"base64 marker in capitals, no type", "data:;BASE64," + base64, "canplay|resolved"},
        {"percent-encoded wav",
         "data:audio/wav," + oskit::percentEscaped(std::string_view(reinterpret_cast<const char*>(wav.data()),
                                                                     wav.size()), ""),
         "canplay|resolved"},
        {"not a sound", "data:audio/wav;base64,bm90IGEgc291bmQ=", "error|NotSupportedError"},
        {"no comma", "data:audio/wav;base64", "error|NotSupportedError"},
        {"over the bound", "data:audio/wav;base64," + oversized, "error|NotSupportedError"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        eval(("events = []; var a = watch(new Audio('" + row.url + "')); var played = 'pending';"
              "a.play().then(function () { played = 'resolved'; }, function (e) { played = e.name; });")
                 .c_str());
        pump(5);
        EXPECT_EQ(evalText("(events.indexOf('canplay') >= 0 ? 'canplay' : events.indexOf('error') >= 0 ? "
                           "'error' : events.join()) + '|' + played"),
                  row.expected);
        eval("a.pause();");
    }
    // A URL that gives no sound says why, and nothing about a folder tried in its place.
    for (const LogLine& line : linesWithTag("ERROR")) {
        EXPECT_EQ(line.text.find("Is a directory"), std::string::npos) << line.text;
    }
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
        {"try { new Audio().volume = 2; 'no' } catch (e) { e.name }", "IndexSizeError"},
        {"new Audio().buffered.length", "0"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(evalText(expression), expected) << expression;
    }
    // Muted, the sound plays silent whatever its volume.
    eval("var m = new Audio(tonePath); m.muted = true; m.volume = 0.5;");
    pump(3);
    EXPECT_EQ(evalText("[m.muted, m.volume, m._native.volume].join()"), "true,0.5,0");
}

}  // namespace
}  // namespace tavix::test
