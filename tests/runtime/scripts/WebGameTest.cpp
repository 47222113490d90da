/*
 * Checks the browser-like adapter script inside the runtime: its globals, timers and animation
 * frames driven by frame(), the promise reactions run between callbacks and listeners, touch and
 * click events, handler properties, invokeCallback, base64, host lifecycle hooks and
 * XMLHttpRequest over a fake native request. Each test evaluates script through the shared fixture
 * and compares what the script pushed onto the JavaScript log array, via logText or evalText. The
 * log is reset between steps that are judged apart, and frame(ms) advances time by ms and runs one
 * tick. Its result tells whether any frame callback ran.
 */
#include "tests/runtime/scripts/WebGameTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

// One row: an expression and the text form its value must have.
struct GlobalCase {
    const char* expression;
    const char* expected;
};

TEST_F(WebGameTest, BrowserGlobalsAreInPlace) {
    const std::vector<GlobalCase> cases = {
        {"window === this && self === window && window.window === window", "true"},
        {"['setTimeout', 'setInterval', 'clearTimeout', 'clearInterval', 'requestAnimationFrame',"
         " 'cancelAnimationFrame', 'atob', 'btoa', 'alert', 'XMLHttpRequest', 'addEventListener']"
         ".every(function(name) { return typeof window[name] === 'function'; })",
         "true"},
        {"navigator.userAgent === tavix_native.getUserAgent()", "true"},
        {"typeof performance.now()", "number"},
        {"document.createElement('div').tagName", "DIV"},
        {"document.body.appendChild(document.createElement('p')).localName", "p"},
        {"document.getElementById('nothing')", "null"},
        {"'ontouchstart' in window", "true"},
        {"document.readyState", "loading"},
        {"['onTick', 'onTouch', 'onPause', 'onResume', 'onResize', 'onError', 'tickPendingReject',"
         " 'invokeCallback', 'onHtmlLoaded', 'launch'].every(function(name) {"
         " return typeof tavix_native[name] === 'function'; })",
         "true"},
    };
    for (const GlobalCase& row : cases) {
        // The expression is streamed into the failure message so a failing row can be told apart.
        EXPECT_EQ(evalText(row.expression), row.expected) << row.expression;
    }
}

// frames holds the millisecond step passed to frame() for each tick, so {16, 16} runs two ticks,
// ending at 16 and 32.
struct FrameCase {
    const char* name;
    const char* setup;
    std::vector<double> frames;
    // The log after each frame, frames separated by '|'.
    const char* expected;
};

TEST_F(WebGameTest, TimersFireInOrderAcrossDrivenFrames) {
    const std::vector<FrameCase> cases = {
        {"earlier deadline first", "setTimeout(function() { log.push('b'); }, 30);"
                                   "setTimeout(function() { log.push('a'); }, 10)",
         {16, 16}, "a|b"},
        {"zero and negative delays wait for the next frame",
         "setTimeout(function() { log.push('z'); }, 0); setTimeout(function() { log.push('n'); }, -5);"
         "log.push('now')",
         {16}, "now,z,n"},
        {"extra arguments reach the handler", "setTimeout(function(a, b) { log.push(a + b); }, 0, 'x', 'y')",
         {16}, "xy"},
        {"string handlers run as code", "setTimeout(\"log.push('s')\", 0)", {16}, "s"},
        {"cleared before due never fires",
         "var id = setTimeout(function() { log.push('x'); }, 10); clearTimeout(id)", {16}, ""},
        {"interval repeats until cleared",
         "var n = 0, iv = setInterval(function() { log.push(++n); if (n === 2) clearInterval(iv); }, 16)",
         {16, 16, 16}, "1|2|"},
        {"timer set from a frame callback fires after it in that frame",
         "requestAnimationFrame(function() { log.push('raf'); setTimeout(function() { log.push('t'); }, 0); })",
         {16}, "raf,t"},
        {"a timer due by a frame runs after its callbacks",
         "setTimeout(function() { log.push('t'); }, 10); requestAnimationFrame(function() { log.push('raf'); })",
         {16}, "raf,t"},
    };
    for (const FrameCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Pending timers and the log are cleared per row so one row's leftover timers cannot fire
        // in the next.
        timers->clear();
        eval("log = []");
        eval(row.setup);
        std::string got;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            frame(row.frames[i]);
            // Joins each tick's log with '|'; for the interval row, ticks 1 and 2 log 1 and 2 and
            // the third logs nothing, giving "1|2|".
            got += (i ? "|" : "") + logText();
            eval("log = []");
        }
        EXPECT_EQ(got, row.expected);
    }
}

