#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "oskit/dispatch/SerialQueue.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptBundle.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/Timers.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/services/websocket/WebSocket.h"
#include "runtime/services/websocket/WebSocketImpl.h"
#include "tests/support/WebSocketTestServer.h"

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace tavix::test {

// A context with what sockets need: the task system that carries events to the main thread, the
// socket event queue and a script engine with the WebSocket class.
class SocketContext : public NativeContext {
public:
    std::shared_ptr<oskit::SerialQueue> jsQueue() const override { return m_queue; }

    void start() {
        installWebSocketClass();
        m_queue = std::make_shared<oskit::SerialQueue>("com.tavix.jsthread");
        asyncTaskSlot() = std::make_unique<AsyncTaskSystem>();
        asyncTasks()->init();
        scriptEngineSlot() = std::make_unique<ScriptEngine>(this);
        scriptEngine()->init();
    }
    void stop() {
        if (scriptEngine()) {
            scriptEngine()->destroy();
            scriptEngineSlot().reset();
        }
        m_queue.reset();
        asyncTaskSlot().reset();
    }

private:
    std::shared_ptr<oskit::SerialQueue> m_queue;
};

// Scripts open sockets with `connect(url)`, which logs every callback into `log` as text.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.start();
        eval(R"js(
            var log = [], errorText = "";
            function describe(data) {
                if (typeof data === "string") return "text:" + data;
                return "bytes:" + Array.prototype.join.call(new Uint8Array(data), ".") +
                       (data instanceof ArrayBuffer ? "" : " (not an ArrayBuffer)");
            }
            function connect(url) {
                var ws = new tavix_native.WebSocket();
                ws.open(url, "", {
                    onOpen: function () { log.push("open"); },
                    onMsg: function (data) { log.push(describe(data)); },
                    onError: function (text) { log.push("error"); errorText = text; },
                    onClose: function (code, reason, clean) { log.push("close " + code + " " + reason + " " + clean); }
                });
                return ws;
            })js");
    }
    void TearDown() override {
        context.stop();
        NativeOptions::clear();
        // Connections that were still ending let go of their records on the I/O thread.
        waitFor([] { return WebSocketImpl::liveCount() == 0; });
        EXPECT_EQ(WebSocketImpl::liveCount(), 0);
    }

    JSValueRef eval(const std::string& source) {
        Variant result = context.scriptEngine()->evaluateScript(source.c_str(), "tavix://test/socket.js");
        return result.kind() == VariantRaw ? result.raw() : JSValueMakeUndefined(globalContext());
    }
    std::string evalText(const std::string& source) {
        return jsValueToStdString(ScriptValue{globalContext(), eval(source)});
    }
    JSGlobalContextRef globalContext() const { return context.scriptEngine()->globalContext(); }
    std::string logText() { return evalText("log.join(' | ')"); }

    // Runs the main-thread steps until `done` holds; gives up after ten seconds (a guard against a
    // hang, not a timing expectation).
    template <class Done>
    bool pumpUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            if (context.asyncTasks()) {
                context.asyncTasks()->runMainCallbacks();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool pumpUntilLogHas(const std::string& text) {
        return pumpUntil([&] { return logText().find(text) != std::string::npos; });
    }
    template <class Done>
    static void waitFor(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The native object behind a script value.
    WebSocket* nativeSocket(const std::string& expression) {
        return dynamic_cast<WebSocket*>(wrappedObject(JSValueToObject(globalContext(), eval(expression), nullptr)));
    }
    void collectGarbage() {
        JSSynchronousGarbageCollectForDebugging(globalContext());
        drainFinalizedWrappers();
    }

    SocketContext context;
};

// A socket test with one of the built-in adapters run in its context, the adapter's timers and a
// loopback peer.
class AdapterSocketTest : public SocketTest {
protected:
    void startAdapter(ScriptBundle::Script script) {
        Timers::setCurrent(&timers);
        ScriptBundle bundle;
        ASSERT_TRUE(bundle.load());
        context.scriptEngine()->runScript(std::string(bundle.script(script)).c_str(), "tavix://native/adapter.js", 0);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        Timers::setCurrent(nullptr);
        SocketTest::TearDown();
    }

    Timers timers;
    WebSocketTestServer server;
};

}  // namespace tavix::test
