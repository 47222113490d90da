// The mini-game adapter in a real engine in the mini-game run mode, with frames and timers driven
// by hand: the callback convention, listener lists, timers and animation frames, touches, the
// keyboard bar's reports, sensors and the host's messages. Native functions the adapter calls are
// replaced by recorders where the test needs to see the call.
#include "runtime/core/ScriptBundle.h"
#include "runtime/core/Timers.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <memory>
#include <string>

namespace tavix::test {
namespace {

// Runs the adapter with a clock that only frame() advances: the Timers read the member `now`, so
// no timer or animation frame fires unless a test steps a frame.
class WAGameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The lambda captures this and reads `now` on each call, so a change made by frame() is
        // seen right away.
        timers = std::make_unique<Timers>([this] { return now; });
        Timers::setCurrent(timers.get());
        native.setRunMode(1);
        start();
        // Recorders in place of the native calls, and a text input that logs what it is asked.
        eval(
            "var log = [], calls = [];"
            "['startSensor', 'stopSensor', 'setFrameRate', 'vibrate'].forEach(function (name) {"
            "  tavix_native[name] = function () { calls.push(name + '(' + [].join.call(arguments) + ')'); };"
            "});"
            "tavix_native.textInput = {"
            "  show: function (type, id, json) { calls.push('show(' + type + ',' + id + ',' + json + ')'); },"
            "  hide: function () { calls.push('hide()'); },"
            "  setText: function (text, colour) { calls.push('setText(' + text + ',' + colour + ')'); } };");
        // The recorders are put on tavix_native before the adapter script runs, so the adapter
        // finds them already there when it loads.
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        const std::string source(bundle.script(ScriptBundle::WAGame));
        engine->runScript(source.c_str(), "tavix://native/WAGame.js", 0);
        ASSERT_TRUE(linesWithTag("ERROR").empty()) << linesWithTag("ERROR")[0].text;
        // Same convention as the file tests: every callback pushes a tag-prefixed line into log,
        // which takeLog drains.
        eval(
            "function cb(tag) { return {"
            "  success: function (r) { log.push(tag + ' ok ' + JSON.stringify(r)); },"
            "  fail: function (r) { log.push(tag + ' fail ' + r.errMsg); },"
            "  complete: function () { log.push(tag + ' complete'); } }; }");
    }
    // The timers are freed before the engine is torn down.
    void TearDown() override {
        timers.reset();
        EngineTest::TearDown();
    }

    // One frame step: the clock moves on, the adapter's onTick, then the due timers.
    std::string frame(double milliseconds = 16) {
        now += milliseconds;
        // onTick is given the absolute clock value, not the step. In these tests it returns "true"
        // on frames where animation-frame callbacks ran and "false" when none were queued.
        const std::string call = "String(tavix_native.onTick(" + std::to_string(now) + "))";
        std::string result;
        // A frame goes on over several calls (-1) so that promise reactions run between callbacks.
        do {
            result = evalText(call.c_str());
        } while (result == "-1");
        // Timers run after onTick, which is why a frame's animation callbacks log before its
        // timeouts and intervals.
        timers->update();
        return result;
    }
    // splice empties the array while reading it, so each check sees only the lines logged since
    // the last one.
    std::string takeLog() { return evalText("log.splice(0, log.length).join(' | ')"); }
    std::string takeCalls() { return evalText("calls.splice(0, calls.length).join(' | ')"); }

    std::unique_ptr<Timers> timers;
    double now = 0;
};

TEST_F(WAGameTest, CallbacksComeAfterTheCallSuccessOrFailThenComplete) {
    eval(
        "WAGame.getSystemInfo(cb('info'));"
        "WAGame.closeSocket(cb('close'));"
        "WAGame.getNetworkType({ success: function (r) { log.push(r.networkType); throw new Error('boom'); },"
        "  complete: function () { log.push('complete after a throw'); } });"
        "log.push('returned');");
    // Callbacks never run inside the call; they wait for the next frame.
    EXPECT_EQ(takeLog(), "returned");
    frame();
    const std::string lines = takeLog();
    EXPECT_NE(lines.find("info ok {\"errMsg\":\"getSystemInfo:ok\",\"brand\""), std::string::npos) << lines;
    // getNetworkType's success logs 'unknown' and then throws, yet its complete still runs, and
    // the calls report in the order they were made.
    EXPECT_NE(lines.find("info complete | close fail closeSocket:fail no socket | close complete | unknown | "
                         "complete after a throw"),
              std::string::npos)
        << lines;
    // The throw from a success callback reaches the engine's error path.
    frame();
    // The throw is reported through the engine's error log only after a further frame.
    EXPECT_FALSE(linesWithTag("ERROR").empty());

    EXPECT_EQ(evalText("var i = WAGame.getSystemInfoSync(); [typeof i.windowWidth, i.pixelRatio > 0, "
                       "i.safeArea.width === i.windowWidth, i.version].join()"),
              "number,true,true,1.1.2");
}

