// Promise reactions queued by the listeners of one message of a burst run before the next message
// (and by one listener before the next listener), as after a browser's event, in both adapters'
// sockets. With the engine's checkpoint after each listener a burst reaches script in one call;
// without it (turned off) a call ends after a message whose listeners queued reactions, and a
// burst whose listeners queue none still comes in one call.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runtime/core/NativeOptions.h"

#include "tests/runtime/services/websocket/WebSocketTestSupport.h"

namespace tavix::test {
namespace {

struct Adapter {
    const char* name;
    ScriptBundle::Script bundle;
    // Opens `socket` on URL and logs each message's data, then returns react(data).
    const char* open;
    // Sends the text `m` + i.
    const char* send;
    // Adds a second listener that logs "second " and the data.
    const char* second;
};

const Adapter kAdapters[] = {
    {"web", ScriptBundle::WebGame,
     "var socket = new WebSocket(URL); socket.onopen = function () { log.push('open'); };"
     "socket.onmessage = function (e) { log.push(e.data); return react(e.data); };",
     "socket.send('m' + i)",
     "socket.addEventListener('message', function (e) { log.push('second ' + e.data); });"},
    {"minigame", ScriptBundle::WAGame,
     "var socket = WAGame.connectSocket({ url: URL }); socket.onOpen(function () { log.push('open'); });"
     "socket.onMessage(function (r) { log.push(r.data); return react(r.data); });",
     "socket.send({ data: 'm' + i })",
     "socket.onMessage(function (r) { log.push('second ' + r.data); });"},
};

struct Setup {
    const Adapter* adapter;
    bool checkpoint;
};

class SocketReactions : public AdapterSocketTest, public ::testing::WithParamInterface<Setup> {
protected:
    void SetUp() override {
        SocketTest::SetUp();
        if (!GetParam().checkpoint) {
            setOptionString("reactionCheckpoint", "NO");
        }
        startAdapter(adapter().bundle);
    }
    const Adapter& adapter() const { return *GetParam().adapter; }
};

TEST_P(SocketReactions, RunBeforeTheNextMessageOfABurst) {
    const bool checkpoint = GetParam().checkpoint;
    eval("var react, URL = '" + server.url() + "';" + adapter().open +
         // Each call of the adapter's batch function is one entry into script: its first take
         // counts it. With the checkpoint a call ends when a take finds nothing left; without
         // it a call may end early, and the count's own reaction (queued before the listeners
         // run, so run once the call has returned) ends it.
         "var entries = 0, counted = false, native = socket._socket, take = native.nextMessage;"
         "native.nextMessage = function () { if (!counted) { counted = true; entries++;" +
         (checkpoint ? "}" : "Promise.resolve().then(function () { counted = false; }); }") +
         "  var data = take.call(native); if (data === undefined) { counted = false; } return data; };");
    ASSERT_TRUE(pumpUntilLogHas("open"));
    WebSocketImpl* impl = nativeSocket("socket._socket")->impl();
    ASSERT_NE(impl, nullptr);
    // `react` is what the listener returns after logging the message.
    const struct {
        const char* react;
        const char* log;
        // The calls without the checkpoint (with it, always one).
        const char* entries;
    } rows[] = {
        {"function (d) {}", "m0 | m1 | m2 | m3", "1"},
        {"function (d) { if (d === 'm1') { Promise.resolve().then(function () { log.push('then ' + d); }); } "
         "}",
         "m0 | m1 | then m1 | m2 | m3", "2"},
        // Reactions that queue reactions all run first.
        {"function (d) { if (d !== 'm3') { Promise.resolve().then(function () { return 1; }).then(function "
         "() {"
         "  log.push('chained ' + d); }); } }",
         "m0 | chained m0 | m1 | chained m1 | m2 | chained m2 | m3", "4"},
        {"function (d) { if (d === 'm0') { Promise.reject(new Error(d)).catch(function () { log.push('caught "
         "' + d); }); } }",
         "m0 | caught m0 | m1 | m2 | m3", "2"},
        {"function (d) { if (d === 'm1') { (async function () { await Promise.resolve(); log.push('awaited ' "
         "+ d); })(); } }",
         "m0 | m1 | awaited m1 | m2 | m3", "2"},
        // An async listener: each message ends its call.
        {"async function (d) { if (d === 'm2') { await null; log.push('await ' + d); } }",
         "m0 | m1 | m2 | await m2 | m3", "4"},
    };
    for (const auto& row : rows) {
        eval(std::string("log = []; entries = 0; react = ") + row.react + ";" +
             "for (var i = 0; i < 4; ++i) { " + adapter().send + "; }");
        // The main thread stays still until the four echoes wait: they come as one burst.
        waitFor([&] { return impl->waitingStepCount() == 4; });
        ASSERT_EQ(impl->waitingStepCount(), 4u);
        ASSERT_TRUE(pumpUntilLogHas("m3")) << logText();
        EXPECT_EQ(logText(), row.log) << row.react;
        EXPECT_EQ(evalText("entries"), checkpoint ? "1" : row.entries) << row.react;
    }
}

// The reactions of a message's first listener run before its second listener, as a browser runs
// them after each listener of an event from outside.
TEST_P(SocketReactions, RunBeforeTheNextListenerOfAMessage) {
    eval("var react = function (d) { if (d === 'm1') { Promise.resolve().then(function () { log.push('then ' + d); }); } };"
         "var URL = '" + server.url() + "';" + adapter().open + adapter().second);
    ASSERT_TRUE(pumpUntilLogHas("open"));
    WebSocketImpl* impl = nativeSocket("socket._socket")->impl();
    ASSERT_NE(impl, nullptr);
    eval(std::string("log = []; for (var i = 0; i < 3; ++i) { ") + adapter().send + "; }");
    waitFor([&] { return impl->waitingStepCount() == 3; });
    ASSERT_TRUE(pumpUntilLogHas("second m2")) << logText();
    EXPECT_EQ(logText(), "m0 | second m0 | m1 | then m1 | second m1 | m2 | second m2");
}

void PrintTo(const Setup& setup, std::ostream* out) {
    *out << setup.adapter->name << (setup.checkpoint ? "" : " without the checkpoint");
}

INSTANTIATE_TEST_SUITE_P(Adapters, SocketReactions,
                         ::testing::Values(Setup{&kAdapters[0], true}, Setup{&kAdapters[0], false},
                                           Setup{&kAdapters[1], true}, Setup{&kAdapters[1], false}),
                         [](const ::testing::TestParamInfo<Setup>& info) {
                             return std::string(info.param.adapter->name) +
                                    (info.param.checkpoint ? "" : "_handover");
                         });

}  // namespace
}  // namespace tavix::test
