#pragma once

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"

namespace tavix::mediabinding {

// The callback shapes the media script classes share: a function without arguments, a value
// read through a function of the native object, a value written through one, the constructor.

template <class T, void (T::*Operation)()>
JSValueRef call(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[], JSValueRef*) {
    if (auto* object = privateObject<T>(thisObject)) {
        (object->*Operation)();
    }
    return JSValueMakeUndefined(context);
}

template <class T, JSValueRef (*Read)(JSContextRef, const T&)>
JSValueRef get(JSContextRef context, JSObjectRef object, JSStringRef, JSValueRef*) {
    const auto* native = privateObject<T>(object);
    return native ? Read(context, *native) : JSValueMakeUndefined(context);
}

template <class T, void (*Write)(T&, ScriptValue)>
bool set(JSContextRef context, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    auto* native = privateObject<T>(object);
    if (!native) {
        return false;
    }
    Write(*native, ScriptValue{context, value});
    return true;
}

// The constructor: a new native object bound to a new wrapper of the class, which keeps it.
template <class T>
JSObjectRef construct(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    auto* native = new T();
    JSObjectRef wrapper = JSObjectMake(context, T::scriptClass(), native);
    bindWrapper(context, native, wrapper);
    native->release();
    return wrapper;
}

}  // namespace tavix::mediabinding