TEST_F(WAGameTest, ListenersAreAddedOnceRemovedOneByOneOrAllAndOneThatThrowsDoesNotStopTheRest) {
    eval(
        "function a(e) { log.push('a ' + e.changedTouches.length); }"
        "function b() { log.push('b'); throw new Error('listener'); }"
        "function c() { log.push('c'); }"
        "WAGame.onTouchStart(a); WAGame.onTouchStart(a); WAGame.onTouchStart(b); WAGame.onTouchStart(c);"
        "WAGame.onTouchStart('not a function');"
        "tavix_native.onTouch(0, [1], [5], [6]);"
        "WAGame.offTouchStart(b);"
        "tavix_native.onTouch(0, [2], [5], [6]);"
        "WAGame.offTouchStart();"
        "tavix_native.onTouch(0, [3], [5], [6]);");
    // a is added twice but runs once per touch, the string is ignored, and b's throw does not stop
    // c. offTouchStart(b) removes only b, and offTouchStart() removes every listener, so the third
    // touch logs nothing.
    EXPECT_EQ(takeLog(), "a 1 | b | c | a 1 | c");
}

TEST_F(WAGameTest, TouchesKeepTheFingersDownInOrder) {
    eval(
        "function show(name) { return function (e) {"
        "  log.push(name + ' [' + e.touches.map(function (t) { return t.identifier + '@' + t.clientX + ',' + "
        "t.clientY; }) + '] [' + e.changedTouches.map(function (t) { return t.identifier; }) + ']'"
        "    + (typeof e.timeStamp === 'number' ? '' : ' no time')); }; }"
        "WAGame.onTouchStart(show('start')); WAGame.onTouchMove(show('move'));"
        "WAGame.onTouchEnd(show('end')); WAGame.onTouchCancel(show('cancel'));"
        "tavix_native.onTouch(0, [7], [10], [20]);"
        "tavix_native.onTouch(0, [8], [30], [40]);"
        "tavix_native.onTouch(2, [7, 8], [11, 31], [21, 41]);"
        "tavix_native.onTouch(1, [7], [11], [21]);"
        "tavix_native.onTouch(4, [8], [31], [41]);"
        "tavix_native.onTouch(3, [8], [31], [41]);"
        "tavix_native.onTouch(9, [1], [1], [1]);"
        "tavix_native.onTouch(0, [], [], []);");
    // Kinds 0, 2, 1 and 3 give start, move, end and cancel. touches lists the fingers still down
    // in the order they went down, and changedTouches lists the ones this event is about. Kinds 4
    // and 9, and a start with no fingers, log nothing.
    EXPECT_EQ(takeLog(),
              "start [7@10,20] [7] | start [7@10,20,8@30,40] [8] | move [7@11,21,8@31,41] [7,8] | "
              "end [8@31,41] [7] | cancel [] [8]");
}

TEST_F(WAGameTest, TimersAndAnimationFramesRunInTheFrameStep) {
    eval(
        "var id = setTimeout(function (x) { log.push('timeout ' + x); }, 0, 'arg');"
        "var repeat = setInterval(function () { log.push('interval'); if (++n === 2) clearInterval(repeat); "
        "}, 0);"
        "var n = 0;"
        "clearTimeout(setTimeout(function () { log.push('cleared'); }, 0));"
        "requestAnimationFrame(function (t) { log.push('frame ' + (t > 0));"
        "  requestAnimationFrame(function () { log.push('next frame'); }); });"
        "cancelAnimationFrame(requestAnimationFrame(function () { log.push('cancelled frame'); }));");
    // Frame one: the animation frame gets a positive time, then the timeout with its extra
    // argument, then the interval (n becomes 1). The cleared timeout and the cancelled frame never
    // run.
    EXPECT_EQ(frame(), "true");
    EXPECT_EQ(takeLog(), "frame true | timeout arg | interval");
    // The frame requested inside a frame callback runs on the next frame, and the interval's
    // second run clears it.
    EXPECT_EQ(frame(), "true");
    EXPECT_EQ(takeLog(), "next frame | interval");
    // Nothing is left to run, so onTick reports false and the log stays empty.
    EXPECT_EQ(frame(), "false");
    EXPECT_EQ(takeLog(), "");
    // A callback cancelled by an earlier one of the same frame does not run.
    eval("var later; requestAnimationFrame(function () { log.push('first'); cancelAnimationFrame(later); });"
         "later = requestAnimationFrame(function () { log.push('later'); });");
    EXPECT_EQ(frame(), "true");
    EXPECT_EQ(takeLog(), "first");
    // A callback that is not a function is refused with a TypeError when it is requested.
    EXPECT_EQ(
        evalText("String((function () { try { requestAnimationFrame(1); } catch (e) { return e instanceof "
                 "TypeError; } })())"),
        "true");
}

