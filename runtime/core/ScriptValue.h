#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>

namespace tavix {

// A context and a script value, as every binding routine takes them. Never protects the value.
// Failures of property access and calls print their text and the formatted exception to standard
// output and give no value.
struct ScriptValue {
    JSContextRef context = nullptr;
    JSValueRef value = nullptr;

    bool isEmpty() const { return value == nullptr; }
    // The value as an object when it is one, else null.
    JSObjectRef object() const;

    ScriptValue get(JSStringRef name) const;
    ScriptValue getProperty(const char* name) const;
    ScriptValue getAtIndex(unsigned index) const;
    bool set(JSStringRef name, JSValueRef newValue) const;
    // Hidden from enumeration.
    bool setHiddenProperty(JSStringRef name, JSValueRef newValue) const;
    bool setAtIndex(unsigned index, JSValueRef newValue) const;

    // Without `exceptionOut` an exception is reported.
    ScriptValue callFunction(JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                             JSValueRef* exceptionOut = nullptr) const;
    // Calls the member `name` with this value as `this` when it is a function; else no value.
    ScriptValue callMember(JSStringRef name, size_t argc, const JSValueRef argv[],
                           JSValueRef* exceptionOut = nullptr) const;
    ScriptValue callMember(const char* name, size_t argc, const JSValueRef argv[],
                           JSValueRef* exceptionOut = nullptr) const;
    ScriptValue callAsConstructor(size_t argc, const JSValueRef argv[],
                                  JSValueRef* exceptionOut = nullptr) const;
};

// Sets `name` on `object` with no attributes.
bool setNamedProperty(JSContextRef context, JSObjectRef object, const char* name, JSValueRef value);
// Reports a non-null exception (reportException).
void reportExceptionIfAny(JSContextRef context, JSValueRef exception);

}  // namespace tavix
