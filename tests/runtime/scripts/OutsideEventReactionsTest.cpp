// The promise reactions a listener of an event from outside queues run before the next listener
// and before the events that follow, as a browser runs its microtask checkpoint after each
// listener: the host's messages, sensors, the window's resize and visibility changes and messages
// posted to the window or a port, in the web adapter, the mini-game one, and the mini-game one
// over the web one (whose hooks both answer). Both ways there are run: the engine's checkpoint
// after each listener, which sees the continuation of an async function awaiting a plain value,
// and the hand-over to the native side when the watch saw reactions queued (the checkpoint turned
// off), which sees one awaiting a promise.
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptBundle.h"
#include "runtime/core/Timers.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

enum AdapterKind : unsigned { kWeb = 1, kMiniGame = 2, kLocalPage = 4 };

struct Setup {
    const char* name;
    AdapterKind adapter;
    bool checkpoint;
};

void PrintTo(const Setup& setup, std::ostream* out) {
    *out << setup.name;
}

class OutsideEventReactions : public EngineTest, public ::testing::WithParamInterface<Setup> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!GetParam().checkpoint) {
            setOptionString("reactionCheckpoint", "NO");
        }
        timers = std::make_unique<Timers>([] { return 0.0; });
        Timers::setCurrent(timers.get());
        native.setRunMode(GetParam().adapter == kMiniGame ? 1 : 0);
        start();
        eval("['startSensor', 'stopSensor'].forEach(function (name) { tavix_native[name] = function () {}; });");
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        if (GetParam().adapter != kMiniGame) {
            engine->runScript(std::string(bundle.script(ScriptBundle::WebGame)).c_str(), "tavix://native/WebGame.js", 0);
        }
        if (GetParam().adapter != kWeb) {
            engine->runScript(std::string(bundle.script(ScriptBundle::WAGame)).c_str(), "tavix://native/WAGame.js", 0);
        }
        ASSERT_TRUE(linesWithTag("ERROR").empty()) << linesWithTag("ERROR")[0].text;
        // `first` starts async work it does not await: its continuation is to run before the
        // next listener. Without the checkpoint only one waiting for a promise is seen.
        const std::string wait = GetParam().checkpoint ? "0" : "Promise.resolve()";
        // Listeners of the cases before stay in place and do nothing.
        eval(("var log = [], row = 0;"
              "function first(name) { var mine = row; return function () { if (mine !== row) { return; }"
              "  log.push(name); (async function () { await " + wait + "; log.push(name + ' awaited'); })(); }; }"
              "function second(name) { var mine = row; return function () { if (mine === row) { log.push(name); } }; }"
              "function globalEvent(cmd, data) { tavix_native.invokeCallback(JSON.stringify({"
              "  functionName: 'RTGlobalEvent', value: JSON.stringify({ cmd: cmd, data: data }) })); }")
                 .c_str());
    }
    void TearDown() override {
        timers.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<Timers> timers;
};

struct EventCase {
    const char* name;
    // The adapters the case applies to.
    unsigned adapters;
    const char* listeners;
    // Run as one call; then the due timers run, as in the frame step.
    const char* deliver;
    const char* expected;
};

