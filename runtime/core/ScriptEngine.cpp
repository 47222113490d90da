#include "runtime/core/ScriptEngine.h"

#include "runtime/core/DeviceInfo.h"
#include "runtime/core/ExceptionText.h"
#include "runtime/core/FormatBuffer.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/NativeOptions.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/core/ScriptConsole.h"
#include "runtime/core/ScriptEntry.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/ScriptValue.h"
#include "runtime/core/TavixNativeBindings.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/ValueBits.h"
#include "runtime/core/WrapperRegistry.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// JavaScriptCore's execution time limit: exported by the library, declared only in a header it
// does not install.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* data);
}

namespace tavix {

namespace {

constexpr int kBoardError = 2;
// The default of "script.timeLimit": the CPU time one entry into script may take.
constexpr int kDefaultScriptTimeLimitMs = 10000;

// The engine stops a long script by a flag its code polls. Its default instead interrupts the
// thread with a signal to leave optimized loops, and that way a hot function looping a second time
// is never stopped. JavaScriptCore reads its options from the environment once, when its first VM
// starts; this runs before main, while no other thread reads the environment.
[[maybe_unused]] const bool g_pollingTraps = [] { return setenv("JSC_usePollingTraps", "true", 0) == 0; }();

// Called when one entry into script (a page script, a frame callback, a timer ...) has run past
// the limit; the engine then ends that entry with an uncatchable termination, which reaches the
// caller as a script error, and the next entry runs normally.
bool stopLongScript(JSContextRef, void* data) {
    logMessage(LogError, "Script ran past its time limit of %d ms and was stopped",
               static_cast<int>(reinterpret_cast<intptr_t>(data)));
    return true;
}

// The engine of each live global context. The global object carries no class of ours (and so no
// private data): the engine cannot cache property access on an object with a class, so every global
// name a script reads (Math, Float32Array, the game's own globals) would take its slow path.
std::mutex g_enginesLock;
std::unordered_map<JSGlobalContextRef, ScriptEngine*>& enginesByContext() {
    static auto* engines = new std::unordered_map<JSGlobalContextRef, ScriptEngine*>();
    return *engines;
}

JSObjectRef numberArray(JSContextRef context, int count, auto valueAt) {
    std::vector<JSValueRef> values;
    values.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i) {
        values.push_back(makeJsNumber(context, valueAt(i)));
    }
    return makeJsArray(context, values.size(), values.data());
}

// `_afterReactions(function)`: whether the function will be called once the outermost call into
// script has returned and its promise reactions have run (ScriptEntry).
JSValueRef afterReactions(JSContextRef context, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                          JSValueRef*) {
    JSObjectRef function = argc > 0 && JSValueIsObject(context, argv[0]) ? JSValueToObject(context, argv[0], nullptr)
                                                                         : nullptr;
    return JSValueMakeBoolean(context, ScriptEntry::continueAfter(context, function));
}

// `_runReactions()`: whether the promise reactions queued so far have run, there and then
// (ScriptEntry); script that delivers an event from outside calls it after each listener.
JSValueRef runReactions(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return JSValueMakeBoolean(context, ScriptEntry::runReactions(context));
}

// `_entryTurn()`: the number of the outermost call into script under way (ScriptEntry::turn).
JSValueRef entryTurn(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return JSValueMakeNumber(context, ScriptEntry::turn());
}

// `_reportError(value)`: the uncaught-exception steps for what a callback threw, while its caller
// carries on with the next one.
JSValueRef reportError(JSContextRef context, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                       JSValueRef*) {
    onUncaughtException(context, argc > 0 ? argv[0] : JSValueMakeUndefined(context));
    return JSValueMakeUndefined(context);
}

}  // namespace

ScriptEngine::ScriptEngine(NativeContext* nativeContext) : m_nativeContext(nativeContext) {}

ScriptEngine::~ScriptEngine() {
    if (m_globalContext) {
        ScriptEngine::destroy();
    }
}

ScriptEngine* ScriptEngine::fromContext(JSContextRef context) {
    if (!context) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_enginesLock);
    auto found = enginesByContext().find(JSContextGetGlobalContext(context));
    return found == enginesByContext().end() ? nullptr : found->second;
}

