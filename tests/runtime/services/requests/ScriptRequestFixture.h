/*
 * Gives each request test a fresh work folder, a running local HTTP server with the shared test
 * routes, an async task system and a script context that owns its network manager and resource
 * request cache. SetUp must have the folder, the script functions, the tasks and the server ready
 * before context.start builds the network and then the script engine. TearDown undoes this in
 * reverse, destroying the engine before the network. Scripts see `base` (the server's root URL)
 * and the recorder helpers. Asynchronous results reach script only when runMainCallbacks delivers
 * them, which runUntilLogged drives.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "runtime/services/requests/ScriptRequestFunctions.h"
#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TestHttpServer.h"

namespace tavix::test {

// A context that owns its network manager, over the real download cache of a web game.
class RequestContext : public NativeContext {
public:
    // Null before start and again after stop, since the manager lives only in m_network.
    Network* network() const override { return m_network.get(); }

    void start() {
        auto cache = std::make_unique<ResourceRequestCache>(0);
        // The pointer to the cache's resource table is taken before ownership of the cache moves
        // into the Network, so tests can still look up a URL's local file through it.
        resourceCache = &cache->resources();
        m_network = std::make_unique<Network>(this, std::move(cache));
        m_network->init();
        scriptEngineSlot() = std::make_unique<ScriptEngine>(this);
        scriptEngine()->init();
    }
    void stop() {
        // stop can follow a start that never made the engine, so the engine is destroyed only if
        // it exists.
        if (scriptEngine()) {
            scriptEngine()->destroy();
            scriptEngineSlot().reset();
        }
        // The network goes only after the engine is destroyed, the reverse of the order in start.
        m_network.reset();
    }

    // Not owning: it points into the cache that m_network owns, so it is valid only between start
    // and stop.
    ResourceCache* resourceCache = nullptr;

private:
    std::unique_ptr<Network> m_network;
};

// Scripts record every callback in the global array `log`; recorder(tag) makes a callback object
// whose events are logged as "tag:event:details".
constexpr const char* kRecorderScript = R"(
var log = [];
function describe(data) {
    if (data instanceof ArrayBuffer) {
        return 'buffer' + data.byteLength + '[' + Array.from(new Uint8Array(data)).join(',') + ']';
    }
    return typeof data === 'string' ? 'text[' + data + ']' : String(data);
}
function recorder(tag) {
    return {
        onHeader: function(headers, status) {
            log.push(tag + ':header:' + status + ':' + (typeof JSON.parse(headers)));
        },
        onSuccess: function(url, data) { log.push(tag + ':success:' + describe(arguments.length > 1 ? data : url)); },
        onError: function(json) { log.push(tag + ':error:' + json); },
        onTimeout: function(json) { log.push(tag + ':timeout:' + json); },
        onAbort: function() { log.push(tag + ':abort:' + arguments.length); }
    };
}
)";

class ScriptRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name go into the folder name, so concurrent runs and
        // different tests never share files.
        workDirectory = std::filesystem::temp_directory_path() /
                        ("tavix-requests-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(workDirectory);
        FileSystem::shared().setWorkDirectory(workDirectory.string() + "/");
        installScriptRequestFunctions();
        // A fatal assertion here ends SetUp, and gtest then skips the test body; TearDown still
        // runs.
        ASSERT_TRUE(tasks.init());
        // The routes must be added before start so they exist for the first request.
        addHttpTestRoutes(server);
        ASSERT_TRUE(server.start());
        NativeContext::setCurrent(&context);
        context.start();
        // The recorder script is loaded first, so every test begins with an empty `log` and can
        // use recorder().
        eval(kRecorderScript);
        eval(("var base = '" + server.url("/") + "';").c_str());
    }
    void TearDown() override {
        context.stop();
        NativeContext::setCurrent(nullptr);
        server.stop();
        FileSystem::shared().reset();
        std::error_code ignored;
        std::filesystem::remove_all(workDirectory, ignored);
    }

    std::string eval(const char* source) {
        Variant result = context.scriptEngine()->evaluateScript(source, "tavix://test/requests.js");
        // A result that has no raw script value comes back as the text "undefined".
        if (result.kind() != VariantRaw) {
            return "undefined";
        }
        return jsValueToStdString(ScriptValue{context.scriptEngine()->globalContext(), result.raw()});
    }
    // Entries "a" and "b" read as "a | b"; an empty log reads as "".
    std::string log() { return eval("log.join(' | ')"); }

    // Delivers main-thread callbacks until the log has `count` entries; the deadline is a guard
    // against a hang, not a timing expectation.
    bool runUntilLogged(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The length is read again through eval on each pass, because callbacks only add entries
        // when runMainCallbacks delivers them; the 1 ms sleep keeps the loop from spinning.
        while (std::stoi(eval("log.length")) < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            tasks.runMainCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::filesystem::path workDirectory;
    AsyncTaskSystem tasks;
    TestHttpServer server;
    // Members are destroyed in reverse order, so the context goes before the server and the tasks;
    // TearDown has already stopped it by then.
    RequestContext context;
};

}  // namespace tavix::test
