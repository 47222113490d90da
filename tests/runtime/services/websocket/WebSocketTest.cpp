// The script class over real connections to the loopback WebSocket peer.
#include <gtest/gtest.h>

#include "tests/runtime/services/websocket/WebSocketTestSupport.h"
#include "tests/support/WebSocketTestServer.h"

namespace tavix::test {
namespace {

// A socket that, hearing the peer's "go" (its own, echoed), sends "a" and "b", closes and sends
// "late", all in the one batch of events: "a" and "b" must reach the peer before the close, "late"
// not at all.
std::string closeInABatch(const std::string& url) {
    return R"js(
        var ws = new tavix_native.WebSocket();
        ws.open(")js" +
           url + R"js(", "", {
            onOpen: function () { log.push("open"); ws.send("go"); },
            onMsg: function (data) {
                if (data === "go") { ws.send("a"); ws.send("b"); ws.close(4000, "done"); ws.send("late"); }
            },
            onClose: function (code, reason, clean) { log.push("close " + code + " " + reason + " " + clean); }
        });)js";
}

// A socket that asks the peer for a flood of 1 MiB messages as it opens and counts those it hears.
std::string askForAFlood(const std::string& url, int messages) {
    return R"js(
        var heard = 0, opened = false, ended = "";
        var flood = new tavix_native.WebSocket();
        flood.open(")js" +
           url + R"js(", "", {
            onOpen: function () { opened = true; flood.send("flood )js" + std::to_string(messages) + R"js("); },
            onMsg: function (data) { if (data.byteLength === 1048576) heard++; },
            onClose: function (code) { ended = "close " + code; }
        });)js";
}

// A peer that sends faster than the game hears: past the limit of messages waiting for the
// script, the client reads no more, so the peer's writes wait too (well short of the flood); as
// the script hears them reading goes on and the whole flood arrives.
class FloodingSocketTest : public SocketTest {
protected:
    static constexpr int kMessages = 200;

    // Asks for the flood and waits, hearing nothing, until the peer's writes stop.
    void floodUntilThePeerWaits(WebSocketTestServer& server) {
        eval(askForAFlood(server.url(), kMessages));
        ASSERT_TRUE(pumpUntil([&] { return evalText("opened") == "true"; }));
        int sent = -1;
        for (int still = 0; still < 50 && server.floodSent() < kMessages;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            still = server.floodSent() == sent ? still + 1 : 0;
            sent = server.floodSent();
        }
        EXPECT_LT(server.floodSent(), kMessages / 2);
    }
    void floodWaitsForTheScript(WebSocketTestServer& server) {
        floodUntilThePeerWaits(server);
        ASSERT_TRUE(pumpWhileHeardGrows([&] { return evalText("heard") == std::to_string(kMessages); }))
            << evalText("heard") << " heard, " << server.floodSent() << " sent";
        eval("flood.close()");
        ASSERT_TRUE(pumpUntil([&] { return evalText("ended").rfind("close", 0) == 0; }));
    }
    // The flood is 200 MiB: a slow build (sanitizers, a loaded machine) may need more than one
    // round of the hang guard to deliver it, so only a round in which the script heard nothing
    // more is a stall.
    template <class Done>
    bool pumpWhileHeardGrows(Done done) {
        std::string before = evalText("heard");
        for (int round = 0; round <= kMessages; ++round) {
            if (pumpUntil(done)) {
                return true;
            }
            const std::string now = evalText("heard");
            if (now == before) {
                return false;
            }
            before = now;
        }
        return false;
    }
};

class WebSocketRoundTrip : public FloodingSocketTest {
protected:
    void SetUp() override {
        FloodingSocketTest::SetUp();
        ASSERT_TRUE(server.start());
    }
    WebSocketTestServer server;
};

