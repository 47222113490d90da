// The web-game adapter's browser WebSocket over the runtime's socket and the loopback peer.
#include <gtest/gtest.h>

#include "tests/runtime/services/websocket/WebSocketTestSupport.h"

namespace tavix::test {
namespace {

class WebGameSocketTest : public AdapterSocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        startAdapter(ScriptBundle::WebGame);
        ASSERT_EQ(evalText("typeof WebSocket"), "function");
    }
};

TEST_F(WebGameSocketTest, BrowserShapedEventsAndStates) {
    eval(
        "var ws = new WebSocket('" + server.url("/game") +
        "'); ws.binaryType = 'arraybuffer';"
        "log.push('state ' + ws.readyState + ' ' + (ws.readyState === WebSocket.CONNECTING));"
        "try { ws.send('x'); } catch (e) { log.push(e.name); }"
        "ws.onopen = function (e) { log.push(e.type + ' ' + ws.readyState);"
        "  ws.send('hi'); ws.send(new Uint8Array([7, 8])); ws.send('close 4001 bye'); };"
        "ws.addEventListener('message', function (e) {"
        "  log.push('message ' + (e instanceof MessageEvent) + ' ' + describe(e.data) + ' ' + e.origin); });"
        "ws.onerror = function (e) { log.push('error'); };"
        "ws.onclose = function (e) { log.push([e.type, e instanceof CloseEvent, e.code, e.reason, e.wasClean,"
        "  ws.readyState].join(' ')); };");
    ASSERT_TRUE(pumpUntilLogHas("close ")) << logText();
    // What was sent while open stops counting on a later task: the frame step's timer run (a
    // timer added in this update waits for the next one).
    timers.update();
    timers.update();
    eval("ws.send('late'); ws.close()");
    // A browser gives the socket URL's own origin, scheme and all.
    const std::string origin = "ws://127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(logText(), "state 0 true | InvalidStateError | open 1 | message true text:hi " + origin +
                             " | message true bytes:7.8 " + origin + " | close true 4001 bye true 3");
    EXPECT_EQ(evalText("ws.bufferedAmount + ' ' + ws.readyState"), "4 3");
}

// The peer's close answers what the page sent, so the bytes left before it: a browser no longer
// counts them when the close event fires, though the task that uncounts them has not run yet.
TEST_F(WebGameSocketTest, BytesSentBeforeThePeersCloseNoLongerCountAtTheClose) {
    eval("var ws = new WebSocket('" + server.url() +
         "');"
         "ws.onopen = function () { ws.send('close 4001 bye'); log.push('sent ' + ws.bufferedAmount); };"
         "ws.onclose = function () { log.push('close ' + ws.bufferedAmount); };");
    // No timer runs while the events come in.
    ASSERT_TRUE(pumpUntilLogHas("close ")) << logText();
    EXPECT_EQ(logText(), "sent 14 | close 0");
    timers.update();
    timers.update();
    EXPECT_EQ(evalText("String(ws.bufferedAmount)"), "0") << "uncounted once";
}

TEST_F(WebGameSocketTest, MessagesThatCameTogetherAreEachTheirOwnEvent) {
    eval("var ws = new WebSocket('" + server.url() +
         "');"
         "ws.onopen = function () { log.push('open'); };"
         "ws.addEventListener('message', function (e) {"
         "  log.push(e.data); if (e.data === 'm2') { throw new Error('listener'); } });"
         "ws.addEventListener('message', function (e) { if (e.data === 'm4') { log.push('second ' + e.data); } });");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    WebSocketImpl* impl = nativeSocket("ws._socket")->impl();
    ASSERT_NE(impl, nullptr);
    eval("log = []; for (var i = 0; i < 6; ++i) { ws.send('m' + i); }");
    // The main thread stays still until all six echoes wait: they reach script in one call.
    waitFor([&] { return impl->waitingStepCount() == 6; });
    ASSERT_EQ(impl->waitingStepCount(), 6u);
    ASSERT_TRUE(pumpUntilLogHas("m5")) << logText();
    EXPECT_EQ(logText(), "m0 | m1 | m2 | m3 | m4 | second m4 | m5");
}

TEST_F(WebGameSocketTest, RefusesWhatABrowserRefuses) {
    const struct {
        const char* script;
        const char* error;
    } rows[] = {
        {"new WebSocket('ftp://127.0.0.1/')", "SyntaxError"},
        {"new WebSocket('no scheme')", "SyntaxError"},
        {"WebSocket('ws://127.0.0.1/')", "TypeError"},
        {"new WebSocket('ws://127.0.0.1:1/').close(1001)", "InvalidAccessError"},
        {"new WebSocket('ws://127.0.0.1:1/').close(1000, new Array(125).join('x'))", "SyntaxError"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(evalText(std::string("(function () { try { ") + row.script +
                           "; return 'none'; }"
                           " catch (e) { return e.name; } })()"),
                  row.error)
            << row.script;
    }
    // The sockets opened above fail to connect; their ends are still delivered.
    eval(
        "log = []; var failing = new WebSocket('ws://127.0.0.1:1/');"
        "failing.onerror = function () { log.push('error ' + failing.readyState); };"
        "failing.onclose = function (e) { log.push('close ' + e.code + ' ' + e.wasClean); }");
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText(), "error 3 | close 1006 false");
}

}  // namespace
}  // namespace tavix::test
