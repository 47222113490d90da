/*
 * Exposes WebGLStandIn to script as a WebGLRenderingContext object with three drawing calls and
 * three buffer-bit constants. It also installs createWebGLContext, which hands out the current iOS
 * native context's screen WebGL object. Each call converts its script arguments, makes the main GL
 * context current and goes through GLState. Constructing a WebGLStandIn makes it the main
 * context's target; destruction undoes that only if it is still the target.
 */
#include "runtime/host/WebGLStandIn.h"

#include <cmath>

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/host/GLContext.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

// Script numbers as 32-bit floats, NaN and absent as 0.
float argFloat(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    // Missing arguments read as 0, so clearColor() with no arguments sets a clear colour of 0, 0,
    // 0, 0.
    if (index >= argc) {
        return 0;
    }
    const double value = JSValueToNumber(context, argv[index], nullptr);
    // NaN becomes 0 here; infinities pass through to the float.
    return std::isnan(value) ? 0.0f : static_cast<float>(value);
}

int argInt(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    if (index >= argc) {
        return 0;
    }
    const double value = JSValueToNumber(context, argv[index], nullptr);
    // NaN and infinities give 0; finite values are truncated toward zero, so 2.9 becomes 2 and
    // -2.9 becomes -2.
    return std::isfinite(value) ? static_cast<int>(value) : 0;
}

JSValueRef jsClearColor(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                        const JSValueRef argv[], JSValueRef*) {
    // When no WebGLStandIn is behind the this object, the call does nothing and returns undefined.
    if (auto* gl = privateObject<WebGLStandIn>(thisObject)) {
        gl->clearColor(argFloat(context, argc, argv, 0), argFloat(context, argc, argv, 1),
                       argFloat(context, argc, argv, 2), argFloat(context, argc, argv, 3));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsClear(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                   const JSValueRef argv[], JSValueRef*) {
    if (auto* gl = privateObject<WebGLStandIn>(thisObject)) {
        gl->clear(static_cast<unsigned>(argInt(context, argc, argv, 0)));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsViewport(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                      const JSValueRef argv[], JSValueRef*) {
    if (auto* gl = privateObject<WebGLStandIn>(thisObject)) {
        gl->viewport(argInt(context, argc, argv, 0), argInt(context, argc, argv, 1),
                     argInt(context, argc, argv, 2), argInt(context, argc, argv, 3));
    }
    return JSValueMakeUndefined(context);
}

constexpr JSStaticFunction kFunctions[] = {
    {"clearColor", jsClearColor, kJSPropertyAttributeNone},
    {"clear", jsClear, kJSPropertyAttributeNone},
    {"viewport", jsViewport, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

struct Constant {
    const char* name;
    double value;
};

constexpr Constant kConstants[] = {
    {"DEPTH_BUFFER_BIT", GL_DEPTH_BUFFER_BIT},
    {"STENCIL_BUFFER_BIT", GL_STENCIL_BUFFER_BIT},
    {"COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT},
};

JSClassRef scriptClass() {
    // Created once, on first use, and kept from then on.
    static JSClassRef jsClass = makeScriptClass("WebGLRenderingContext", nullptr, kFunctions);
    return jsClass;
}

JSValueRef jsCreateWebGLContext(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                                JSValueRef*) {
    // Only an iOS native context has a screen WebGL object; any other context, or none, gives
    // script null.
    auto* native = dynamic_cast<iOSNativeContext*>(NativeContext::current());
    WebGLStandIn* gl = native ? native->screenWebGL() : nullptr;
    if (!gl) {
        return JSValueMakeNull(context);
    }
    JSValueRef wrapper = wrapObject(context, gl);
    // The constants are set on the wrapper at every call, since the class defines only functions.
    if (JSObjectRef object = JSValueToObject(context, wrapper, nullptr)) {
        for (const Constant& constant : kConstants) {
            setNamedProperty(context, object, constant.name, makeJsNumber(context, constant.value));
        }
    }
    return wrapper;
}

constexpr ScriptFunctionEntry kInstallFunctions[] = {{"createWebGLContext", jsCreateWebGLContext}};

}  // namespace

WebGLStandIn::WebGLStandIn(GLContext* mainContext)
    : CanvasContext(nullptr, KindWebGL), m_mainContext(mainContext) {
    m_mainContext->setTarget(this);
}

WebGLStandIn::~WebGLStandIn() {
    // Cleared only while this is still the target, so a newer target set in the meantime is not
    // detached.
    if (m_mainContext && m_mainContext->target() == this) {
        m_mainContext->setTarget(nullptr);
    }
}

void WebGLStandIn::createJSObject(JSContextRef context) {
    makeWrapper(context, scriptClass(), this);
}

void WebGLStandIn::makeCurrent() {
    m_mainContext->makeCurrent();
}

void WebGLStandIn::clearColor(float r, float g, float b, float a) {
    makeCurrent();
    GLState::clearColor(r, g, b, a);
}

void WebGLStandIn::clear(unsigned mask) {
    makeCurrent();
    GLState::clear(mask);
    // Only a clear of the default framebuffer marks the frame as drawn; clears of other
    // framebuffers do not.
    if (m_mainContext->glState()->framebuffer == m_mainContext->getDefaultFramebuffer()) {
        m_mainContext->setDrew(true);
    }
}

void WebGLStandIn::viewport(int x, int y, int width, int height) {
    makeCurrent();
    m_mainContext->setTargetViewport(x, y, width, height);
    GLState::viewport(x, y, width, height);
}

void WebGLStandIn::install(JSContextRef context, JSObjectRef tavixNative) {
    defineFunctions(context, tavixNative, kInstallFunctions);
}

}  // namespace tavix