TEST_F(WebSocketRoundTrip, StatesAndEchoesOfTextAndBinary) {
    // The scheme's separator is mended on the way: "ws:" with one slash still connects.
    eval("var ws = connect('ws:/127.0.0.1:" + std::to_string(server.port()) + "/echo')");
    WebSocket* socket = nativeSocket("ws");
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->state(), WebSocket::Connecting);
    // Nothing is sent before the connection is open.
    eval("ws.send('early')");
    ASSERT_TRUE(pumpUntilLogHas("open")) << logText();
    EXPECT_EQ(socket->state(), WebSocket::Open);
    eval(
        "ws.send('hello'); ws.send(new Uint8Array([1, 2, 3])); ws.send(new Uint16Array([258]).buffer);"
        "ws.send(5); ws.send(null); ws.send({}); ws.send('count')");
    ASSERT_TRUE(pumpUntilLogHas("text:3")) << logText();
    eval("ws.close(); ws.close()");
    EXPECT_EQ(socket->state(), WebSocket::Closing);
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(socket->state(), WebSocket::Closed);
    // The peer answers a close without status with 1000.
    EXPECT_EQ(logText(), "open | text:hello | bytes:1.2.3 | bytes:2.1 | text:3 | close 1000  true");
    EXPECT_EQ(socket->impl(), nullptr);
    eval("ws.send('after'); ws.close()");
}

