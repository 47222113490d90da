/*
 * Reads, writes and calls script values through a context and value pair. Each member first takes
 * the value as an object, and gives an empty ScriptValue or false when it is not one. A property
 * access that throws reports the exception itself. A call runs inside a ScriptEntry and then
 * either hands its exception to the caller or reports it. Any failure gives a null value, which is
 * not the same as an undefined result.
 */
#include "runtime/core/ScriptValue.h"

#include "runtime/core/ExceptionText.h"
#include "runtime/core/JsConvert.h"
#include "runtime/core/JsString.h"
#include "runtime/core/ScriptEntry.h"

#include <cstdio>

namespace tavix {

namespace {

// puts ends the label with a newline, so it stands on its own line above the formatted exception.
void reportFailure(const char* text, JSContextRef context, JSValueRef exception) {
    std::puts(text);
    reportException(ScriptValue{context, exception});
}

// Hands the exception to the caller, or reports it.
void passOrReport(JSContextRef context, JSValueRef exception, JSValueRef* exceptionOut) {
    if (exceptionOut) {
        *exceptionOut = exception;
    } else {
        reportExceptionIfAny(context, exception);
    }
}

}  // namespace

JSObjectRef ScriptValue::object() const {
    return asObject(*this);
}

ScriptValue ScriptValue::get(JSStringRef name) const {
    JSObjectRef target = object();
    // A missing object or name gives an empty value and reports nothing.
    if (!target || !name) {
        return {context, nullptr};
    }
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectGetProperty(context, target, name, &exception);
    if (exception) {
        reportFailure("Failed to get property", context, exception);
        return {context, nullptr};
    }
    return {context, result};
}

ScriptValue ScriptValue::getProperty(const char* name) const {
    JsString key(name);
    return get(key.get());
}

ScriptValue ScriptValue::getAtIndex(unsigned index) const {
    JSObjectRef target = object();
    if (!target) {
        return {context, nullptr};
    }
    JSValueRef exception = nullptr;
    JSValueRef result = JSObjectGetPropertyAtIndex(context, target, index, &exception);
    if (exception) {
        reportFailure("Failed to get property", context, exception);
        return {context, nullptr};
    }
    return {context, result};
}

// Shared by set and setHiddenProperty, which differ only in attributes: DontEnum keeps the
// property out of for-in and Object.keys.
static bool setWithAttributes(const ScriptValue& self, JSStringRef name, JSValueRef newValue,
                              JSPropertyAttributes attributes) {
    JSObjectRef target = self.object();
    if (!target || !name) {
        return false;
    }
    JSValueRef exception = nullptr;
    // A null newValue is stored as undefined.
    JSObjectSetProperty(self.context, target, name, newValue ? newValue : JSValueMakeUndefined(self.context),
                        attributes, &exception);
    if (exception) {
        reportFailure("Failed to set property", self.context, exception);
        return false;
    }
    return true;
}

bool ScriptValue::set(JSStringRef name, JSValueRef newValue) const {
    return setWithAttributes(*this, name, newValue, kJSPropertyAttributeNone);
}

bool ScriptValue::setHiddenProperty(JSStringRef name, JSValueRef newValue) const {
    return setWithAttributes(*this, name, newValue, kJSPropertyAttributeDontEnum);
}

bool ScriptValue::setAtIndex(unsigned index, JSValueRef newValue) const {
    JSObjectRef target = object();
    if (!target) {
        return false;
    }
    JSValueRef exception = nullptr;
    JSObjectSetPropertyAtIndex(context, target, index, newValue ? newValue : JSValueMakeUndefined(context),
                               &exception);
    if (exception) {
        reportFailure("Failed to set property", context, exception);
        return false;
    }
    return true;
}

ScriptValue ScriptValue::callFunction(JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                                      JSValueRef* exceptionOut) const {
    JSObjectRef function = object();
    if (!function) {
        return {context, nullptr};
    }
    JSValueRef exception = nullptr;
    JSValueRef result = nullptr;
    {
        // The entry covers the call alone. When this is the outermost call, its destructor runs
        // any waiting continuation before the exception below is examined.
        ScriptEntry entry;
        result = JSObjectCallAsFunction(context, function, thisObject, argc, argv, &exception);
    }
    if (exception) {
        passOrReport(context, exception, exceptionOut);
        return {context, nullptr};
    }
    return {context, result};
}

ScriptValue ScriptValue::callMember(JSStringRef name, size_t argc, const JSValueRef argv[],
                                    JSValueRef* exceptionOut) const {
    JSObjectRef self = object();
    if (!self) {
        return {context, nullptr};
    }
    ScriptValue member = get(name);
    JSObjectRef function = member.object();
    // A member that is missing or is not a function gives an empty value with no report; a get
    // that failed has already reported.
    if (!function || !JSObjectIsFunction(context, function)) {
        return {context, nullptr};
    }
    return member.callFunction(self, argc, argv, exceptionOut);
}

ScriptValue ScriptValue::callMember(const char* name, size_t argc, const JSValueRef argv[],
                                    JSValueRef* exceptionOut) const {
    JsString key(name);
    return callMember(key.get(), argc, argv, exceptionOut);
}

ScriptValue ScriptValue::callAsConstructor(size_t argc, const JSValueRef argv[],
                                           JSValueRef* exceptionOut) const {
    JSObjectRef constructor = object();
    if (!constructor) {
        return {context, nullptr};
    }
    JSValueRef exception = nullptr;
    JSObjectRef result = nullptr;
    {
        // As in callFunction, a waiting continuation runs when this outermost entry ends, before
        // the exception is handled.
        ScriptEntry entry;
        result = JSObjectCallAsConstructor(context, constructor, argc, argv, &exception);
    }
    if (exception) {
        passOrReport(context, exception, exceptionOut);
        return {context, nullptr};
    }
    return {context, result};
}

bool setNamedProperty(JSContextRef context, JSObjectRef object, const char* name, JSValueRef value) {
    JsString key(name);
    // No attributes, so the property stays writable, enumerable and deletable.
    return ScriptValue{context, object}.set(key.get(), value);
}

void reportExceptionIfAny(JSContextRef context, JSValueRef exception) {
    if (exception) {
        reportException(ScriptValue{context, exception});
    }
}

}  // namespace tavix