TEST_P(OutsideEventReactions, RunBeforeTheNextListener) {
    const unsigned web = kWeb | kLocalPage, miniGame = kMiniGame | kLocalPage;
    const std::vector<EventCase> cases = {
        {"a global event from the host", web,
         "addEventListener('RTGlobalEvent', first('global 1')); addEventListener('RTGlobalEvent', second('global 2'))",
         "globalEvent('Other', {})", "global 1,global 1 awaited,global 2"},
        {"a sensor's reading, before the global event's listeners", web,
         "addEventListener('devicemotion', first('motion 1')); addEventListener('devicemotion', second('motion 2'));"
         "addEventListener('RTGlobalEvent', second('global'))",
         "globalEvent('AccelerometerChange', { x: 0, y: 0, z: -1 })", "motion 1,motion 1 awaited,motion 2,global"},
        {"the window's resize", web,
         "addEventListener('resize', first('resize 1')); addEventListener('resize', second('resize 2'))",
         "tavix_native.onResize()", "resize 1,resize 1 awaited,resize 2"},
        {"the page hidden, then the window's blur", web,
         "document.addEventListener('visibilitychange', first('hidden 1'));"
         "document.onvisibilitychange = first('hidden 2'); addEventListener('blur', second('blur'))",
         "tavix_native.onPause()", "hidden 1,hidden 1 awaited,hidden 2,hidden 2 awaited,blur"},
        {"a message posted to the window", web,
         "addEventListener('message', first('message 1')); onmessage = second('message 2')",
         "postMessage('m')", "message 1,message 1 awaited,message 2"},
        {"a message posted to a port", web,
         "var channel = new MessageChannel(); channel.port2.addEventListener('message', first('port 1'));"
         "channel.port2.onmessage = second('port 2')",
         "channel.port1.postMessage('m')", "port 1,port 1 awaited,port 2"},
        {"the game hidden", miniGame, "WAGame.onHide(first('hide 1')); WAGame.onHide(second('hide 2'))",
         "tavix_native.onPause()", "hide 1,hide 1 awaited,hide 2"},
        {"the game's window resized", miniGame,
         "WAGame.onWindowResize(first('size 1')); WAGame.onWindowResize(second('size 2'))", "tavix_native.onResize()",
         "size 1,size 1 awaited,size 2"},
        {"a sensor's reading to the game", miniGame,
         "WAGame.onAccelerometerChange(first('motion 1')); WAGame.onAccelerometerChange(second('motion 2'))",
         "globalEvent('AccelerometerChange', { x: 0, y: 0, z: -1 })", "motion 1,motion 1 awaited,motion 2"},
        {"both adapters' listeners of one hook, the page's first", kLocalPage,
         "addEventListener('resize', first('resize 1')); addEventListener('resize', second('resize 2'));"
         "WAGame.onWindowResize(first('size 1')); WAGame.onWindowResize(second('size 2'))",
         "tavix_native.onResize()", "resize 1,resize 1 awaited,resize 2,size 1,size 1 awaited,size 2"},
    };
    for (const EventCase& row : cases) {
        if (!(row.adapters & GetParam().adapter)) {
            continue;
        }
        SCOPED_TRACE(row.name);
        eval("log = []; ++row;");
        eval(row.listeners);
        eval(row.deliver);
        timers->update();
        EXPECT_EQ(evalText("log.join()"), row.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, OutsideEventReactions,
                         ::testing::Values(Setup{"web", kWeb, true}, Setup{"web_handover", kWeb, false},
                                           Setup{"minigame", kMiniGame, true},
                                           Setup{"minigame_handover", kMiniGame, false},
                                           Setup{"localpage", kLocalPage, true},
                                           Setup{"localpage_handover", kLocalPage, false}),
                         [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

// A delivery whose rest hands over without end is given up at the bound and reported, and the
// deliveries after it do not wait behind it. The script is the same in every adapter; the bound
// is lowered, as the default takes a million calls.
class EndlessHandOver : public OutsideEventReactions {
protected:
    void SetUp() override {
        setOptionString("script.handOverLimit", "1000");
        OutsideEventReactions::SetUp();
    }
};

TEST_P(EndlessHandOver, IsGivenUpAndLaterDeliveriesRun) {
    eval("var turns = 0, outside = tavix_native._outside;"
         "var endless = outside.entry(function () { outside.run(function () {"
         "  ++turns; Promise.resolve().then(function () {}); return true; }); });");
    eval("endless()");
    EXPECT_EQ(evalText("turns"), "1001");
    bool reported = false;
    for (const LogLine& line : linesWithTag("ERROR")) {
        reported = reported || line.text.find("handed its rest over 1000 times") != std::string::npos;
    }
    EXPECT_TRUE(reported);

    eval("log = []; ++row;"
         "addEventListener('resize', first('resize 1')); addEventListener('resize', second('resize 2'))");
    eval("tavix_native.onResize()");
    timers->update();
    EXPECT_EQ(evalText("log.join()"), "resize 1,resize 1 awaited,resize 2");
}

INSTANTIATE_TEST_SUITE_P(Adapters, EndlessHandOver, ::testing::Values(Setup{"web_handover", kWeb, false}),
                         [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

// A listener stopped at the script time limit ends its delivery without the delivery's own
// clean-up (the engine's termination skips finally blocks): the deliveries after it still run
// each listener's reactions before the next, whether it was stopped inside a listener or in the
// adapter's work between two.
class StoppedListener : public OutsideEventReactions {
protected:
    void SetUp() override {
        // CPU time per entry into script: loading the adapters is one entry too, and under the
        // sanitizers on a slow machine it took more than 200 ms.
        setOptionString("script.timeLimit", "2000");
        OutsideEventReactions::SetUp();
    }
};

TEST_P(StoppedListener, LeavesLaterDeliveriesTheirReactionsPerListener) {
    const char* stops[] = {
        "var mine = row; addEventListener('resize', function () { if (mine === row) { for (;;) {} } });"
        "tavix_native.onResize()",
        "tavix_native._outside.entry(function () { tavix_native._outside.run(function () { for (;;) {} }); })()",
    };
    for (const char* stop : stops) {
        SCOPED_TRACE(stop);
        eval("++row;");
        eval(stop);
        timers->update();
        eval("log = []; ++row;"
             "addEventListener('resize', first('resize 1')); addEventListener('resize', second('resize 2'))");
        eval("tavix_native.onResize()");
        timers->update();
        EXPECT_EQ(evalText("log.join()"), "resize 1,resize 1 awaited,resize 2");
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, StoppedListener,
                         ::testing::Values(Setup{"web", kWeb, true}, Setup{"web_handover", kWeb, false}),
                         [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavix::test
