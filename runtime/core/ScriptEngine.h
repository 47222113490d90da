#pragma once

#include "runtime/core/NoOpFunction.h"
#include "runtime/core/Variant.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>

namespace tavix {

class NativeContext;
class ScriptConsole;

// Owns the global script context of one running game: console bridge, `tavix_native` and the
// script classes on it, script evaluation, uncaught exceptions and teardown. One entry into script
// may take at most the option "script.timeLimit" of CPU time (milliseconds, default 10 s; 0: no
// limit): past it the entry is ended and reported as a script error. Main thread only.
class ScriptEngine {
public:
    explicit ScriptEngine(NativeContext* nativeContext);
    // Tears down what `destroy` was not called for.
    virtual ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    virtual void init();
    virtual void destroy();
    // Calls `tavix_native.onTouch(type, ids, xs, ys)`; type 4 is a click.
    virtual void dispatchTouch(int type, int count, const int64_t ids[], const float xs[], const float ys[]);
    // The result as a raw script value; undefined after a failure.
    virtual Variant evaluateScript(const char* source, const char* url);
    virtual void runScript(const char* source, const char* url, int line);
    virtual void reportUnhandledRejection(JSValueRef promise, JSValueRef reason);
    virtual void setConsoleEnabled(bool enabled);
    // Runs the collector and releases what its finalizers left for after it.
    virtual void collectGarbage();
    virtual void printStack();
    virtual void tickPendingReject(bool run);

    // The uncaught-exception steps: console view, `tavix_native.onError`, FPS board, "JS Error: %s"
    // and "@onJSError". Re-entry while reporting is dropped.
    void handleUncaughtException(JSValueRef exception);

    JSGlobalContextRef globalContext() const { return m_globalContext; }
    ScriptConsole* console() const { return m_console.get(); }
    NativeContext* nativeContext() const { return m_nativeContext; }
    // The engine of a context (any context of its global one); null for other contexts.
    static ScriptEngine* fromContext(JSContextRef context);

private:
    bool evaluate(const char* source, const char* url, int line, JSValueRef* result);
    JSObjectRef createTavixNative();
    void publishScriptClasses(JSObjectRef tavixNative);

    NativeContext* m_nativeContext;
    JSGlobalContextRef m_globalContext = nullptr;
    std::unique_ptr<ScriptConsole> m_console;
    bool m_inUncaught = false;
    // The built-in scripts' tickPendingReject does nothing; the frame step need not call it.
    NoOpFunction m_noOpTick;
};

// Every binding that sees an exception from a script call ends here.
void onUncaughtException(JSContextRef context, JSValueRef exception);

}  // namespace tavix
