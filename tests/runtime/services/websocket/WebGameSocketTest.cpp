// The web-game adapter's browser WebSocket over the runtime's socket and the loopback peer.
#include <gtest/gtest.h>

#include "runtime/core/ScriptBundle.h"
#include "runtime/core/Timers.h"
#include "tests/runtime/services/websocket/WebSocketTestSupport.h"
#include "tests/support/WebSocketTestServer.h"

namespace tavix::test {
namespace {

class WebGameSocketTest : public SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        Timers::setCurrent(&timers);
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        context.scriptEngine()->runScript(std::string(bundle.script(ScriptBundle::WebGame)).c_str(),
                                          "tavix://native/WebGame.js", 0);
        ASSERT_EQ(evalText("typeof WebSocket"), "function");
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        Timers::setCurrent(nullptr);
        SocketTest::TearDown();
    }

    Timers timers;
    WebSocketTestServer server;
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
    eval("ws.send('late'); ws.close()");
    // A browser gives the socket URL's own origin, scheme and all.
    const std::string origin = "ws://127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(logText(), "state 0 true | InvalidStateError | open 1 | message true text:hi " + origin +
                             " | message true bytes:7.8 " + origin + " | close true 4001 bye true 3");
    EXPECT_EQ(evalText("ws.bufferedAmount + ' ' + ws.readyState"), "4 3");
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

// Reactions a message's listeners queue run before the next message of a burst, as after a
// browser's event; a burst whose listeners queue none still reaches script in one call.
TEST_F(WebGameSocketTest, ReactionsQueuedByAMessageRunBeforeTheNextOne) {
    eval("var ws = new WebSocket('" + server.url() +
         "');"
         "ws.onopen = function () { log.push('open'); };"
         "var react;"
         "ws.onmessage = function (e) { log.push(e.data); return react(e.data); };"
         // Each call of the adapter's batch function is one entry into script: its first take
         // counts it, and the count's own reaction (queued before the listener runs) ends it.
         "var entries = 0, counted = false, socket = ws._socket, take = socket.nextMessage;"
         "socket.nextMessage = function () { if (!counted) { counted = true; entries++;"
         "  Promise.resolve().then(function () { counted = false; }); } return take.call(socket); };");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    WebSocketImpl* impl = nativeSocket("ws._socket")->impl();
    ASSERT_NE(impl, nullptr);
    // `react` is what the listener returns after logging the message.
    const struct {
        const char* react;
        const char* log;
        const char* entries;
    } rows[] = {
        {"function (d) {}", "m0 | m1 | m2 | m3", "1"},
        {"function (d) { if (d === 'm1') { Promise.resolve().then(function () { log.push('then ' + d); }); } }",
         "m0 | m1 | then m1 | m2 | m3", "2"},
        // Reactions that queue reactions all run first.
        {"function (d) { if (d !== 'm3') { Promise.resolve().then(function () { return 1; }).then(function () {"
         "  log.push('chained ' + d); }); } }",
         "m0 | chained m0 | m1 | chained m1 | m2 | chained m2 | m3", "4"},
        {"function (d) { if (d === 'm0') { queueMicrotask(function () { log.push('task ' + d); }); } }",
         "m0 | task m0 | m1 | m2 | m3", "2"},
        {"function (d) { if (d === 'm1') { (async function () { await Promise.resolve(); log.push('awaited ' + d); })(); } }",
         "m0 | m1 | awaited m1 | m2 | m3", "2"},
        // An async listener: each message ends its call.
        {"async function (d) { if (d === 'm2') { await null; log.push('await ' + d); } }",
         "m0 | m1 | m2 | await m2 | m3", "4"},
    };
    for (const auto& row : rows) {
        eval(std::string("log = []; entries = 0; react = ") + row.react + ";"
             "for (var i = 0; i < 4; ++i) { ws.send('m' + i); }");
        // The main thread stays still until the four echoes wait: they come as one burst.
        waitFor([&] { return impl->waitingStepCount() == 4; });
        ASSERT_EQ(impl->waitingStepCount(), 4u);
        ASSERT_TRUE(pumpUntilLogHas("m3")) << logText();
        EXPECT_EQ(logText(), row.log) << row.react;
        EXPECT_EQ(evalText("entries"), row.entries) << row.react;
    }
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