TEST_F(WAGameTest, KeyboardBarAnswersShowAtItsHeightAndReportsInputConfirmAndComplete) {
    eval(
        "WAGame.onKeyboardInput(function (r) { log.push('input ' + r.value); });"
        "WAGame.onKeyboardConfirm(function (r) { log.push('confirm ' + r.value); });"
        "WAGame.onKeyboardComplete(function (r) { log.push('complete ' + r.value); });"
        "WAGame.onKeyboardHeightChange(function (r) { log.push('height ' + r.height); });"
        "WAGame.showKeyboard(Object.assign({ defaultValue: 'hi', maxLength: 8, multiple: true, confirmType: "
        "'send' }, cb('show')));"
        "WAGame.showKeyboard(cb('again'));");
    // Each show becomes textInput.show(3, -1, json) with every option filled in. Missing options
    // default to '', -1, false, false and 'done'.
    EXPECT_EQ(takeCalls(),
              "show(3,-1,{\"defaultValue\":\"hi\",\"maxLength\":8,\"multiple\":true,\"confirmHold\":false,"
              "\"confirmType\":\"send\"}) | "
              "show(3,-1,{\"defaultValue\":\"\",\"maxLength\":-1,\"multiple\":false,\"confirmHold\":false,"
              "\"confirmType\":\"done\"})");
    const std::string height = evalText("String(tavix_native.getWindowInnerHeight() - 300)");
    // wxnotify codes as used here: 1 reports the bar's top, 2 input, 3 confirm, 4 complete. With
    // top set to the window height minus 300, the first report settles both pending showKeyboard
    // calls with height 300, and the second report only fires the height listener.
    eval(
        "var top = tavix_native.getWindowInnerHeight() - 300;"
        "tavix_native.textInput.wxnotify(1, top);"
        "tavix_native.textInput.wxnotify(2, 'hi!');"
        "tavix_native.textInput.wxnotify(3, 'hi!');"
        "tavix_native.textInput.wxnotify(4, 'hi!');"
        "tavix_native.textInput.wxnotify(1, top);");
    EXPECT_EQ(takeLog(),
              "show ok {\"errMsg\":\"showKeyboard:ok\",\"height\":300} | show complete | again ok "
              "{\"errMsg\":\"showKeyboard:ok\",\"height\":300} | again complete | height 300 | "
              "input hi! | confirm hi! | complete hi! | height 300");
    eval(
        "WAGame.updateKeyboard(Object.assign({ value: 'new' }, cb('update'))); "
        "WAGame.hideKeyboard(cb('hide'));");
    // updateKeyboard passes the text with 0 to setText, and hideKeyboard calls hide(); their
    // callbacks wait for the frame below.
    EXPECT_EQ(takeCalls(), "setText(new,0) | hide()");
    frame();
    EXPECT_EQ(takeLog(),
              "update ok {\"errMsg\":\"updateKeyboard:ok\"} | update complete | hide ok "
              "{\"errMsg\":\"hideKeyboard:ok\"} | hide complete");
}

