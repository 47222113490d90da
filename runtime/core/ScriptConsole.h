#pragma once

#include "runtime/core/ProtectedValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>

namespace tavix {

class NativeContext;

// Bridges the script's `console` to the runtime's logger, the script's own console functions and
// the on-screen console view.
class ScriptConsole {
public:
    static constexpr int kMemberCount = 5;

    ScriptConsole(NativeContext* nativeContext, bool sendToConsoleView, bool forwardToSaved);
    ScriptConsole(const ScriptConsole&) = delete;
    ScriptConsole& operator=(const ScriptConsole&) = delete;

    // Replaces "debug", "info", "log", "warn" and "error" of the global `console` (when there is one)
    // with native functions, keeping the script's own ones.
    void install(JSGlobalContextRef context);

    bool logToNative() const { return m_logToNative; }
    void setLogToNative(bool value) { m_logToNative = value; }
    bool forwardToSaved() const { return m_forwardToSaved; }
    bool sendToConsoleView() const { return m_sendToConsoleView; }
    void setSendToConsoleView(bool value) { m_sendToConsoleView = value; }

    // A hooked console call (member index 0..4).
    void handleCall(int index, JSObjectRef thisObject, size_t argc, const JSValueRef argv[]);
    // The console-view error entry for an exception: args ["<prefix> <exception text>"].
    void sendExceptionEntry(const char* prefix, JSValueRef exception);

private:
    void sendEntry(JSObjectRef entry);

    NativeContext* m_nativeContext;
    JSGlobalContextRef m_context = nullptr;
    ProtectedValue m_consoleObject;
    ProtectedValue m_savedFunctions[kMemberCount];
    bool m_logToNative = true;
    bool m_forwardToSaved;
    bool m_sendToConsoleView;
};

}  // namespace tavix