void ScriptEngine::init() {
    JSContextGroupRef group = JSContextGroupCreate();
    // A script that never returns would hold the main thread, and with it every frame and the
    // process's stop, for good.
    const int limit = getIntOption("script.timeLimit", kDefaultScriptTimeLimitMs);
    if (limit > 0) {
        JSContextGroupSetExecutionTimeLimit(group, limit / 1000.0, stopLongScript,
                                            reinterpret_cast<void*>(static_cast<intptr_t>(limit)));
    }
    m_globalContext = JSGlobalContextCreateInGroup(group, nullptr);
    JSContextGroupRelease(group);
    JSObjectRef global = JSContextGetGlobalObject(m_globalContext);
    {
        std::lock_guard<std::mutex> lock(g_enginesLock);
        enginesByContext()[m_globalContext] = this;
    }

    m_console = std::make_unique<ScriptConsole>(m_nativeContext, getBoolOption("jsConsole", false),
                                                isDevelopmentBuild());
    m_console->install(m_globalContext);
    if (getBoolOption("jsConsole.noLogcat", false)) {
        m_console->setLogToNative(false);
    }

    ScriptKeys::create();
    initTypedArraySupport();
    checkValueBits(m_globalContext);
    releaseAllKeepAlive();
    resetFrameGeneration();

    bool nativeRender = hasNativeTypedArrays() && getBoolOption("nativeRender", false);
    if (m_nativeContext) {
        m_nativeContext->setNativeRender(nativeRender);
    }
    setNamedProperty(m_globalContext, global, "nativeRender", makeJsBool(m_globalContext, nativeRender));

    JSObjectRef tavixNative = createTavixNative();
    ObjectRef<CoreObject> holder = ObjectRef<CoreObject>::adopt(toCoreObject(m_globalContext, tavixNative));
    if (m_nativeContext) {
        m_nativeContext->tavixNative() = holder.get();
    }

    bool glBatch = hasNativeTypedArrays() && getBoolOption("nativeGLBatch", false);
    setNamedProperty(m_globalContext, tavixNative, "nativeGLBatch", makeJsBool(m_globalContext, glBatch));
    int mode = m_nativeContext ? m_nativeContext->runMode() : 0;
    setNamedProperty(m_globalContext, tavixNative, "mode", makeJsNumber(m_globalContext, mode));

    publishScriptClasses(tavixNative);
}

JSObjectRef ScriptEngine::createTavixNative() {
    JSObjectRef global = JSContextGetGlobalObject(m_globalContext);
    JSObjectRef tavixNative = TavixNativeObject::create(m_globalContext);
    setNamedProperty(m_globalContext, tavixNative, "global", global);
    setNamedProperty(m_globalContext, tavixNative, "nativeConsole", makeJsBool(m_globalContext, true));
    setNamedProperty(m_globalContext, tavixNative, "jsengine", makeJsStringValue(m_globalContext, "jsc"));
    // Beside the function table: the system's random bytes behind crypto.getRandomValues.
    JsString randomHexName("randomHex");
    setNamedProperty(m_globalContext, tavixNative, "randomHex",
                     JSObjectMakeFunctionWithCallback(m_globalContext, randomHexName.get(),
                                                      tavixNativeCallback<TavixNativeBindings::randomHex>));
    // Hidden, for the built-in scripts: events from outside go on after their listeners' promise
    // reactions, and what a callback threw is reported at once, as a browser does.
    const ScriptValue hidden{m_globalContext, tavixNative};
    JsString afterReactionsName("_afterReactions");
    hidden.setHiddenProperty(afterReactionsName.get(),
                             JSObjectMakeFunctionWithCallback(m_globalContext, afterReactionsName.get(),
                                                              afterReactions));
    JsString runReactionsName("_runReactions");
    hidden.setHiddenProperty(runReactionsName.get(),
                             JSObjectMakeFunctionWithCallback(m_globalContext, runReactionsName.get(), runReactions));
    JsString entryTurnName("_entryTurn");
    hidden.setHiddenProperty(entryTurnName.get(),
                             JSObjectMakeFunctionWithCallback(m_globalContext, entryTurnName.get(), entryTurn));
    JsString reportErrorName("_reportError");
    hidden.setHiddenProperty(reportErrorName.get(),
                             JSObjectMakeFunctionWithCallback(m_globalContext, reportErrorName.get(),
                                                              reportError));
    setNamedProperty(m_globalContext, tavixNative, "jsinspector",
                     makeJsBool(m_globalContext, m_console->forwardToSaved()));
    if (m_nativeContext && m_nativeContext->debugMode()) {
        setNamedProperty(m_globalContext, tavixNative, "internal", makeJsBool(m_globalContext, true));
    }
    return tavixNative;
}

