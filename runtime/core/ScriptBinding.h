#pragma once

#include "runtime/core/JsString.h"
#include "runtime/core/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavix {

class CoreObject;

// The shared pattern of every script class: a class made once per process from static tables with
// finalizeWrapper, a constructor object published on `tavix_native`, callbacks that read their
// arguments by position and return neutral values on failure.

// A class definition with the name, static values and functions (both null-terminated tables, may
// be null) and finalizeWrapper; the caller keeps the class for the life of the process.
JSClassRef makeScriptClass(const char* name, const JSStaticValue* values, const JSStaticFunction* functions,
                           JSClassRef parent = nullptr);

struct ScriptConstructor {
    JSObjectRef constructor = nullptr;
    JsString name;
};
// The engine's constructor object for the class and its name string, for the caller to set.
ScriptConstructor makeConstructor(JSContextRef context, JSClassRef jsClass, const char* name,
                                  JSObjectCallAsConstructorCallback callback);
// makeConstructor and sets it on `target` under the name.
void registerClass(JSContextRef context, JSObjectRef target, JSClassRef jsClass, const char* name,
                   JSObjectCallAsConstructorCallback callback);

struct ScriptFunctionEntry {
    const char* name;
    JSObjectCallAsFunctionCallback callback;
};
// For objects that are plain function tables rather than classes.
void defineFunctions(JSContextRef context, JSObjectRef object,
                     std::span<const ScriptFunctionEntry> functions);

// The constructor of classes script cannot construct.
JSObjectRef throwNotConstructor(JSContextRef context, JSObjectRef constructor, size_t argc,
                                const JSValueRef argv[], JSValueRef* exception);

// Argument `index` of a callback; past argc no value, which reads as absent.
inline ScriptValue scriptArg(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    return ScriptValue{context, index < argc ? argv[index] : nullptr};
}

// The native object behind a callback's `this`, or null (the callback then returns undefined).
template <class T>
T* privateObject(JSObjectRef thisObject);

}  // namespace tavix

#include "runtime/core/WrapperRegistry.h"

namespace tavix {

template <class T>
T* privateObject(JSObjectRef thisObject) {
    // Script calls one object's methods many times in a row (a context's draw calls): the last
    // answer stands while no wrapper was bound or unbound, sparing the registry search and the cast.
    struct Last {
        JSObjectRef wrapper = nullptr;
        T* object = nullptr;
        uint64_t bindings = 0;
    };
    static Last last;
    const uint64_t bindings = wrapperBindingCount();
    if (thisObject && thisObject == last.wrapper && bindings == last.bindings) {
        return last.object;
    }
    T* object = dynamic_cast<T*>(wrappedObject(thisObject));
    last = {thisObject, object, bindings};
    return object;
}

}  // namespace tavix
