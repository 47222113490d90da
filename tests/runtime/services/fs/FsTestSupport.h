/*
 * Shared fixture for the fs script tests. FsTest points the shared FileSystem at a fresh work
 * directory, builds the mini-game roots, installs the native fs object and request functions,
 * starts the task workers and an FsContext, then loads a JavaScript recorder whose rec(tag)
 * callbacks append lines to a global log. Tests call the native API through eval and read results
 * with logged, which runs main-thread callbacks until new log lines arrive. TearDown clears the
 * shared state again, so each test starts from empty roots and no loaded archives.
 */
#pragma once

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/fs/FsScriptObject.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"
#include "runtime/services/requests/ScriptRequestFunctions.h"
#include "tests/runtime/services/files/ZipMaker.h"
#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace tavix::test {

// A mini-game context: the game roots under a temporary work directory, a network manager, the
// task workers and an engine with `tavix_native.fs`.
class FsContext : public NativeContext {
public:
    Network* network() const override { return m_network.get(); }
    // The network is made and initialised before the script engine; stop tears them down in the
    // reverse order.
    void start(const std::string& cacheDirectory) {
        m_network = std::make_unique<Network>(this, std::make_unique<NoRequestCache>(cacheDirectory));
        m_network->init();
        scriptEngineSlot() = std::make_unique<ScriptEngine>(this);
        scriptEngine()->init();
    }
    void stop() {
        // The check lets stop run when no engine was ever made, as when a failed ASSERT in SetUp
        // returned before context.start and TearDown still runs.
        if (scriptEngine()) {
            scriptEngine()->destroy();
            scriptEngineSlot().reset();
        }
        m_network.reset();
    }

private:
    std::unique_ptr<Network> m_network;
};

// Callback objects log "tag:ok[:argument...]" or "tag:error:value"; ArrayBuffers show their bytes.
constexpr const char* kFsRecorder = R"(
var log = [], progress = {};
function show(v) {
    if (v instanceof ArrayBuffer) { return 'buffer[' + Array.from(new Uint8Array(v)).join(',') + ']'; }
    return v === null ? 'null' : String(v);
}
function rec(tag) {
    return {
        onSuccess: function () {
            log.push(tag + ':ok' + Array.prototype.map.call(arguments, function (a) { return ':' + show(a); }).join(''));
        },
        onError: function (e) { log.push(tag + ':error:' + show(e)); },
        onHeader: function (headers, status) { log.push(tag + ':header:' + status); },
        onProgress: function (loaded, total) { progress[tag] = [loaded, total]; },
        onAbort: function () { log.push(tag + ':abort'); }
    };
}
var fs = tavix_native.fs;
)";

class FsTest : public ::testing::Test {
protected:
    // The fs object and request functions are installed, and the current context is set, before
    // context.start builds the engine. The recorder is evaluated last because it reads
    // tavix_native.fs from that engine.
    void SetUp() override {
        work = scratch.path() + "work/";
        FileSystem::shared().setWorkDirectory(work);
        FileRoots::createMiniGameRoots();
        installFsObject();
        installScriptRequestFunctions();
        ASSERT_TRUE(tasks.init());
        NativeContext::setCurrent(&context);
        context.start(scratch.path() + "downloads");
        eval(kFsRecorder);
    }
    // The current context, loaded archives, file system and roots are process-wide, so they are
    // cleared here to keep one test's state out of the next.
    void TearDown() override {
        context.stop();
        NativeContext::setCurrent(nullptr);
        FileSystem::shared().unloadArchives();
        FileSystem::shared().reset();
        FileRoots::clearRoots();
    }

    // A result that is not a raw script value comes back as the text "undefined"; any other result
    // is converted to text, so numbers and booleans compare as "5" or "true".
    std::string eval(const std::string& source) {
        Variant result = context.scriptEngine()->evaluateScript(source.c_str(), "tavix://test/fs.js");
        if (result.kind() != VariantRaw) {
            return "undefined";
        }
        return jsValueToStdString(ScriptValue{context.scriptEngine()->globalContext(), result.raw()});
    }
    // Delivers main-thread results until the log has `count` more lines than it had at the last
    // call; returns those lines. The deadline guards against a hang only.
    std::string logged(int count) {
        // On timeout the loop just stops and the lines gathered so far are returned, so a missing
        // callback shows as a failed comparison rather than a hung test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::stoi(eval("log.length")) < seen + count && std::chrono::steady_clock::now() < deadline) {
            tasks.runMainCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string lines = eval("log.slice(" + std::to_string(seen) + ").join(' | ')");
        // seen moves to the whole log length, so lines beyond count are returned now and not
        // again.
        seen = std::stoi(eval("log.length"));
        return lines;
    }
    // work ends in a slash, so a relative path such as "user/a.txt" is appended directly.
    std::string file(const std::string& relative) const { return work + relative; }
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(file(relative)).parent_path());
        testing::writeWhole(file(relative), bytes);
    }

    testing::TempDir scratch;
    std::string work;
    AsyncTaskSystem tasks;
    FsContext context;
    // Number of log lines already returned by logged; a test that changes the log directly has to
    // keep this in step.
    int seen = 0;
};

}  // namespace tavix::test