void ScriptEngine::publishScriptClasses(JSObjectRef tavixNative) {
    bool miniGame = m_nativeContext && m_nativeContext->runMode() == 1;
    for (const ScriptClassEntry& entry : scriptClassList()) {
        if (entry.publish && !(miniGame && entry.skipInMiniGame)) {
            entry.publish(m_globalContext, tavixNative);
        }
    }
    if (!m_nativeContext) {
        return;
    }
    if (CoreObject* textInput = m_nativeContext->textInputObject()) {
        setNamedProperty(m_globalContext, tavixNative, "textInput", wrapObject(m_globalContext, textInput));
    }
    if (!miniGame) {
        if (CoreObject* parser = m_nativeContext->domParserObject()) {
            setNamedProperty(m_globalContext, tavixNative, "DomParser", wrapObject(m_globalContext, parser));
        }
    }
}

void ScriptEngine::destroy() {
    m_noOpTick.reset();
    ScriptEntry::clear();
    drainFinalizedWrappers();
    unbindAllWrappers();
    resetAllHolders();
    releaseAllKeepAlive();
    m_console.reset();
    if (m_globalContext) {
        {
            std::lock_guard<std::mutex> lock(g_enginesLock);
            enginesByContext().erase(m_globalContext);
        }
        JSGlobalContextRelease(m_globalContext);
        m_globalContext = nullptr;
    }
    // Finalizers run by the release only queued references; nothing left points into the context.
    drainFinalizedWrappers();
}

void ScriptEngine::dispatchTouch(int type, int count, const int64_t ids[], const float xs[],
                                 const float ys[]) {
    CoreObject* tavixNative = m_nativeContext ? m_nativeContext->tavixNative().get() : nullptr;
    if (!m_globalContext || !tavixNative || !tavixNative->wrapper()) {
        return;
    }
    JSContextRef context = m_globalContext;
    JSValueRef args[4] = {
        makeJsNumber(context, type),
        numberArray(context, count, [&](int i) { return static_cast<double>(ids[i]); }),
        numberArray(context, count, [&](int i) { return static_cast<double>(xs[i]); }),
        numberArray(context, count, [&](int i) { return static_cast<double>(ys[i]); }),
    };
    JSValueRef exception = nullptr;
    ScriptValue{context, tavixNative->wrapper()}.callMember("onTouch", 4, args, &exception);
    if (exception) {
        onUncaughtException(context, exception);
    }
}

bool ScriptEngine::evaluate(const char* source, const char* url, int line, JSValueRef* result) {
    if (!m_globalContext) {
        return false;
    }
    JsString script(source ? source : "");
    JsString sourceUrl(url ? url : "");
    JSValueRef exception = nullptr;
    {
        ScriptEntry entry;
        *result = JSEvaluateScript(m_globalContext, script.get(), nullptr, url ? sourceUrl.get() : nullptr, line,
                                   &exception);
    }
    if (!exception) {
        return true;
    }
    FormatBuffer text;
    text.format("load %s error", url ? url : "");
    logMessage(LogError, "%s", text.data());
    if (m_nativeContext) {
        m_nativeContext->boardLog(kBoardError, text.data());
    }
    handleUncaughtException(exception);
    return false;
}

Variant ScriptEngine::evaluateScript(const char* source, const char* url) {
    JSValueRef result = nullptr;
    if (!evaluate(source, url, 0, &result)) {
        return Variant();
    }
    return Variant::fromRaw(result);
}