TEST_F(WebSocketRoundTrip, BurstsKeepTheirOrder) {
    // Sends and events that pile up travel in batches; none may be lost or reordered.
    eval("var ws = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval("log = []; for (var i = 0; i < 2000; ++i) { ws.send('m' + i); } ws.send('count')");
    ASSERT_TRUE(pumpUntilLogHas("text:2000")) << logText().substr(0, 200);
    EXPECT_EQ(evalText("var bad = -1; for (var i = 0; i < 2000; ++i) {"
                       "  if (log[i] !== 'text:m' + i) { bad = i; break; } } bad"),
              "-1");
    EXPECT_EQ(evalText("log.length"), "2001");
}

TEST_F(WebSocketRoundTrip, BigMessagesPingsAndACloseKeepTheirOrder) {
    // Messages larger than the socket takes at once wait in order, the pongs the I/O thread writes
    // meanwhile go between whole frames, and a close sent after them goes after them.
    eval("var ws = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval(R"js(
        describe = function (data) {
            if (typeof data === "string") return "text:" + data;
            var bytes = new Uint8Array(data), sum = 0;
            for (var i = 0; i < bytes.length; i += 4099) sum = (sum + bytes[i] * (i + 1)) % 1000003;
            return "bytes:" + bytes.length + ":" + sum;
        };
        function big(size, seed) {
            var bytes = new Uint8Array(size);
            for (var i = 0; i < size; ++i) bytes[i] = (i * seed) & 255;
            return bytes;
        }
        var expected = [];
        log = [];
        for (var n = 0; n < 3; ++n) {
            var bytes = big(3 << 20, n + 3);
            expected.push(describe(bytes.buffer));
            ws.send(bytes);
            ws.send("ping");
            expected.push("text:pinged");
            ws.send("after " + n);
            expected.push("text:after " + n);
        }
        ws.send("count");
        expected.push("text:6");
    )js");
    ASSERT_TRUE(pumpUntilLogHas("text:6")) << logText().substr(0, 300);
    EXPECT_EQ(logText(), evalText("expected.join(' | ')"));

    eval("log = []; ws.send(big(4 << 20, 5)); ws.close(4000, 'after the big one')");
    ASSERT_TRUE(pumpUntilLogHas("close"));
    // A closing socket still takes messages, so the echo of the big one may come before the close.
    const std::string echoed = evalText("describe(big(4 << 20, 5).buffer)") + " | ";
    const std::string log = logText();
    EXPECT_TRUE(log == "close 4000  true" || log == echoed + "close 4000  true") << log;
}

TEST_F(WebSocketRoundTrip, MessagesSentInABatchGoBeforeACloseSentInIt) {
    eval(closeInABatch(server.url()));
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText(), "open | close 4000  true");
    EXPECT_EQ(server.receivedTexts(), (std::vector<std::string>{"go", "a", "b"}));
}

TEST_F(WebSocketRoundTrip, CloseWithCodeAndReason) {
    eval("var ws = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval("ws.close(4000, 'done here')");
    ASSERT_TRUE(pumpUntilLogHas("close"));
    // The peer echoes the code alone.
    EXPECT_EQ(logText(), "open | close 4000  true") << evalText("errorText");
    // A code a script may not send goes as a close without status.
    eval("log = []; var other = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval("other.close(1006, 'no')");
    ASSERT_TRUE(pumpUntilLogHas("close"));
    EXPECT_EQ(logText(), "open | close 1000  true");
}

TEST_F(WebSocketRoundTrip, PeerEndings) {
    const struct {
        const char* name;
        const char* command;
        const char* expected;
    } rows[] = {
        {"close with code and reason", "close 1000 bye", "open | close 1000 bye true"},
        {"close without status", "close 0", "open | close 1005  true"},
        // An end without a closing handshake is an unclean close, not a failure (as in browsers).
        {"abrupt drop", "drop", "open | close 1006  false"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eval(std::string("log = []; var ws = connect('") + server.url() +
             "'); ws.send('ignored while connecting')");
        ASSERT_TRUE(pumpUntilLogHas("open"));
        eval(std::string("ws.send('") + row.command + "')");
        ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
        EXPECT_EQ(logText(), row.expected);
    }
}

TEST_F(WebSocketRoundTrip, OversizedMessageClosesWith1009) {
    setOptionString("websocket.maxMessageSize", "4096");
    eval("var ws = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval("ws.send('big 4096'); ws.send('big 4097')");
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText().substr(0, 16), "open | bytes:0.1");
    EXPECT_NE(logText().find(" | error | close 1009  false"), std::string::npos) << logText();
}

TEST_F(WebSocketRoundTrip, AFloodWaitsForTheScriptAndThenArrivesWhole) {
    floodWaitsForTheScript(server);
}

// A close while reading waits for the script still ends the connection (the closing handshake
// reads past what is left of the flood).
TEST_F(WebSocketRoundTrip, AFloodWaitingForTheScriptStillCloses) {
    floodUntilThePeerWaits(server);
    eval("flood.close(4000, 'enough')");
    ASSERT_TRUE(pumpWhileHeardGrows([&] { return evalText("ended").rfind("close", 0) == 0; })) << evalText("heard");
    EXPECT_EQ(evalText("ended"), "close 4000");
}

TEST_F(WebSocketRoundTrip, FailedConnectionGivesErrorThenClose) {
    server.stop();
    eval("var ws = connect('" + server.url() + "'); var bad = connect('ftp://127.0.0.1/')");
    ASSERT_TRUE(pumpUntil([&] { return evalText("log.length") == "4"; })) << logText();
    EXPECT_EQ(logText(), "error | close 1006  false | error | close 1006  false");
    EXPECT_EQ(nativeSocket("ws")->state(), WebSocket::Closed);
}

TEST_F(WebSocketRoundTrip, CloseWhileConnectingFails) {
    eval("var ws = connect('" + server.url() + "'); ws.close()");
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText(), "error | close 1006  false");
}

TEST_F(WebSocketRoundTrip, SecondOpenOnlyReplacesTheCallbacks) {
    eval("var ws = connect('" + server.url() +
         "');"
         "ws.open('ws://127.0.0.1:1/', '', { onOpen: function () { log.push('second open'); },"
         "  onClose: function (code) { log.push('second close ' + code); } })");
    ASSERT_TRUE(pumpUntilLogHas("second open"));
    eval("ws.close(1000)");
    ASSERT_TRUE(pumpUntilLogHas("second close"));
    EXPECT_EQ(logText(), "second open | second close 1000");
    EXPECT_EQ(server.acceptedCount(), 1);
}

TEST_F(WebSocketRoundTrip, CollectedWhileConnectedClosesSilently) {
    eval("var holder = { ws: connect('" + server.url() + "') }");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval("holder.ws.send('hello')");
    ASSERT_TRUE(pumpUntilLogHas("text:hello"));
    ASSERT_EQ(WebSocketImpl::liveCount(), 1);
    // Nothing refers to the socket any more: a collection ends it, and no callback follows.
    eval("holder = null; log = []");
    collectGarbage();
    waitFor([] { return WebSocketImpl::liveCount() == 0; });
    pumpUntil([] { return WebSocketImpl::liveCount() == 0; });
    EXPECT_EQ(WebSocketImpl::liveCount(), 0);
    EXPECT_EQ(logText(), "");
}

TEST_F(WebSocketRoundTrip, StepsPostedBeforeAnOwnerlessCloseStillRunSafely) {
    // Messages arrive and wait as main-thread steps; the socket then goes, and the connection's
    // close comes with no owner. The waiting batch still holds the record, and finds nobody.
    eval("var ws = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    WebSocket* socket = nativeSocket("ws");
    ObjectRef<WebSocket> held(socket);
    WebSocketImpl* impl = socket->impl();
    eval("ws.send('a'); ws.send('b'); ws.send('c'); ws = null; log = []");
    // Nothing runs the main thread meanwhile: the three echoes join one batch.
    waitFor([&] { return impl->waitingStepCount() == 3; });
    ASSERT_EQ(impl->waitingStepCount(), 3u);
    // The socket's and the connection's references, and the batch's.
    EXPECT_EQ(impl->refCount(), 3);
    unbindWrapper(socket);
    held.reset();  // the socket goes: the connection is closed
    waitFor([&] { return impl->refCount() == 1; });
    EXPECT_EQ(impl->refCount(), 1);
    EXPECT_EQ(WebSocketImpl::liveCount(), 1);
    pumpUntil([] { return WebSocketImpl::liveCount() == 0; });
    EXPECT_EQ(WebSocketImpl::liveCount(), 0);
    EXPECT_EQ(logText(), "");
}

class SecureWebSocket : public FloodingSocketTest {
protected:
    void SetUp() override {
        FloodingSocketTest::SetUp();
        ASSERT_TRUE(server.start());
    }
    WebSocketTestServer server{true};
};

TEST_F(SecureWebSocket, TrustedTestCertificateConnects) {
    setOptionString("caFile", server.certificatePath());
    eval("var ws = connect('" + server.url() + "'); ws.send('x')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval("ws.send('over tls'); ws.send(new Uint8Array([9]))");
    ASSERT_TRUE(pumpUntilLogHas("bytes:9")) << logText();
    eval("ws.close(1000, 'ok')");
    ASSERT_TRUE(pumpUntilLogHas("close"));
    EXPECT_EQ(logText(), "open | text:over tls | bytes:9 | close 1000  true");
}

TEST_F(SecureWebSocket, MessagesSentInABatchGoBeforeACloseSentInIt) {
    // Over TLS the I/O thread writes: what a batch of events sends is handed to it once, at the
    // batch's end, or at a close within it, ahead of the close.
    setOptionString("caFile", server.certificatePath());
    eval(closeInABatch(server.url()));
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText(), "open | close 4000  true");
    EXPECT_EQ(server.receivedTexts(), (std::vector<std::string>{"go", "a", "b"}));
}

TEST_F(SecureWebSocket, AFloodWaitsForTheScriptAndThenArrivesWhole) {
    setOptionString("caFile", server.certificatePath());
    floodWaitsForTheScript(server);
}

// The keys change both ways mid-stream (the client's own change goes out ahead of its next
// message); a peer that goes without a closing handshake or close_notify is an unclean close.
TEST_F(SecureWebSocket, MessagesGoOnAfterTheKeysChangeAndACutStreamClosesUncleanly) {
    setOptionString("caFile", server.certificatePath());
    eval("var ws = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    eval("ws.send('keyupdate')");
    ASSERT_TRUE(pumpUntilLogHas("text:updated")) << logText();
    eval("ws.send('after'); ws.send('drop')");
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText(), "open | text:updated | text:after | close 1006  false");
}

TEST_F(SecureWebSocket, UntrustedOrMisnamedCertificateFails) {
    const std::string port = std::to_string(server.port());
    // Without the test CA the system store is used, which does not vouch for the certificate.
    eval("var untrusted = connect('" + server.url() + "')");
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText(), "error | close 1006  false");
    // Trusted, but made for 127.0.0.1, not for the name used.
    setOptionString("caFile", server.certificatePath());
    eval("log = []; var misnamed = connect('wss://localhost:" + port + "/')");
    ASSERT_TRUE(pumpUntilLogHas("close")) << logText();
    EXPECT_EQ(logText(), "error | close 1006  false");
    EXPECT_EQ(server.acceptedCount(), 0);
}

}  // namespace
}  // namespace tavix::test
