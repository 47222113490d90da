/*
 * Builds the engine objects shared by script classes: a class from static tables, a constructor
 * object with its name, plain callback functions set on an object, and a constructor callback that
 * refuses to construct.
 */
#include "runtime/core/ScriptBinding.h"

#include "runtime/core/JsConvert.h"

namespace tavix {

JSClassRef makeScriptClass(const char* name, const JSStaticValue* values, const JSStaticFunction* functions,
                           JSClassRef parent) {
    // Starting from the engine's empty definition leaves every callback not set here null.
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.parentClass = parent;
    definition.staticValues = values;
    definition.staticFunctions = functions;
    // Every class made here gets finalizeWrapper as its finalizer.
    definition.finalize = finalizeWrapper;
    return JSClassCreate(&definition);
}

ScriptConstructor makeConstructor(JSContextRef context, JSClassRef jsClass, const char* name,
                                  JSObjectCallAsConstructorCallback callback) {
    ScriptConstructor result;
    result.constructor = JSObjectMakeConstructor(context, jsClass, callback);
    result.name = JsString(name);
    return result;
}

void registerClass(JSContextRef context, JSObjectRef target, JSClassRef jsClass, const char* name,
                   JSObjectCallAsConstructorCallback callback) {
    ScriptConstructor made = makeConstructor(context, jsClass, name, callback);
    ScriptValue{context, target}.set(made.name.get(), made.constructor);
}

void defineFunctions(JSContextRef context, JSObjectRef object,
                     std::span<const ScriptFunctionEntry> functions) {
    ScriptValue target{context, object};
    for (const ScriptFunctionEntry& entry : functions) {
        JsString name(entry.name);
        // Each name string is made once and used both as the function's name and as its property
        // key on the object.
        JSObjectRef function = JSObjectMakeFunctionWithCallback(context, name.get(), entry.callback);
        target.set(name.get(), function);
    }
}

JSObjectRef throwNotConstructor(JSContextRef context, JSObjectRef, size_t, const JSValueRef[],
                                JSValueRef* exception) {
    // When the engine gives no exception slot, construction still fails by returning null, without
    // a message.
    if (exception) {
        *exception = makeJsStringValue(context, "TypeError: function is not a constructor");
    }
    return nullptr;
}

}  // namespace tavix