void ScriptEngine::runScript(const char* source, const char* url, int line) {
    JSValueRef result = nullptr;
    evaluate(source, url, line, &result);
}

void ScriptEngine::handleUncaughtException(JSValueRef exception) {
    if (m_inUncaught || !m_globalContext) {
        return;
    }
    m_inUncaught = true;
    JSContextRef context = m_globalContext;
    if (m_console) {
        m_console->sendExceptionEntry("Uncaught", exception);
    }
    CoreObject* tavixNative = m_nativeContext ? m_nativeContext->tavixNative().get() : nullptr;
    if (tavixNative && tavixNative->wrapper()) {
        JSValueRef nested = nullptr;
        ScriptValue{context, tavixNative->wrapper()}.callMember("onError", 1, &exception, &nested);
        if (nested) {
            // Reporting is under way: an error thrown by the handler itself is dropped.
            onUncaughtException(context, nested);
        }
    }
    if (m_nativeContext) {
        m_nativeContext->boardLog(kBoardError, jsValueToStdString(ScriptValue{context, exception}));
    }
    FormatBuffer formatted;
    formatException(ScriptValue{context, exception}, formatted);
    logMessage(LogError, "JS Error: %s", formatted.data());
    if (m_nativeContext) {
        m_nativeContext->callNative("@onJSError", formatted.data());
    }
    m_inUncaught = false;
}

void ScriptEngine::reportUnhandledRejection(JSValueRef, JSValueRef reason) {
    if (!m_globalContext) {
        return;
    }
    JSContextRef context = m_globalContext;
    JSValueRef value = reason ? reason : JSValueMakeNull(context);
    if (m_console) {
        m_console->sendExceptionEntry("Uncaught (in promise)", value);
    }
    if (m_nativeContext) {
        FormatBuffer board;
        board.format("%s: %s", "Uncaught (in promise)",
                     jsValueToStdString(ScriptValue{context, value}).c_str());
        m_nativeContext->boardLog(kBoardError, board.data());
    }
    FormatBuffer formatted;
    formatException(ScriptValue{context, value}, formatted);
    logMessage(LogError, "Uncaught (in promise): %s", formatted.data());
}

void ScriptEngine::setConsoleEnabled(bool enabled) {
    if (!m_console) {
        return;
    }
    m_console->setSendToConsoleView(enabled);
    if (m_nativeContext) {
        m_nativeContext->callNative("@enableConsole", enabled ? "true" : "false");
    }
}

void ScriptEngine::collectGarbage() {
    if (m_globalContext) {
        JSGarbageCollect(m_globalContext);
    }
    drainFinalizedWrappers();
}

void ScriptEngine::printStack() {
    if (!m_globalContext) {
        return;
    }
    JsString script("throw new Error()");
    JSValueRef exception = nullptr;
    JSEvaluateScript(m_globalContext, script.get(), nullptr, nullptr, 0, &exception);
    FormatBuffer text;
    formatException(ScriptValue{m_globalContext, exception}, text);
    logMessage(LogError, "JS: PrintStack: %s", text.data());
}

void ScriptEngine::tickPendingReject(bool run) {
    CoreObject* tavixNative = m_nativeContext ? m_nativeContext->tavixNative().get() : nullptr;
    if (!run || !m_globalContext || !tavixNative || !tavixNative->wrapper()) {
        return;
    }
    ObjectRef<CoreObject> keep(tavixNative);
    JSContextRef context = tavixNative->context();
    const ScriptValue hook =
        ScriptValue{context, tavixNative->wrapper()}.get(ScriptKeys::get(ScriptKeys::TickPendingReject));
    JSObjectRef function = hook.object();
    if (!function || !JSObjectIsFunction(context, function) || m_noOpTick.matches(context, function)) {
        return;
    }
    JSValueRef exception = nullptr;
    hook.callFunction(tavixNative->wrapper(), 0, nullptr, &exception);
    if (exception) {
        onUncaughtException(context, exception);
    }
}

void onUncaughtException(JSContextRef context, JSValueRef exception) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(context)) {
        engine->handleUncaughtException(exception);
    } else {
        reportExceptionIfAny(context, exception);
    }
}

}  // namespace tavix
