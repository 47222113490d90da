// Messages that arrive together reach script in one call of the callback object's "onMsgs", each
// still its own event: in order, with a throw or a runaway handler ending only its own message.
#include <gtest/gtest.h>

#include "tests/runtime/services/websocket/WebSocketTestSupport.h"
#include "tests/support/WebSocketTestServer.h"

namespace tavix::test {
namespace {

class WebSocketBatch : public SocketTest {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        ASSERT_TRUE(server.start());
    }

    // Opens `ws`. "onMsgs" takes messages with nextMessage() and runs `handle` on each; "onMsg"
    // (used when there is no "onMsgs", or it fails at once) does the same, marked as such.
    void open(bool withOnMsgs) {
        eval(R"js(
            log = [];
            var seen = [], calls = 0, errors = [];
            tavix_native.onError = function (e) { errors.push(e && e.message); };
            function handle(data) {}
            function takeAll() {
                for (var data = ws.nextMessage(); data !== undefined; data = ws.nextMessage()) {
                    seen.push(data);
                    handle(data);
                }
            }
            var callbacks = {
                onOpen: function () { log.push("open"); },
                onMsg: function (data) { seen.push("onMsg " + data); handle(data); },
                onMsgs: function () { calls++; takeAll(); }
            };
            var ws = new tavix_native.WebSocket();)js");
        if (!withOnMsgs) {
            eval("delete callbacks.onMsgs");
        }
        eval("ws.open('" + server.url() + "', '', callbacks)");
        ASSERT_TRUE(pumpUntilLogHas("open"));
    }

    // Sends m0 .. m(count - 1) and keeps the main thread still until all echoes wait, so they
    // reach script as one batch; then runs it.
    void echoAsOneBatch(int count) {
        WebSocketImpl* impl = nativeSocket("ws")->impl();
        ASSERT_NE(impl, nullptr);
        const std::string expected = std::to_string(std::stoi(evalText("seen.length")) + count);
        eval("for (var i = 0; i < " + std::to_string(count) + "; ++i) { ws.send('m' + i); }");
        waitFor([&] { return impl->waitingStepCount() == static_cast<std::size_t>(count); });
        ASSERT_EQ(impl->waitingStepCount(), static_cast<std::size_t>(count));
        ASSERT_TRUE(pumpUntil([&] { return evalText("seen.length") == expected; }))
            << evalText("seen.join()");
    }

    WebSocketTestServer server;
};

TEST_F(WebSocketBatch, AThrowEndsOnlyItsOwnMessageAndTheRestFollowInOrder) {
    open(true);
    eval("handle = function (data) { if (data === 'm3') throw new Error('boom ' + data); }");
    echoAsOneBatch(8);
    EXPECT_EQ(evalText("seen.join()"), "m0,m1,m2,m3,m4,m5,m6,m7");
    // The throw is reported like any callback's, and a second call takes the messages after it.
    EXPECT_EQ(evalText("errors.join()"), "boom m3");
    EXPECT_EQ(evalText("calls"), "2");
    // Outside a call of "onMsgs" there is nothing to take.
    EXPECT_EQ(evalText("String(ws.nextMessage())"), "undefined");
    // Later batches work as before.
    echoAsOneBatch(2);
    EXPECT_EQ(evalText("seen.slice(8).join()"), "m0,m1");
}

TEST_F(WebSocketBatch, WithoutAWorkingOnMsgsEachMessageGoesToOnMsg) {
    const struct {
        bool withOnMsgs;
        const char* onMsgs;
        const char* errors;
    } cases[] = {
        {false, "", ""},
        // Fails before taking anything: the messages go one by one instead of being retried.
        {true, "callbacks.onMsgs = function () { calls++; throw new Error('broken'); }", "broken"},
    };
    for (const auto& c : cases) {
        open(c.withOnMsgs);
        if (*c.onMsgs) {
            eval(c.onMsgs);
        }
        echoAsOneBatch(3);
        EXPECT_EQ(evalText("seen.join()"), "onMsg m0,onMsg m1,onMsg m2") << c.onMsgs;
        EXPECT_EQ(evalText("errors.join()"), c.errors);
        eval("ws.close()");
    }
}

TEST_F(WebSocketBatch, ARunawayHandlerIsStoppedAndTheRestStillArrive) {
    // The script watchdog ends the entry into script that loops; the messages the call had not
    // taken yet come in a call of their own, with a fresh time limit.
    context.stop();
    setOptionString("script.timeLimit", "200");
    context.start();
    eval("var log = []");
    open(true);
    eval("handle = function (data) { if (data === 'm2') { for (;;) {} } }");
    echoAsOneBatch(6);
    EXPECT_EQ(evalText("seen.join()"), "m0,m1,m2,m3,m4,m5");
    EXPECT_EQ(evalText("calls"), "2");
    EXPECT_EQ(evalText("errors.length"), "1");
}

}  // namespace
}  // namespace tavix::test
