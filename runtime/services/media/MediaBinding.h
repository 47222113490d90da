#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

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

// A value of a native getter as a script value: a boolean, a number or a string.
template <class V>
JSValueRef toScript(JSContextRef context, const V& value) {
    if constexpr (std::is_same_v<V, bool>) {
        return makeJsBool(context, value);
    } else if constexpr (std::is_same_v<V, std::string>) {
        return makeJsStringValue(context, value.c_str(), static_cast<long>(value.size()));
    } else {
        static_assert(std::is_arithmetic_v<V>, "a getter's value becomes a boolean, number or string");
        return makeJsNumber(context, static_cast<double>(value));
    }
}

// A script value converted to a native setter's argument.
template <class V>
V fromScript(ScriptValue value) {
    if constexpr (std::is_same_v<V, bool>) {
        return jsValueToBool(value);
    } else if constexpr (std::is_same_v<V, std::string>) {
        return jsValueToStdString(value);
    } else if constexpr (std::is_same_v<V, std::int32_t>) {
        return jsValueToInt32(value);
    } else {
        static_assert(std::is_same_v<V, float>, "a setter takes a boolean, int32, float or string");
        return jsValueToFloat(value);
    }
}

template <class T, class Arg>
std::decay_t<Arg> setterArgument(void (T::*)(Arg));

// A value read through a getter of the native object, named as such: `getter<T, &T::volume>`.
template <class T, auto Getter>
JSValueRef readMember(JSContextRef context, const T& native) {
    return toScript(context, (native.*Getter)());
}
template <class T, auto Getter>
constexpr JSObjectGetPropertyCallback getter = get<T, readMember<T, Getter>>;

// A value written through a setter of the native object: `setter<T, &T::setVolume>`.
template <class T, auto Setter>
void writeMember(T& native, ScriptValue value) {
    (native.*Setter)(fromScript<decltype(setterArgument(Setter))>(value));
}
template <class T, auto Setter>
constexpr JSObjectSetPropertyCallback setter = set<T, writeMember<T, Setter>>;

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
