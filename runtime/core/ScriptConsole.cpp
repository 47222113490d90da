/*
 * Hooks the global console: install saves each existing debug/info/log/warn/error function and
 * puts a native hook in its place. Each hook finds its engine from the context and passes a fixed
 * member index to handleCall. handleCall then, depending on its flags, writes the joined text to
 * the native log, calls the saved script function, and builds a {type, args, stack} entry. That
 * entry is serialized to JSON and handed to the native context. sendExceptionEntry builds the same
 * kind of entry for uncaught exceptions and rejections.
 */
#include "runtime/core/ScriptConsole.h"

#include "runtime/core/ExceptionText.h"
#include "runtime/core/FormatBuffer.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/ScriptEngine.h"

#include <string>

namespace tavix {

namespace {

struct ConsoleMember {
    const char* name;
    int level;
};

// The order fixes the member indexes used by kHooks and kErrorIndex; "info" and "log" share level
// 1.
constexpr ConsoleMember kMembers[ScriptConsole::kMemberCount] = {
    {"debug", 0}, {"info", 1}, {"log", 1}, {"warn", 2}, {"error", 3},
};
constexpr int kErrorIndex = 4;

// One instantiation per index gives each hook its own plain function pointer, since the callback
// carries no user data.
template <int Index>
JSValueRef consoleHook(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                       const JSValueRef argv[], JSValueRef*) {
    // Without an engine or a console the call is silently dropped and returns undefined.
    ScriptEngine* engine = ScriptEngine::fromContext(context);
    if (engine && engine->console()) {
        engine->console()->handleCall(Index, thisObject, argc, argv);
    }
    return JSValueMakeUndefined(context);
}

constexpr JSObjectCallAsFunctionCallback kHooks[ScriptConsole::kMemberCount] = {
    consoleHook<0>, consoleHook<1>, consoleHook<2>, consoleHook<3>, consoleHook<4>,
};

}  // namespace

ScriptConsole::ScriptConsole(NativeContext* nativeContext, bool sendToConsoleView, bool forwardToSaved)
    : m_nativeContext(nativeContext),
      m_forwardToSaved(forwardToSaved),
      m_sendToConsoleView(sendToConsoleView) {}

void ScriptConsole::install(JSGlobalContextRef context) {
    // The context is stored even when there is no console object, so sendExceptionEntry still
    // works.
    m_context = context;
    ScriptValue console = ScriptValue{context, JSContextGetGlobalObject(context)}.getProperty("console");
    if (!isJsObject(console)) {
        return;
    }
    m_consoleObject = ProtectedValue(context, console.value);
    for (int i = 0; i < kMemberCount; ++i) {
        JsString name(kMembers[i].name);
        ScriptValue member = console.get(name.get());
        // A member that is missing or not a function is left in place, and its saved slot stays
        // empty, so handleCall never forwards to it.
        if (!isJsObject(member) || !JSObjectIsFunction(context, member.object())) {
            continue;
        }
        m_savedFunctions[i] = ProtectedValue(context, member.value);
        console.set(name.get(), JSObjectMakeFunctionWithCallback(context, name.get(), kHooks[i]));
    }
}

void ScriptConsole::handleCall(int index, JSObjectRef thisObject, size_t argc, const JSValueRef argv[]) {
    // A call with no arguments does nothing at all: console.log() is neither logged, forwarded nor
    // shown.
    if (argc == 0 || index < 0 || index >= kMemberCount) {
        return;
    }
    JSGlobalContextRef context = m_context;
    FormatBuffer stack;
    // Only "error" entries carry a stack, and it is taken before the saved function or encodeArgs
    // run.
    if (index == kErrorIndex) {
        captureStackText(context, stack, 1);
    }
    if (m_logToNative) {
        std::string line;
        // Arguments are joined with single spaces: console.log("a", 2) logs "a 2".
        for (size_t i = 0; i < argc; ++i) {
            if (i) {
                line += ' ';
            }
            line += jsValueToStdString(ScriptValue{context, argv[i]});
        }
        logJsMessage(kMembers[index].level, line);
    }
    // The saved function gets the original `this` and arguments; an exception it throws is
    // reported as uncaught.
    if (m_forwardToSaved && m_savedFunctions[index]) {
        JSValueRef exception = nullptr;
        ScriptValue{context, m_savedFunctions[index].get()}.callFunction(thisObject, argc, argv, &exception);
        if (exception) {
            onUncaughtException(context, exception);
        }
    }
    if (m_sendToConsoleView) {
        JSObjectRef entry = makePlainObject(context);
        ScriptValue target{context, entry};
        target.set(JsString("type").get(), makeJsStringValue(context, kMembers[index].name));
        // The args field comes from script's encodeArgs. If that throws, or returns a non-object,
        // the entry is still sent, just without args.
        CoreObject* tavixNative = m_nativeContext ? m_nativeContext->tavixNative().get() : nullptr;
        if (tavixNative && tavixNative->wrapper()) {
            JSValueRef exception = nullptr;
            ScriptValue args =
                ScriptValue{context, tavixNative->wrapper()}.callMember("encodeArgs", argc, argv, &exception);
            if (exception) {
                onUncaughtException(context, exception);
            } else if (isJsObject(args)) {
                target.set(JsString("args").get(), args.value);
            }
        }
        if (index == kErrorIndex) {
            target.set(JsString("stack").get(), makeJsStringValue(context, stack.data(), stack.length()));
        }
        sendEntry(entry);
    }
}

void ScriptConsole::sendExceptionEntry(const char* prefix, JSValueRef exception) {
    JSGlobalContextRef context = m_context;
    // Before install there is no context, so nothing can be built or sent.
    if (!context) {
        return;
    }
    JSObjectRef entry = makePlainObject(context);
    ScriptValue target{context, entry};
    target.set(JsString("type").get(), makeJsStringValue(context, "error"));
    std::string text = std::string(prefix) + " " + jsValueToStdString(ScriptValue{context, exception});
    JSValueRef message = makeJsStringValue(context, text.c_str(), static_cast<long>(text.size()));
    target.set(JsString("args").get(), makeJsArray(context, 1, &message));
    // The exception's own stack: the current one is empty once the script has unwound.
    FormatBuffer stack;
    // If the exception has no string stack property, the stack field is still set, as an empty
    // string.
    ScriptValue stackValue = ScriptValue{context, exception}.getProperty("stack");
    if (!stackValue.isEmpty() && JSValueIsString(context, stackValue.value)) {
        appendStackLines(jsValueToStdString(stackValue), 0, stack);
    }
    target.set(JsString("stack").get(), makeJsStringValue(context, stack.data(), stack.length()));
    sendEntry(entry);
}

void ScriptConsole::sendEntry(JSObjectRef entry) {
    JSValueRef exception = nullptr;
    // A failed serialization is logged as a JS error and the entry is dropped.
    std::string json = toJsonString(ScriptValue{m_context, entry}, &exception);
    if (exception) {
        FormatBuffer text;
        formatException(ScriptValue{m_context, exception}, text);
        logMessage(LogError, "JS Error: %s", text.data());
        return;
    }
    // Without a native context the serialized entry is discarded.
    if (m_nativeContext) {
        m_nativeContext->addJSConsoleLog(json);
    }
}

}  // namespace tavix
