/*
 * Builds the JavaScriptCore classes for the WebGL script types from one fixed table, where each
 * row holds the script-visible name, the parent class, the static functions and the constructor
 * callback. webglScriptClass makes a class the first time it is asked for, making its parent
 * first, and keeps the reference in a process-wide array so later calls return the same one.
 * registerWebGLClasses goes through every enum value in order and, when it has a target object,
 * publishes each constructor under its row's name. installWebGLClasses only hands that function to
 * setWebGLClassRegistration.
 */
#include "runtime/render/webgl/WebGLScriptClasses.h"

#include <array>

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/render/webgl/GLBatchBinding.h"
#include "runtime/render/webgl/WebGLExtension.h"
#include "runtime/render/webgl/WebGLRenderingContextBinding.h"

namespace tavix {

namespace {

// Backs getExtensionName on extension objects. It gives undefined when `this` carries no
// WebGLExtension, null when the extension has no name, and otherwise the name as a string.
JSValueRef jsGetExtensionName(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t,
                              const JSValueRef[], JSValueRef*) {
    auto* extension = privateObject<WebGLExtension>(thisObject);
    if (!extension) {
        return JSValueMakeUndefined(context);
    }
    const char* name = extension->extensionName();
    return name ? makeJsStringValue(context, name) : JSValueMakeNull(context);
}

// The all-null row ends the list, as JavaScriptCore's static function arrays require.
constexpr JSStaticFunction kExtensionFunctions[] = {
    {"getExtensionName", jsGetExtensionName, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

struct ClassRow {
    const char* name;
    WebGLClass parent;  // Count: none
    const JSStaticFunction* functions;
    JSObjectCallAsConstructorCallback constructor;
};

const ClassRow& classRow(WebGLClass which) {
    // Rows are indexed by the enum value, so their order must match WebGLClass; for example Shader
    // (5) picks "WebGLShader". A parent of Count means the class has no parent.
    static const std::array<ClassRow, static_cast<size_t>(WebGLClass::Count)> rows = {{
        {"WebGLObject", WebGLClass::Count, nullptr, throwNotConstructor},
        {"WebGLBuffer", WebGLClass::Object, nullptr, throwNotConstructor},
        {"WebGLFramebuffer", WebGLClass::Object, nullptr, throwNotConstructor},
        {"WebGLProgram", WebGLClass::Object, nullptr, throwNotConstructor},
        {"WebGLRenderbuffer", WebGLClass::Object, nullptr, throwNotConstructor},
        {"WebGLShader", WebGLClass::Object, nullptr, throwNotConstructor},
        {"WebGLTexture", WebGLClass::Object, nullptr, throwNotConstructor},
        {"WebGLExtension", WebGLClass::Count, kExtensionFunctions, throwNotConstructor},
        {"WebGLCompressedTextureETC1", WebGLClass::Extension, nullptr, throwNotConstructor},
        {"WebGLCompressedTexturePVRTC", WebGLClass::Extension, nullptr, throwNotConstructor},
        {"OES_texture_float", WebGLClass::Extension, nullptr, throwNotConstructor},
        {"OES_standard_derivatives", WebGLClass::Extension, nullptr, throwNotConstructor},
        {"WebGLRenderingContext", WebGLClass::Count, webGLRenderingContextFunctions(), throwNotConstructor},
        {"BatchObject", WebGLClass::Count, nullptr, throwNotConstructor},
        {"GLBatch", WebGLClass::Count, glBatchFunctions(), constructGLBatch},
    }};
    return rows[static_cast<size_t>(which)];
}

}  // namespace

JSClassRef webglScriptClass(WebGLClass which) {
    static std::array<JSClassRef, static_cast<size_t>(WebGLClass::Count)> classes{};
    JSClassRef& slot = classes[static_cast<size_t>(which)];
    if (!slot) {
        const ClassRow& row = classRow(which);
        // The recursion ends at a class whose parent is Count. Buffer first makes Object, whose
        // parent is Count, so two levels at most are built here.
        JSClassRef parent = row.parent == WebGLClass::Count ? nullptr : webglScriptClass(row.parent);
        slot = makeScriptClass(row.name, nullptr, row.functions, parent);
    }
    return slot;
}

void registerWebGLClasses(JSContextRef context, JSObjectRef target) {
    for (size_t i = 0; i < static_cast<size_t>(WebGLClass::Count); ++i) {
        const auto which = static_cast<WebGLClass>(i);
        JSClassRef jsClass = webglScriptClass(which);
        // With no target the classes are still made and cached, but no constructor is published.
        if (target) {
            const ClassRow& row = classRow(which);
            registerClass(context, target, jsClass, row.name, row.constructor);
        }
    }
}

void installWebGLClasses() {
    setWebGLClassRegistration(registerWebGLClasses);
}

}  // namespace tavix