TEST_F(WebGameTest, AnimationFramesRunOncePerTickAndDecideOnTicksResult) {
    eval(
        "function loop(time) { log.push('f' + time); if (log.length < 2) requestAnimationFrame(loop); }"
        "requestAnimationFrame(loop);");
    // Each tick's time adds up: the first callback sees 16, the re-requested one 32. The third
    // tick returns false because loop stopped re-requesting once log held two entries.
    EXPECT_TRUE(frame(16));
    EXPECT_EQ(logText(), "f16");
    EXPECT_TRUE(frame(16));
    EXPECT_EQ(logText(), "f16,f32");
    EXPECT_FALSE(frame(16));
    EXPECT_EQ(logText(), "f16,f32");

    eval("log = []; var gone = requestAnimationFrame(function() { log.push('gone'); }); cancelAnimationFrame(gone);");
    // Requesting and then cancelling leaves the tick with nothing to run, so frame() reports no
    // frame.
    EXPECT_FALSE(frame(16)) << "a cancelled callback is no frame";

    eval(
        "var second = 0; requestAnimationFrame(function() { log.push('a'); cancelAnimationFrame(second); });"
        "second = requestAnimationFrame(function() { log.push('b'); });"
        "requestAnimationFrame(function() {"
        "  Promise.resolve().then(function() { log.push('reaction'); }); throw new Error('bad frame'); });"
        "requestAnimationFrame(function() { log.push('c'); });");
    EXPECT_TRUE(frame(16));
    // Callback a cancels b in the same tick. The third callback throws after queuing a reaction,
    // and that reaction still runs before c.
    EXPECT_EQ(logText(), "a,reaction,c")
        << "cancelled within the frame, and a throwing callback does not stop the rest; its promise reaction "
           "runs before the next callback";
    bool reported = false;
    // The thrown message must show up in some ERROR line the engine logged.
    for (const LogLine& line : linesWithTag("ERROR")) {
        reported = reported || line.text.find("bad frame") != std::string::npos;
    }
    EXPECT_TRUE(reported) << "the frame callback's exception reaches the engine's error report";

    // Async work the last callback starts and does not await goes on before the frame ends (where
    // the frame's GL batch and display-list changes go out), however it awaits.
    eval("tavix_native._adapter.frameEnd.push(function () { if (log.length) { log.push('frame end'); } });"
         "log = []; requestAnimationFrame(function () { log.push('last');"
         "  (async function () { await 0; log.push('awaited'); await null; log.push('awaited twice'); })(); });");
    EXPECT_TRUE(frame(16));
    EXPECT_EQ(logText(), "last,awaited,awaited twice,frame end");
}

// The promise reactions each callback of a frame queues run before the next callback: there and
// then, the frame in one call, or, where they cannot (the checkpoint off), by ending the call after
// each callback.
class WebGameFrameReactions : public WebGameTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            // The option is set before the base SetUp runs, so the fixture is built with the
            // checkpoint off.
            setOptionString("reactionCheckpoint", "NO");
        }
        WebGameTest::SetUp();
    }
};

