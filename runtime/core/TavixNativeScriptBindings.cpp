/*
 * Script-facing entry points of `tavix_native`: each unpacks its arguments from the
 * TavixNativeCall, forwards them to the script engine of the call's context or to the TavixNative
 * back ends, and wraps the outcome as a script value. Calls that need an engine do nothing and
 * return undefined when the context has none.
 */
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/TavixNativeBindings.h"
#include "runtime/core/TavixNativeRuntime.h"

namespace tavix::TavixNativeBindings {

JSValueRef requireSource(const TavixNativeCall& call) {
    ScriptEngine* engine = ScriptEngine::fromContext(call.context());
    if (!engine) {
        return call.undefinedResult();
    }
    std::string source = call.text(0);
    std::string url = call.text(1);
    Variant result = engine->evaluateScript(source.c_str(), url.c_str());
    // Only a raw script value counts as a result; any other variant kind, or a null raw value,
    // becomes undefined.
    return result.kind() == VariantRaw && result.raw() ? result.raw() : call.undefinedResult();
}

JSValueRef gc(const TavixNativeCall& call) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(call.context())) {
        engine->collectGarbage();
    }
    return call.undefinedResult();
}

JSValueRef uncaughtPromise(const TavixNativeCall& call) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(call.context())) {
        engine->reportUnhandledRejection(call.raw(0), call.raw(1));
    }
    return call.undefinedResult();
}

JSValueRef addTimer(const TavixNativeCall& call) {
    ObjectRef<ScriptCallbackHolder> callback = call.callback(0);
    return call.numberResult(TavixNative::addTimer(callback.get(), call.uint32(1), call.boolean(2)));
}

JSValueRef removeTimer(const TavixNativeCall& call) {
    TavixNative::removeTimer(call.uint32(0));
    return call.undefinedResult();
}

}  // namespace tavix::TavixNativeBindings
