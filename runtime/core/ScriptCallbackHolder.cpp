/*
 * Keeps a script function for native code to call later. The constructor hands the function to the
 * base holder with hold, and both the destructor and reset release it through releaseHeld. invoke
 * converts the native arguments, picks the `this` value, calls the held function and turns its
 * result into a Variant of the requested kind.
 */
#include "runtime/core/ScriptCallbackHolder.h"

#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptArgList.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/ScriptValue.h"
#include "runtime/core/VariantConvert.h"
#include "runtime/core/WrapperRegistry.h"

namespace tavix {

ScriptCallbackHolder::ScriptCallbackHolder(JSContextRef context, JSValueRef function) {
    hold(context, function);
}

ScriptCallbackHolder::~ScriptCallbackHolder() {
    reset();
}

void ScriptCallbackHolder::reset() {
    releaseHeld();
}

Variant ScriptCallbackHolder::invoke(int resultKind, CoreObject* thisObject, int argc, const Variant* args) {
    if (!wrapper()) {
        return Variant();
    }
    // The call may drop the last other reference to this holder.
    ObjectRef<ScriptCallbackHolder> keep(this);
    JSGlobalContextRef global = context();
    ScriptArgList list(global, argc, args);
    JSValueRef self = thisObject ? wrapObject(global, thisObject) : nullptr;
    // A null thisObject, or a wrapper that cannot become an object, falls back to the global
    // object.
    JSObjectRef thisValue = self ? JSValueToObject(global, self, nullptr) : JSContextGetGlobalObject(global);
    JSValueRef exception = nullptr;
    ScriptValue result =
        ScriptValue{global, wrapper()}.callFunction(thisValue, list.count(), list.values(), &exception);
    // A throwing callback is reported through the engine's uncaught-exception path, and the caller
    // gets an empty Variant, the same as when no function is held.
    if (exception) {
        onUncaughtException(global, exception);
        return Variant();
    }
    return jsValueToVariantAs(resultKind, result);
}

}  // namespace tavix