TEST_P(WebGameFrameReactions, RunBeforeTheNextCallback) {
    const bool checkpoint = GetParam();
    eval("function later(name) { (async function () { await 0; log.push(name + ' awaited'); })(); }"
         "requestAnimationFrame(function () { log.push('a'); later('a'); });"
         "requestAnimationFrame(function () { log.push('b'); Promise.resolve().then(function () { log.push('b then'); }); });"
         "requestAnimationFrame(function () { log.push('c'); later('c'); });");
    EXPECT_TRUE(frame(16));
    EXPECT_EQ(logText(), "a,a awaited,b,b then,c,c awaited");
    // The order is the same either way; only the number of frame calls differs, one with the
    // checkpoint and four without for these three callbacks.
    EXPECT_EQ(frameCalls, checkpoint ? 1 : 4);
}

INSTANTIATE_TEST_SUITE_P(Checkpoint, WebGameFrameReactions, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST_F(WebGameTest, TouchListenersReceiveBrowserShapedEvents) {
    eval(
        "function describe(e) { var ids = function(list) { return Array.prototype.map.call(list, function(t) {"
        " return t.identifier + '@' + t.clientX + ',' + t.clientY; }).join(' '); };"
        " return e.type + ' changed[' + ids(e.changedTouches) + '] all[' + ids(e.touches) + ']'; }"
        "document.addEventListener('click', function(e) { log.push('click@' + e.clientX + ',' + e.clientY + ' '"
        " + e.pointerType + ' offset ' + e.offsetX + ',' + e.offsetY); });"
        "['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function(type) {"
        " document.addEventListener(type, function(e) { log.push(describe(e)); }); });"
        "window.addEventListener('touchstart', function(e) { log.push('window saw ' + e.type"
        " + (e.target === document)); });");
    // onTouch takes an action, then ids, x and y per touch: 0 starts touch 1 at 10,20 and 2 adds
    // touch 2.
    eval("tavix_native.onTouch(0, [1], [10], [20])");
    eval("tavix_native.onTouch(0, [2], [30], [40])");
    // Action 2 moves both touches, 1 ends touch 1 so only touch 2 stays in touches, and 3 cancels
    // touch 2, leaving none.
    eval("tavix_native.onTouch(2, [1, 2], [11, 31], [21, 41])");
    eval("tavix_native.onTouch(1, [1], [12], [22])");
    eval("tavix_native.onTouch(3, [2], [31], [41])");
    // Action 4 produces a click at the touch's point, with pointerType touch and the offset equal
    // to the client position.
    eval("tavix_native.onTouch(4, [5], [7], [8])");
    EXPECT_EQ(evalText("log.join('\\n')"),
              "touchstart changed[1@10,20] all[1@10,20]\n"
              "window saw touchstarttrue\n"
              "touchstart changed[2@30,40] all[1@10,20 2@30,40]\n"
              "window saw touchstarttrue\n"
              "touchmove changed[1@11,21 2@31,41] all[1@11,21 2@31,41]\n"
              "touchend changed[1@12,22] all[2@31,41]\n"
              "touchcancel changed[2@31,41] all[]\n"
              "click@7,8 touch offset 7,8");
    eval(
        "log = []; document.addEventListener('touchstart', function(e) { e.stopPropagation(); e.preventDefault();"
        " log.push(e.defaultPrevented); });"
        "tavix_native.onTouch(0, [3], [1], [1]);");
    // The describe listener, added first, logs before the new one. stopPropagation on the document
    // keeps the window listener from running, and preventDefault sets defaultPrevented.
    EXPECT_EQ(logText(), "touchstart changed[3@1,1] all[3@1,1],true") << "stopped before the window";
}

// An event from outside reaches the page with nothing of the page's on the stack: as in a browser,
// the promise reactions each listener queues run before the next listener, and before the events
// that follow it (the pointer events before the touch's); a page's own dispatch runs through, its
// listeners' reactions after it. A listener that throws is reported at once and the others still run.
TEST_F(WebGameTest, ListenersOfAnEventFromOutsideRunAfterTheReactionsOfTheOnesBefore) {
    eval(
        "function react(name) { return function() { log.push(name);"
        "  Promise.resolve().then(function() { log.push(name + ' reaction'); }); }; }"
        "window.addEventListener('error', function(e) { log.push('error ' + e.error.message); e.preventDefault(); });"
        "document.addEventListener('pointerdown', react('pointerdown'));"
        "document.addEventListener('touchstart', async function() { log.push('touch 1'); await null;"
        "  log.push('touch 1 resumed'); await null; log.push('touch 1 resumed twice'); });"
        "document.addEventListener('touchstart', function() { log.push('touch 2'); throw new Error('touch 2'); });"
        "window.addEventListener('touchstart', function() { log.push('window');"
        "  var own = new EventTarget(); own.addEventListener('x', react('own 1'));"
        "  own.addEventListener('x', react('own 2')); own.dispatchEvent(new Event('x')); });"
        "window.addEventListener('touchstart', function() { log.push('window 2'); });");
    // The pointerdown listener's reaction runs before touch 1, and the async listener finishes
    // both awaits before touch 2. The error from touch 2 reaches the window error listener at
    // once. In the window listener's own dispatchEvent, own 1 and own 2 run first and their
    // reactions after.
    eval("tavix_native.onTouch(0, [1], [10], [20])");
    EXPECT_EQ(logText(),
              "pointerdown,pointerdown reaction,touch 1,touch 1 resumed,touch 1 resumed twice,touch 2,error touch 2,"
              "window,own 1,own 2,own 1 reaction,own 2 reaction,window 2");
}

TEST_F(WebGameTest, TouchesTargetTheGamesCanvasAndBubbleToTheWindow) {
    eval(
        "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
        "canvas.addEventListener('touchstart', function(e) { log.push('canvas:' + (e.target === canvas)"
        " + (e.changedTouches[0].target === canvas)); });"
        "document.addEventListener('touchstart', function(e) { log.push('document:' + (e.currentTarget === document)); });"
        "window.addEventListener('touchstart', function(e) { log.push('window:' + (e.target === canvas)); });"
        "tavix_native.onTouch(0, [1], [5], [6]);");
    // The canvas is the target for both the event and its touch; the document listener sees itself
    // as currentTarget, and the window sees the canvas as target.
    EXPECT_EQ(logText(), "canvas:truetrue,document:true,window:true");
}

TEST_F(WebGameTest, AHandlerPropertyRunsInThePlaceItWasSetAmongTheListeners) {
    eval(
        "var early = document.createElement('canvas');"
        "early.onclick = function() { log.push('early handler'); };"
        "early.addEventListener('click', function() { log.push('early listener'); });"
        "var late = document.createElement('canvas');"
        "late.addEventListener('click', function() { log.push('late listener'); });"
        "late.onclick = function() { log.push('late handler'); };"
        "late.addEventListener('click', function() { log.push('later listener'); });"
        "early.dispatchEvent(new Event('click')); late.dispatchEvent(new Event('click'));"
        "late.removeEventListener('click', undefined); late.removeEventListener('click', null);"
        "late.dispatchEvent(new Event('click'));"
        "early.onclick = null; early.dispatchEvent(new Event('click'));");
    // A handler set before any listener runs first, one set after a listener runs between it and
    // later listeners. Removing undefined or null takes nothing away, and setting onclick to null
    // drops only the handler.
    EXPECT_EQ(logText(),
              "early handler,early listener,late listener,late handler,later listener,"
              "late listener,late handler,later listener,early listener");
}

TEST_F(WebGameTest, InvokeCallbackDispatchesByFunctionName) {
    eval(
        "window.onHostData = function(value) { log.push('fn:' + value + ':' + (this === window)); };"
        "window.addEventListener('RTGlobalEvent', function(e) { log.push('global:' + e.detail.event + '/'"
        " + e.detail.data.n); });"
        "tavix_native.invokeCallback(JSON.stringify({functionName: 'onHostData', value: 'hello'}));"
        "tavix_native.invokeCallback(JSON.stringify({functionName: 'RTGlobalEvent',"
        " value: JSON.stringify({event: 'pay', data: {n: 3}})}));"
        "tavix_native.invokeCallback(JSON.stringify({functionName: 'missing', value: 'x'}));"
        "tavix_native.invokeCallback('not json');");
    // A named function is called with the value and this set to window. RTGlobalEvent parses the
    // value and dispatches an event with it as detail, and an unknown name or non-JSON text does
    // nothing.
    EXPECT_EQ(logText(), "fn:hello:true,global:pay/3");
    // Neither the unknown name nor the bad text leaves an ERROR line.
    EXPECT_TRUE(linesWithTag("ERROR").empty());
}

TEST_F(WebGameTest, Base64RoundTripsLatin1AndRefusesWhatBrowsersRefuse) {
    EXPECT_EQ(evalText("btoa('Hello')"), "SGVsbG8=");
    // atob skips the leading, inner and trailing whitespace.
    EXPECT_EQ(evalText("atob(' SGVs\\nbG8= ')"), "Hello");
    // Each of the 256 Latin-1 code units survives a round trip.
    EXPECT_EQ(evalText("var s = ''; for (var i = 0; i < 256; ++i) s += String.fromCharCode(i);"
                       "atob(btoa(s)) === s"),
              "true");
    // Characters up to 0xFF are encoded as single bytes, so é and ÿ (0xE9, 0xFF) give "6f8=".
    EXPECT_EQ(evalText("btoa('\\u00e9\\u00ff')"), "6f8=");
    EXPECT_EQ(evalText("btoa('\\u0000a') + ' ' + JSON.stringify(atob('AGE='))"), "AGE= \"\\u0000a\"");
    // Refused inputs: a character above 0xFF, five base64 characters, which no valid length
    // allows, and a character outside the alphabet.
    const std::vector<const char*> refused = {"btoa('\\u20ac')", "atob('abcde')", "atob('ab$c')"};
    for (const char* call : refused) {
        // The probe yields the error's name, or 'accepted' if the call returned.
        std::string probe = std::string("try { ") + call + "; 'accepted' } catch (e) { e.name }";
        EXPECT_EQ(evalText(probe.c_str()), "InvalidCharacterError") << call;
    }
}

TEST_F(WebGameTest, HostHooksBecomeBrowserEvents) {
    eval(
        "['resize', 'load', 'error', 'blur', 'focus'].forEach(function(type) {"
        " window.addEventListener(type, function(e) { log.push('w:' + type + (e.message ? '=' + e.message : ''));"
        " }); });"
        "['DOMContentLoaded', 'visibilitychange'].forEach(function(type) {"
        " document.addEventListener(type, function() { log.push('d:' + type + ':' + document.readyState"
        " + ':' + document.hidden); }); });"
        "window.onerror = function(message, file, line, column, error) { log.push('onerror=' + message"
        " + (error instanceof Error)); };");
    eval(
        "tavix_native.onResize(320, 480); tavix_native.onHtmlLoaded(); tavix_native.onPause();"
        "tavix_native.onResume(); tavix_native.onError(new Error('oops'));"
        "tavix_native.launch('http://game.example:8080/play/index.html?lv=2#top')");
    // onHtmlLoaded moves readyState to interactive for DOMContentLoaded, then fires load. Pause
    // sends visibilitychange with hidden true and then blur, and resume does the reverse with
    // focus. onError calls window.onerror with the Error object before the error event.
    EXPECT_EQ(evalText("log.join(' ')"),
              "w:resize d:DOMContentLoaded:interactive:false w:load d:visibilitychange:complete:true w:blur "
              "d:visibilitychange:complete:false w:focus onerror=oopstrue w:error=oops");
    // launch sets location from its URL, keeping the port in host.
    EXPECT_EQ(evalText("[location.host, location.pathname, location.search, location.hash].join()"),
              "game.example:8080,/play/index.html,?lv=2,#top");
}

TEST_F(WebGameTest, XmlHttpRequestDrivesTheNativeRequestCallbacks) {
    // The network is not under test: a fake httpRequest records the call and keeps the callbacks.
    eval(
        "var sent, callbacks; tavix_native.httpRequest = function(url, method, headers, body, binary, cb, timeout) {"
        " sent = [url, method, headers, body, binary, timeout].join('|'); callbacks = cb; return 7; };"
        "var aborted = -1; tavix_native.abortNetworkTask = function(id) { aborted = id; };"
        "tavix_native.launch('http://game.example/play/index.html');"
        "var xhr = new XMLHttpRequest();"
        "xhr.onreadystatechange = function() { log.push('state' + xhr.readyState); };"
        "xhr.onload = function(e) { log.push('load ' + xhr.status + ' ' + xhr.responseText + ' ' + e.loaded); };"
        "xhr.open('post', '../api/score?x=1');"
        "xhr.setRequestHeader('Content-Type', 'text/plain'); xhr.timeout = 5000; xhr.send('points=3');");
    // '../api/score?x=1' resolves against the launched /play/index.html to /api/score?x=1, and the
    // method is upper-cased. Headers arrive as JSON, binary is false for text, and the timeout is
    // passed on.
    EXPECT_EQ(evalText("sent"),
              "http://game.example/api/score?x=1|POST|{\"Content-Type\":\"text/plain\"}|points=3|false|5000");
    eval(
        "callbacks.onHeader(JSON.stringify({'Content-Type': 'text/plain', 'X-Id': '9'}), 200);"
        "callbacks.onSuccess('http://game.example/api/score?x=1', 'ok');");
    // open gives state 1, the header callback 2 and 3, and success 4; loaded is 2, the length of
    // 'ok'.
    EXPECT_EQ(logText(), "state1,state2,state3,state4,load 200 ok 2");
    // Header lookup ignores case; getAllResponseHeaders lists lower-cased names, each line ending
    // in CRLF.
    EXPECT_EQ(evalText("xhr.getResponseHeader('x-id') + '|' + xhr.getAllResponseHeaders()"),
              "9|content-type: text/plain\r\nx-id: 9\r\n");

    eval(
        "log = []; var bin = new XMLHttpRequest(); bin.responseType = 'arraybuffer';"
        "bin.onerror = function() { log.push('error ' + bin.status + ' ' + bin.readyState); };"
        "bin.onabort = function() { log.push('abort ' + bin.status + ' ' + bin.readyState); };"
        "bin.open('GET', 'data.bin'); bin.send('ignored'); bin.abort();"
        "log.push(sent, aborted, bin.readyState); callbacks.onError('{}');");
    // abort() ends the request at once, as in browsers; what the network reports after it is dropped.
    EXPECT_EQ(logText(), "abort 0 4,http://game.example/play/data.bin|GET|{}||true|0,7,0");

    // Aborted by a loadstart listener, the send starts no transfer at all.
    eval(
        "log = []; sent = 'none'; var early = new XMLHttpRequest();"
        "early.onloadstart = function() { early.abort(); };"
        "early.onabort = function() { log.push('abort ' + early.readyState); };"
        "early.open('GET', 'big.bin'); early.send(); log.push(sent, early.readyState);");
    // sent stays 'none', showing httpRequest was never called.
    EXPECT_EQ(logText(), "abort 4,none,0");

    eval(
        "log = []; var json = new XMLHttpRequest(); json.responseType = 'json'; json.open('GET', 'a.json');"
        "json.onload = function() { log.push(json.response.level); }; json.send();"
        "callbacks.onHeader('{}', 200); callbacks.onSuccess('u', '{\"level\":4}');");
    // With responseType json the body text is parsed, so response.level is 4.
    EXPECT_EQ(logText(), "4");
    // send before open throws InvalidStateError.
    EXPECT_EQ(evalText("try { new XMLHttpRequest().send(); 'sent' } catch (e) { e.name }"), "InvalidStateError");
}

}  // namespace
}  // namespace tavix::test