TEST_F(WAGameTest, SensorsStartWithTheirIntervalKindsAndReportTheGlobalEvents) {
    eval(
        "WAGame.startAccelerometer({ interval: 'game' }); WAGame.startGyroscope({ interval: 'ui' });"
        "WAGame.startDeviceMotionListening({ interval: 'normal' }); WAGame.startDeviceMotionListening({});"
        "WAGame.startCompass({ interval: 'game' }); WAGame.stopAccelerometer(); WAGame.stopCompass();");
    // Traced from the calls: accelerometer 1, compass 2, device motion 3, gyroscope 4; interval
    // 'game' 1, 'ui' 2, 'normal' 3, and none given also 3. stopSensor passes only the kind.
    EXPECT_EQ(
        takeCalls(),
        "startSensor(1,1) | startSensor(4,2) | startSensor(3,3) | startSensor(3,3) | startSensor(2,3) | "
        "stopSensor(1) | stopSensor(2)");
    eval(
        "WAGame.onAccelerometerChange(function (r) { log.push('acc ' + JSON.stringify(r)); });"
        "WAGame.onCompassChange(function (r) { log.push('compass ' + JSON.stringify(r)); });"
        "WAGame.onDeviceMotionChange(function (r) { log.push('motion ' + JSON.stringify(r)); });"
        "function send(cmd, data) { tavix_native.invokeCallback(JSON.stringify({ functionName: "
        "'RTGlobalEvent',"
        "  value: JSON.stringify({ cmd: cmd, data: data }) })); }"
        "send('AccelerometerChange', { x: 0.5, y: -1, z: 'x' });"
        "send('CompassChange', { direction: 90, accuracy: 5 });"
        "send('DeviceMotionChange', { alpha: 1, beta: 2, gamma: 3 });"
        "send('GyroscopeChange', { x: 1, y: 2, z: 3 });"
        "send('AccelerometerChange');"
        "tavix_native.invokeCallback('not json');"
        "var hostValue; this.fromHost = function (v) { hostValue = v; };"
        "tavix_native.invokeCallback(JSON.stringify({ functionName: 'fromHost', value: 'v1' }));"
        "log.push('host ' + hostValue);");
    // The non-number z is reported as 0. No gyroscope listener is registered, the accelerometer
    // event without data logs nothing, and the non-JSON message is ignored. Any other functionName
    // calls the global function of that name with value.
    EXPECT_EQ(takeLog(),
              "acc {\"x\":0.5,\"y\":-1,\"z\":0} | compass {\"direction\":90,\"accuracy\":5} | "
              "motion {\"alpha\":1,\"beta\":2,\"gamma\":3} | host v1");
}

// A mini game names the family a font file of its package gave as it is, which a page could not
// ("Press Start 2P" is no list of identifiers); the rest of the font is read as a page reads it.
TEST_F(WAGameTest, CanvasFontsTakeFamilyNamesAsWritten) {
    // The font as a script's string literal, and what the canvas reads back ("none": left as it was).
    const struct {
        const char* font;
        const char* text;
    } cases[] = {
        {R"('20px Press Start 2P')", R"(20px "Press Start 2P")"},
        {R"("bold 1em 'Font 3D', serif")", R"(bold 10px "Font 3D", serif)"},
        {R"('12px Arial')", "12px Arial"},
        {R"('12px Arial,')", "none"},
        {R"('12 px Arial')", "none"},
    };
    for (const auto& c : cases) {
        const std::string script =
            "var f = tavix_native._adapter.parseCanvasFont(" + std::string(c.font) + ", 10); f ? f.text : 'none'";
        EXPECT_EQ(evalText(script.c_str()), c.text) << c.font;
    }
}

TEST_F(WAGameTest, HostHooksBecomeShowHideResizeAndErrorEvents) {
    eval(
        "WAGame.onShow(function (r) { log.push('show ' + r.scene); });"
        "WAGame.onHide(function () { log.push('hide'); });"
        "WAGame.onWindowResize(function (r) { log.push('resize ' + (r.windowWidth === "
        "tavix_native.getWindowInnerWidth())); });"
        "WAGame.onError(function (r) { log.push('error ' + r.message); });"
        "tavix_native.onPause(); tavix_native.onResume(); tavix_native.onResize();"
        "tavix_native.onError(new Error('bad'));"
        "WAGame.setPreferredFramesPerSecond(30); WAGame.setPreferredFramesPerSecond(0);"
        "WAGame.setPreferredFramesPerSecond(500);");
    // onPause gives hide and onResume gives show with scene 0; onResize and onError reach their
    // listeners.
    EXPECT_EQ(takeLog(), "hide | show 0 | resize true | error bad");
    // A rate of 0 sends no call, and 500 is sent as 60.
    EXPECT_EQ(takeCalls(), "setFrameRate(30) | setFrameRate(60)");
}

}  // namespace
}  // namespace tavix::test
