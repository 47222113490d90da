#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/WrapperRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Exported by the engine library for tests, though not in its public headers: a full collection
// that also runs the finalizers before it returns.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace tavix::test {

// A native context that records what the engine hands to the host.
class RecordingContext : public NativeContext {
public:
    void addJSConsoleLog(const std::string& json) override { consoleEntries.push_back(json); }
    void boardLog(int type, const std::string& text) override { boardLines.emplace_back(type, text); }
    void callNative(const std::string& name, const std::string& value) override {
        nativeCalls.emplace_back(name, value);
    }
    CoreObject* textInputObject() override { return textInput; }

    std::vector<std::string> consoleEntries;
    std::vector<std::pair<int, std::string>> boardLines;
    std::vector<std::pair<std::string, std::string>> nativeCalls;
    CoreObject* textInput = nullptr;
};

// A script-visible native object that counts its destructions.
class Probe : public CoreObject {
public:
    Probe() { ++s_alive; }
    ~Probe() override { --s_alive; }
    void createJSObject(JSContextRef context) override { makeWrapper(context, scriptClass(), this); }

    static JSClassRef scriptClass() {
        static JSClassRef jsClass = makeScriptClass("Probe", nullptr, nullptr);
        return jsClass;
    }
    static inline int s_alive = 0;
};

struct LogLine {
    std::string tag;
    std::string text;
};

// A running engine on a recording context, with every log line captured.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogLevel(LogDebug);
        // Task workers and network threads log too, several at once.
        setConsoleSink([this](int, const char* tag, const char* text) {
            std::lock_guard lock(linesMutex);
            lines.push_back({tag, text});
        });
    }
    void TearDown() override {
        if (engine) {
            engine->destroy();
            engine.reset();
        }
        setConsoleSink(nullptr);
        setLogLevel(LogWarning);
        NativeOptions::clear();
    }
    void start() {
        engine = std::make_unique<ScriptEngine>(&native);
        engine->init();
    }
    JSGlobalContextRef context() const { return engine->globalContext(); }
    // Runs `source` and returns its result (undefined after an exception).
    JSValueRef eval(const char* source) {
        Variant result = engine->evaluateScript(source, "tavix://test/eval.js");
        return result.kind() == VariantRaw ? result.raw() : JSValueMakeUndefined(context());
    }
    std::string evalText(const char* source) {
        return jsValueToStdString(ScriptValue{context(), eval(source)});
    }
    void setGlobal(const char* name, JSValueRef value) {
        setNamedProperty(context(), JSContextGetGlobalObject(context()), name, value);
    }
    std::vector<LogLine> linesWithTag(const std::string& tag) const {
        std::vector<LogLine> found;
        std::lock_guard lock(linesMutex);
        for (const LogLine& line : lines) {
            if (line.tag == tag) {
                found.push_back(line);
            }
        }
        return found;
    }
    void collectNow() {
        JSSynchronousGarbageCollectForDebugging(context());
        drainFinalizedWrappers();
    }

    RecordingContext native;
    std::unique_ptr<ScriptEngine> engine;
    // Read `lines` directly only once no other thread runs (or under the mutex).
    std::vector<LogLine> lines;
    mutable std::mutex linesMutex;
};

}  // namespace tavix::test
