/*
 * Shared setup for DOM tests: a real engine and document, loading pages over the network stack
 * from a loopback server that serves the fixture pages folder. `DomContext` owns the engine's
 * start and stop, hands the engine the test's document, and records native calls instead of acting
 * on them. `DomTest::SetUp` builds the pieces in dependency order: tasks, server, network with a
 * per-test cache folder, document host, document, engine, error hook, then script globals.
 * `TearDown` takes them apart in reverse. Tests drive everything through `eval`, which returns
 * results as strings, and through `runUntil`, which pumps main-thread work.
 */
#pragma once

#include "oskit/dispatch/RunLoop.h"
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/dom/DomParser.h"
#include "runtime/dom/NetworkDomParserHost.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavix::test {

// `TAVIX_SOURCE_DIR` is a compile-time macro, so the path does not depend on the working
// directory.
inline std::string fixturePagesDirectory() {
    return std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/pages";
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, not an
// error.
inline std::string readFixturePage(const std::string& name) {
    std::ifstream in(fixturePagesDirectory() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A context whose engine publishes the test's document and whose host messages are recorded.
class DomContext : public NativeContext {
public:
    // Records each call with its argument and performs nothing, so tests count calls with
    // `hostCallCount`.
    void callNative(const std::string& name, const std::string& value) override {
        hostCalls.emplace_back(name, value);
    }
    CoreObject* domParserObject() override { return document; }

    void startEngine() {
        scriptEngineSlot() = std::make_unique<ScriptEngine>(this);
        scriptEngine()->init();
    }
    // Checking the slot lets `TearDown` call this even when setup failed before the engine
    // started.
    void stopEngine() {
        if (scriptEngine()) {
            scriptEngine()->destroy();
            scriptEngineSlot().reset();
        }
    }

    DomParser* document = nullptr;
    std::vector<std::pair<std::string, std::string>> hostCalls;
};

// A running engine with a document over the real network road, serving tests/fixtures/pages at
// /pages/ from a loopback server. Scripts record what happened in the global array `order`.
class DomTest : public ::testing::Test {
protected:
    // The network must exist before `makeHost` passes it to the host. The document is set before
    // the engine starts, so that `domParserObject` already returns it.
    void SetUp() override {
        installDomClasses();
        ASSERT_TRUE(tasks.init());
        ASSERT_TRUE(server.server().set_mount_point("/pages", fixturePagesDirectory()));
        ASSERT_TRUE(server.start());
        // Including the process id and the test name keeps cache folders apart across concurrent
        // runs and across tests.
        cacheDirectory = std::filesystem::temp_directory_path() /
                         ("tavix-dom-" + std::to_string(::getpid()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        network =
            std::make_unique<Network>(&context, std::make_unique<NoRequestCache>(cacheDirectory.string()));
        network->init();
        context.document = new DomParser(makeHost());
        context.startEngine();
        ExternalInterface::registerNative("@onError",
                                          [this](const std::string& value) { loadErrors.push_back(value); });
        // Aliases the native parser object as the global `document`. The tests rely on the `order`
        // array and the `onHtmlLoaded` hook.
        eval(
            "var order = []; var document = tavix_native.DomParser;"
            "tavix_native.onHtmlLoaded = function() { order.push('loaded'); };");
    }
    // Unloads before stopping the engine, and releases the document only after the engine is gone.
    // The network is dropped before the server stops. The run loop then drains whatever these
    // steps queued, before the global registries and options are cleared for the next test.
    void TearDown() override {
        if (context.document) {
            context.document->unload();
        }
        context.stopEngine();
        if (context.document) {
            context.document->release();
            context.document = nullptr;
        }
        network.reset();
        server.stop();
        oskit::RunLoop::main().runUntilIdle();
        ExternalInterface::reset();
        NativeOptions::clear();
        std::error_code ignored;
        // The error-code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(cacheDirectory, ignored);
    }

    // The document's host; a test may watch what the loader asks of it.
    virtual std::unique_ptr<DomParserHost> makeHost() {
        return std::make_unique<NetworkDomParserHost>(&context, network.get());
    }

    DomParser* document() const { return context.document; }
    JSGlobalContextRef jsContext() const { return context.scriptEngine()->globalContext(); }

    // A result that is not a raw engine value comes back as `"undefined"`. Raw values are
    // converted to text, so a JavaScript null reads as `"null"`.
    std::string eval(const char* source) {
        Variant result = context.scriptEngine()->evaluateScript(source, "tavix://test/eval.js");
        if (result.kind() != VariantRaw) {
            return "undefined";
        }
        return jsValueToStdString(ScriptValue{jsContext(), result.raw()});
    }
    // The `order` array joined with " | ".
    std::string order() { return eval("order.join(' | ')"); }

    // Runs main-thread callbacks until `done` holds; false when it never does (a guard against a
    // hang, not a timing expectation).
    bool runUntil(const std::function<bool()>& done) {
        // The 20-second deadline only ends a hang. Each pass runs task callbacks and the run loop,
        // then sleeps 1 ms, and a final drain follows once `done` holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            tasks.runMainCallbacks();
            oskit::RunLoop::main().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        oskit::RunLoop::main().runUntilIdle();
        return true;
    }
    // No loader yet counts as not finished.
    bool parseEnded() const {
        return document()->loader() && document()->loader()->state() == DocumentLoader::State::Finished;
    }
    int hostCallCount(const std::string& name) const {
        int count = 0;
        for (const auto& call : context.hostCalls) {
            count += call.first == name ? 1 : 0;
        }
        return count;
    }
    bool logged(const std::string& text) const { return logLines.contains(text); }

    AsyncTaskSystem tasks;
    TestHttpServer server;
    std::filesystem::path cacheDirectory;
    std::unique_ptr<Network> network;
    DomContext context;
    std::vector<std::string> loadErrors;
    // Task workers and network threads log too, several at once, while a test reads or clears
    // the lines.
    LogLines logLines{LogLines::Form::Text};
};

}  // namespace tavix::test
