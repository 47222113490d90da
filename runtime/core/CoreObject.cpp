/*
 * Keeps an object's native and script reference counts and calls methods on its script wrapper.
 * Script references sit on top of native ones and protect the wrapper from the JavaScriptCore
 * collector only at the 0→1 and 1→0 changes, so protects and unprotects pair up. Calls find a
 * function on the wrapper, run it with the wrapper as this and convert the result.
 */
#include "runtime/core/CoreObject.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/JsString.h"
#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptArgList.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/ScriptValue.h"
#include "runtime/core/VariantConvert.h"
#include "runtime/core/WrapperRegistry.h"

namespace tavix {

CoreObject::~CoreObject() {
    if (m_wrapper) {
        unbindWrapper(this);
    }
}

void CoreObject::createJSObject(JSContextRef) {}

void CoreObject::release() {
    if (--m_refCount == 0) {
        delete this;
    }
}

void CoreObject::retainScriptRef() {
    // Only the first script reference protects the wrapper, yet each one adds a native reference:
    // two calls give one protect and raise refCount by two.
    if (m_scriptRefCount++ == 0 && m_wrapper) {
        JSValueProtect(m_context, m_wrapper);
    }
    ++m_refCount;
}

void CoreObject::releaseScriptRef() {
    // The old value is compared, so only the step from 1 to 0 unprotects; release comes last
    // because it may delete the object.
    if (m_scriptRefCount-- == 1 && m_wrapper) {
        JSValueUnprotect(m_context, m_wrapper);
    }
    release();
}

Variant CoreObject::callMethod(CoreObject* object, int resultKind, const char* name, int argc,
                               const Variant* args) {
    if (!object || !object->m_wrapper) {
        return Variant();
    }
    JsString key(name);
    return callWrapperMethod(object, resultKind, key.get(), argc, args);
}

Variant CoreObject::callMethodByKey(CoreObject* object, int resultKind, int keyIndex, int argc,
                                    const Variant* args) {
    if (!object || !object->m_wrapper) {
        return Variant();
    }
    return callWrapperMethod(object, resultKind, ScriptKeys::get(keyIndex), argc, args);
}

Variant CoreObject::callWrapperMethod(CoreObject* object, int resultKind, JSStringRef name, int argc,
                                      const Variant* args) {
    JSContextRef context = object->m_context;
    // The object may lose its last reference inside the call (script drops it, a GC runs).
    ObjectRef<CoreObject> keep(object);
    ScriptValue self{context, object->m_wrapper};
    ScriptValue method = self.get(name);
    if (!isJsObject(method) || !JSObjectIsFunction(context, method.object())) {
        return Variant();
    }
    ScriptArgList list(context, argc, args);
    JSValueRef exception = nullptr;
    ScriptValue result = method.callFunction(object->m_wrapper, list.count(), list.values(), &exception);
    // A thrown script exception is handed to onUncaughtException and the caller gets undefined.
    if (exception) {
        onUncaughtException(context, exception);
        return Variant();
    }
    return jsValueToVariantAs(resultKind, result);
}

}  // namespace tavix
