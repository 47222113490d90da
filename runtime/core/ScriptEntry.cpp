#include "runtime/core/ScriptEntry.h"

#include "runtime/core/JsString.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ReactionCheckpoint.h"
#include "runtime/core/ScriptEngine.h"

#include <algorithm>
#include <string>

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
    // always hands over again. The option may only lower it.
    const int limit = std::clamp(getIntOption("script.handOverLimit", kMaxContinuations), 1, kMaxContinuations);
    for (int calls = 0; s_continuation && calls < limit; ++calls) {
        callContinuation(false);
    }
    if (s_continuation) {
        // The script is told that its delivery was given up, or its next deliveries would queue
        // behind one that is never called again.
        JSGlobalContextRef context = g_context;
        callContinuation(true);
        const std::string message = "An event delivery handed its rest over " +
                                    std::to_string(limit) + " times without end and was stopped";
        JSValueRef text = JSValueMakeString(context, JsString(message.c_str()).get());
        JSValueRef exception = nullptr;
        JSObjectRef error = JSObjectMakeError(context, 1, &text, &exception);
        onUncaughtException(context, error ? static_cast<JSValueRef>(error) : exception);
    }
    clear();
}

void ScriptEntry::callContinuation(bool givenUp) {
    JSGlobalContextRef context = g_context;
    JSObjectRef function = JSValueToObject(context, s_continuation, nullptr);
    ++s_depth;
    JSValueRef exception = nullptr;
    // Taken before the call, so that the call may hand over again.
    s_continuation = nullptr;
    JSValueRef argument = JSValueMakeBoolean(context, true);
    JSObjectCallAsFunction(context, function, nullptr, givenUp ? 1 : 0, &argument, &exception);
    JSValueUnprotect(context, function);
    --s_depth;
    if (exception) {
        onUncaughtException(context, exception);
    }
}

}  // namespace tavix
