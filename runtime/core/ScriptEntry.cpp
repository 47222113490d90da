#include "runtime/core/ScriptEntry.h"

#include "runtime/core/ReactionCheckpoint.h"
#include "runtime/core/ScriptEngine.h"

namespace tavix {

namespace {

JSGlobalContextRef g_context = nullptr;

}  // namespace

bool ScriptEntry::continueAfter(JSContextRef context, JSObjectRef function) {
    if (s_depth != 1 || s_continuation || !function || !JSObjectIsFunction(context, function)) {
        return false;
    }
    g_context = JSContextGetGlobalContext(context);
    JSValueProtect(g_context, function);
    s_continuation = function;
    return true;
}

void ScriptEntry::clear() {
    if (s_continuation) {
        JSValueUnprotect(g_context, s_continuation);
        s_continuation = nullptr;
        g_context = nullptr;
    }
}

bool ScriptEntry::runReactions(JSContextRef context) {
    // A reaction that asks again is already being run by one.
    static bool running = false;
    if (s_depth != 1 || s_continuation || running) {
        return false;
    }
    running = true;
    const bool ran = ReactionCheckpoint::run(context);
    running = false;
    return ran;
}

void ScriptEntry::runContinuations() {
    // Each call runs at least one listener, so the events end; the bound only stops script that
    // always hands over again.
    constexpr int kMaxCalls = 1 << 20;
    for (int calls = 0; s_continuation && calls < kMaxCalls; ++calls) {
        JSGlobalContextRef context = g_context;
        JSObjectRef function = JSValueToObject(context, s_continuation, nullptr);
        ++s_depth;
        JSValueRef exception = nullptr;
        // Taken before the call, so that the call may hand over again.
        s_continuation = nullptr;
        JSObjectCallAsFunction(context, function, nullptr, 0, nullptr, &exception);
        JSValueUnprotect(context, function);
        --s_depth;
        if (exception) {
            onUncaughtException(context, exception);
        }
    }
    clear();
}

}  // namespace tavix
