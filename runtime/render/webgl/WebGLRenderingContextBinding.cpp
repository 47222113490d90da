/*
 * Exposes WebGLContext to script through JavaScriptCore: a null-terminated table of static
 * functions for the WebGLRenderingContext class, most of them made by the method template from one
 * context member each, plus hand-written callbacks for calls chosen by argument count, structured
 * results and fixed answers. Each hand-written callback first fetches the context from the this
 * object's private data and answers undefined when there is none. Two more functions go on the
 * native object: one builds a screen context from attribute flags and returns its wrapper, the
 * other turns a uniform location code into a location object.
 */
#include "runtime/render/webgl/WebGLRenderingContextBinding.h"

#include <type_traits>
#include <vector>

#include "runtime/render/webgl/WebGLBindingArgs.h"
#include "runtime/render/webgl/WebGLBuffer.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

namespace {

using webglbinding::ArgConverter;
using webglbinding::method;

using Callback = JSObjectCallAsFunctionCallback;

// Converts argument `index` through ArgConverter<T>; the count travels with the array so scriptArg
// can deal with an index at or past argc.
template <class T>
T arg(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    // By value: a reference would name the converter, gone when this returns.
    static_assert(!std::is_reference_v<T>);
    return ArgConverter<T>(scriptArg(context, argc, argv, index)).get();
}

// Ignores all its arguments; the table uses it for getAttachedShaders, so script gets undefined
// there rather than a list of shaders.
JSValueRef undefinedResult(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                           JSValueRef*) {
    return JSValueMakeUndefined(context);
}

// One callback serves getActiveAttrib and getActiveUniform, the member chosen by the template
// argument, since both take a program, an index and an info to fill.
template <bool (WebGLContext::*Query)(WebGLProgram*, GLuint, ActiveVariable&)>
JSValueRef jsGetActive(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                       const JSValueRef argv[], JSValueRef*) {
    // A this object with no WebGLContext behind it gets undefined rather than an exception.
    auto* gl = privateObject<WebGLContext>(thisObject);
    if (!gl) {
        return JSValueMakeUndefined(context);
    }
    auto* program = arg<WebGLProgram*>(context, argc, argv, 0);
    const auto index = arg<uint32_t>(context, argc, argv, 1);
    // The info starts default-built and the query's bool answer is not looked at, so toScript
    // converts whatever the query left in it.
    ActiveVariable info;
    (gl->*Query)(program, index, info);
    return webglbinding::toScript(context, info);
}

// Answers null when the context refuses the pair of types, otherwise a fresh plain object holding
// the three numbers under the RangeMin, RangeMax and Precision keys.
JSValueRef jsGetShaderPrecisionFormat(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                                      const JSValueRef argv[], JSValueRef*) {
    auto* gl = privateObject<WebGLContext>(thisObject);
    if (!gl) {
        return JSValueMakeUndefined(context);
    }
    const auto shaderType = arg<uint32_t>(context, argc, argv, 0);
    const auto precisionType = arg<uint32_t>(context, argc, argv, 1);
    // Zero-initialised so that an output the context leaves unwritten reads as 0 in the result.
    GLint rangeMin = 0;
    GLint rangeMax = 0;
    GLint precision = 0;
    if (!gl->getShaderPrecisionFormat(shaderType, precisionType, rangeMin, rangeMax, precision)) {
        return JSValueMakeNull(context);
    }
    JSObjectRef object = makePlainObject(context);
    const ScriptValue result{context, object};
    result.set(ScriptKeys::get(ScriptKeys::RangeMin), makeJsNumber(context, rangeMin));
    result.set(ScriptKeys::get(ScriptKeys::RangeMax), makeJsNumber(context, rangeMax));
    result.set(ScriptKeys::get(ScriptKeys::Precision), makeJsNumber(context, precision));
    return object;
}

JSValueRef jsGetSupportedExtensions(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t,
                                    const JSValueRef[], JSValueRef*) {
    auto* gl = privateObject<WebGLContext>(thisObject);
    if (!gl) {
        return JSValueMakeUndefined(context);
    }
    // Each name becomes a script string in the same order; the values vector keeps them contiguous
    // for makeJsArray.
    const std::vector<std::string> names = gl->getSupportedExtensions();
    std::vector<JSValueRef> values;
    values.reserve(names.size());
    for (const std::string& name : names) {
        values.push_back(makeJsStringValue(context, name.c_str()));
    }
    JSObjectRef array = makeJsArray(context, values.size(), values.data());
    // A null array from makeJsArray becomes undefined, so script never receives a null here.
    return array ? array : JSValueMakeUndefined(context);
}

JSValueRef jsIsContextLost(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t,
                           const JSValueRef[], JSValueRef*) {
    if (!privateObject<WebGLContext>(thisObject)) {
        return JSValueMakeUndefined(context);
    }
    // The answer is fixed at false for every context that has a native object.
    return makeJsBool(context, false);
}

// The typed-array forms take 9 arguments, the image forms 6 (texImage2D) or 7 (texSubImage2D);
// any other count does nothing.
JSValueRef jsTexImage2D(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                        const JSValueRef argv[], JSValueRef*) {
    auto* gl = privateObject<WebGLContext>(thisObject);
    if (!gl) {
        return JSValueMakeUndefined(context);
    }
    // Nine arguments, as texImage2D(target, level, internalformat, width, height, border, format,
    // type, pixels), go to texImage2D with argument positions 0 to 8; six, as texImage2D(target,
    // level, internalformat, format, type, source), go to texImage2DImage.
    if (argc == 9) {
        webglbinding::invoke<&WebGLContext::texImage2D>(context, gl, argc, argv,
                                                        std::make_index_sequence<9>());
    } else if (argc == 6) {
        webglbinding::invoke<&WebGLContext::texImage2DImage>(context, gl, argc, argv,
                                                             std::make_index_sequence<6>());
    }
    // Undefined whichever form ran, including when the count matched none and nothing was done.
    return JSValueMakeUndefined(context);
}

JSValueRef jsTexSubImage2D(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef*) {
    auto* gl = privateObject<WebGLContext>(thisObject);
    if (!gl) {
        return JSValueMakeUndefined(context);
    }
    // Nine arguments take the typed-array form; seven, the source form with its x and y offsets
    // and no width or height, take texSubImage2DImage.
    if (argc == 9) {
        webglbinding::invoke<&WebGLContext::texSubImage2D>(context, gl, argc, argv,
                                                           std::make_index_sequence<9>());
    } else if (argc == 7) {
        webglbinding::invoke<&WebGLContext::texSubImage2DImage>(context, gl, argc, argv,
                                                                std::make_index_sequence<7>());
    }
    return JSValueMakeUndefined(context);
}

// No attributes means none of read-only, don't-enum or don't-delete, so each function stays
// writable, enumerable and deletable on the class.
constexpr JSPropertyAttributes kNone = kJSPropertyAttributeNone;

// The class's methods, in the order of its static function table.
const JSStaticFunction kFunctions[] = {
    {"drawToDrawingBuffer", method<&WebGLContext::drawToDrawingBuffer>, kNone},
    {"activeTexture", method<&WebGLContext::activeTexture>, kNone},
    {"attachShader", method<&WebGLContext::attachShader>, kNone},
    {"bindAttribLocation", method<&WebGLContext::bindAttribLocation>, kNone},
    {"bindBuffer", method<&WebGLContext::bindBuffer>, kNone},
    {"bindFramebuffer", method<&WebGLContext::bindFramebuffer>, kNone},
    {"bindRenderbuffer", method<&WebGLContext::bindRenderbuffer>, kNone},
    {"bindTexture", method<&WebGLContext::bindTexture>, kNone},
    {"blendColor", method<&WebGLContext::blendColor>, kNone},
    {"blendEquation", method<&WebGLContext::blendEquation>, kNone},
    {"blendEquationSeparate", method<&WebGLContext::blendEquationSeparate>, kNone},
    {"blendFunc", method<&WebGLContext::blendFunc>, kNone},
    {"blendFuncSeparate", method<&WebGLContext::blendFuncSeparate>, kNone},
    {"bufferData", method<&WebGLContext::bufferData>, kNone},
    {"bufferSubData", method<&WebGLContext::bufferSubData>, kNone},
    {"checkFramebufferStatus", method<&WebGLContext::checkFramebufferStatus>, kNone},
    {"clear", method<&WebGLContext::clear>, kNone},
    {"clearColor", method<&WebGLContext::clearColor>, kNone},
    {"clearDepth", method<&WebGLContext::clearDepth>, kNone},
    {"clearStencil", method<&WebGLContext::clearStencil>, kNone},
    {"colorMask", method<&WebGLContext::colorMask>, kNone},
    {"compileShader", method<&WebGLContext::compileShader>, kNone},
    {"compressedTexImage2D", method<&WebGLContext::compressedTexImage2D>, kNone},
    {"compressedTexSubImage2D", method<&WebGLContext::compressedTexSubImage2D>, kNone},
    {"copyTexImage2D", method<&WebGLContext::copyTexImage2D>, kNone},
    {"copyTexSubImage2D", method<&WebGLContext::copyTexSubImage2D>, kNone},
    {"createBuffer", method<&WebGLContext::createBuffer>, kNone},
    {"createFramebuffer", method<&WebGLContext::createFramebuffer>, kNone},
    {"createProgram", method<&WebGLContext::createProgram>, kNone},
    {"createRenderbuffer", method<&WebGLContext::createRenderbuffer>, kNone},
    {"createShader", method<&WebGLContext::createShader>, kNone},
    {"createTexture", method<&WebGLContext::createWebGLTexture>, kNone},
    {"cullFace", method<&WebGLContext::cullFace>, kNone},
    {"deleteBuffer", method<&WebGLContext::deleteBuffer>, kNone},
    {"deleteFramebuffer", method<&WebGLContext::deleteFramebuffer>, kNone},
    {"deleteProgram", method<&WebGLContext::deleteProgram>, kNone},
    {"deleteRenderbuffer", method<&WebGLContext::deleteRenderbuffer>, kNone},
    {"deleteShader", method<&WebGLContext::deleteShader>, kNone},
    {"deleteTexture", method<&WebGLContext::deleteTexture>, kNone},
    {"depthFunc", method<&WebGLContext::depthFunc>, kNone},
    {"depthMask", method<&WebGLContext::depthMask>, kNone},
    {"depthRange", method<&WebGLContext::depthRange>, kNone},
    {"detachShader", method<&WebGLContext::detachShader>, kNone},
    {"disable", method<&WebGLContext::disable>, kNone},
    {"disableVertexAttribArray", method<&WebGLContext::disableVertexAttribArray>, kNone},
    {"drawArrays", method<&WebGLContext::drawArrays>, kNone},
    {"drawElements", method<&WebGLContext::drawElements>, kNone},
    {"enable", method<&WebGLContext::enable>, kNone},
    {"enableVertexAttribArray", method<&WebGLContext::enableVertexAttribArray>, kNone},
    {"finish", method<&WebGLContext::finish>, kNone},
    {"flush", method<&WebGLContext::flush>, kNone},
    {"framebufferRenderbuffer", method<&WebGLContext::framebufferRenderbuffer>, kNone},
    {"framebufferTexture2D", method<&WebGLContext::framebufferTexture2D>, kNone},
    {"frontFace", method<&WebGLContext::frontFace>, kNone},
    {"generateMipmap", method<&WebGLContext::generateMipmap>, kNone},
    {"getActiveAttrib", jsGetActive<&WebGLContext::getActiveAttrib>, kNone},
    {"getActiveUniform", jsGetActive<&WebGLContext::getActiveUniform>, kNone},
    {"getAttachedShaders", undefinedResult, kNone},
    {"getAttribLocation", method<&WebGLContext::getAttribLocation>, kNone},
    {"getBufferParameter", method<&WebGLContext::bufferParameter>, kNone},
    {"getContextAttributes", method<&WebGLContext::getContextAttributes>, kNone},
    {"getError", method<&WebGLContext::getError>, kNone},
    {"getExtension", method<&WebGLContext::getExtension>, kNone},
    {"getFramebufferAttachmentParameter", method<&WebGLContext::getFramebufferAttachmentParameter>, kNone},
    {"getParameter", method<&WebGLContext::getParameter>, kNone},
    {"getProgramInfoLog", method<&WebGLContext::getProgramInfoLog>, kNone},
    {"getProgramParameter", method<&WebGLContext::programParameter>, kNone},
    {"getRenderbufferParameter", method<&WebGLContext::renderbufferParameter>, kNone},
    {"getShaderInfoLog", method<&WebGLContext::getShaderInfoLog>, kNone},
    {"getShaderParameter", method<&WebGLContext::shaderParameter>, kNone},
    {"getShaderPrecisionFormat", jsGetShaderPrecisionFormat, kNone},
    {"getShaderSource", method<&WebGLContext::shaderSourceOf>, kNone},
    {"getSupportedExtensions", jsGetSupportedExtensions, kNone},
    {"getTexParameter", method<&WebGLContext::texParameter>, kNone},
    {"getUniform", method<&WebGLContext::getUniform>, kNone},
    {"getUniformLocation", method<&WebGLContext::getUniformLocation>, kNone},
    {"getVertexAttrib", method<&WebGLContext::getVertexAttrib>, kNone},
    {"getVertexAttribOffset", method<&WebGLContext::getVertexAttribOffset>, kNone},
    {"hint", method<&WebGLContext::hint>, kNone},
    {"isBuffer", method<&WebGLContext::isBuffer>, kNone},
    {"isContextLost", jsIsContextLost, kNone},
    {"isEnabled", method<&WebGLContext::isEnabled>, kNone},
    {"isFramebuffer", method<&WebGLContext::isFramebuffer>, kNone},
    {"isProgram", method<&WebGLContext::isProgram>, kNone},
    {"isRenderbuffer", method<&WebGLContext::isRenderbuffer>, kNone},
    {"isShader", method<&WebGLContext::isShader>, kNone},
    {"isTexture", method<&WebGLContext::isTexture>, kNone},
    {"lineWidth", method<&WebGLContext::lineWidth>, kNone},
    {"linkProgram", method<&WebGLContext::linkProgram>, kNone},
    {"pixelStorei", method<&WebGLContext::pixelStorei>, kNone},
    {"polygonOffset", method<&WebGLContext::polygonOffset>, kNone},
    {"readPixels", method<&WebGLContext::readPixels>, kNone},
    {"renderbufferStorage", method<&WebGLContext::renderbufferStorage>, kNone},
    {"sampleCoverage", method<&WebGLContext::sampleCoverage>, kNone},
    {"scissor", method<&WebGLContext::scissor>, kNone},
    {"shaderSource", method<&WebGLContext::shaderSource>, kNone},
    {"stencilFunc", method<&WebGLContext::stencilFunc>, kNone},
    {"stencilFuncSeparate", method<&WebGLContext::stencilFuncSeparate>, kNone},
    {"stencilMask", method<&WebGLContext::stencilMask>, kNone},
    {"stencilMaskSeparate", method<&WebGLContext::stencilMaskSeparate>, kNone},
    {"stencilOp", method<&WebGLContext::stencilOp>, kNone},
    {"stencilOpSeparate", method<&WebGLContext::stencilOpSeparate>, kNone},
    {"texImage2D", jsTexImage2D, kNone},
    {"texImage2D_canvas", method<&WebGLContext::texImage2DCanvas>, kNone},
    {"texImage2D_pixels", method<&WebGLContext::texImage2DPixels>, kNone},
    {"texParameterf", method<&WebGLContext::texParameterf>, kNone},
    {"texParameteri", method<&WebGLContext::texParameteri>, kNone},
    {"texSubImage2D", jsTexSubImage2D, kNone},
    {"texSubImage2D_canvas", method<&WebGLContext::texSubImage2DCanvas>, kNone},
    {"texSubImage2D_pixels", method<&WebGLContext::texSubImage2DPixels>, kNone},
    {"uniform1f", method<&WebGLContext::uniform1f>, kNone},
    {"uniform1fv", method<&WebGLContext::uniform1fv>, kNone},
    {"uniform1i", method<&WebGLContext::uniform1i>, kNone},
    {"uniform1iv", method<&WebGLContext::uniform1iv>, kNone},
    {"uniform2f", method<&WebGLContext::uniform2f>, kNone},
    {"uniform2fv", method<&WebGLContext::uniform2fv>, kNone},
    {"uniform2i", method<&WebGLContext::uniform2i>, kNone},
    {"uniform2iv", method<&WebGLContext::uniform2iv>, kNone},
    {"uniform3f", method<&WebGLContext::uniform3f>, kNone},
    {"uniform3fv", method<&WebGLContext::uniform3fv>, kNone},
    {"uniform3i", method<&WebGLContext::uniform3i>, kNone},
    {"uniform3iv", method<&WebGLContext::uniform3iv>, kNone},
    {"uniform4f", method<&WebGLContext::uniform4f>, kNone},
    {"uniform4fv", method<&WebGLContext::uniform4fv>, kNone},
    {"uniform4i", method<&WebGLContext::uniform4i>, kNone},
    {"uniform4iv", method<&WebGLContext::uniform4iv>, kNone},
    {"uniformMatrix2fv", method<&WebGLContext::uniformMatrix2fv>, kNone},
    {"uniformMatrix3fv", method<&WebGLContext::uniformMatrix3fv>, kNone},
    {"uniformMatrix4fv", method<&WebGLContext::uniformMatrix4fv>, kNone},
    {"useProgram", method<&WebGLContext::useProgram>, kNone},
    {"validateProgram", method<&WebGLContext::validateProgram>, kNone},
    {"vertexAttrib1f", method<&WebGLContext::vertexAttrib1f>, kNone},
    {"vertexAttrib1fv", method<&WebGLContext::vertexAttrib1fv>, kNone},
    {"vertexAttrib2f", method<&WebGLContext::vertexAttrib2f>, kNone},
    {"vertexAttrib2fv", method<&WebGLContext::vertexAttrib2fv>, kNone},
    {"vertexAttrib3f", method<&WebGLContext::vertexAttrib3f>, kNone},
    {"vertexAttrib3fv", method<&WebGLContext::vertexAttrib3fv>, kNone},
    {"vertexAttrib4f", method<&WebGLContext::vertexAttrib4f>, kNone},
    {"vertexAttrib4fv", method<&WebGLContext::vertexAttrib4fv>, kNone},
    {"vertexAttribPointer", method<&WebGLContext::vertexAttribPointer>, kNone},
    {"viewport", method<&WebGLContext::viewport>, kNone},
    {"toTempFilePathSync", method<&WebGLContext::toTempFilePathSync>, kNone},
    {nullptr, nullptr, 0},
};

// A script constant: its name and its value, held as a double since makeJsNumber is given doubles.
struct NamedConstant {
    const char* name;
    double value;
};

// Set only on wrappers of contexts made by createWebGLContext; the values are the GLES2 clear
// bits.
constexpr NamedConstant kClearMasks[] = {
    {"DEPTH_BUFFER_BIT", GL_DEPTH_BUFFER_BIT},
    {"STENCIL_BUFFER_BIT", GL_STENCIL_BUFFER_BIT},
    {"COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT},
};

// Backs createWebGLContext([attributes]); a missing argument is passed on as null, which
// webGLAttributeFlags answers with its defaults.
JSValueRef jsCreateWebGLContext(JSContextRef context, JSObjectRef, JSObjectRef, size_t argc,
                                const JSValueRef argv[], JSValueRef*) {
    // The argc check keeps argv[0] from being read when script passed nothing.
    const int flags = webGLAttributeFlags(context, argc > 0 ? argv[0] : nullptr);
    // The context is made with no canvas, the null first argument, and the flags read above.
    ObjectRef<WebGLContext> gl = ObjectRef<WebGLContext>::adopt(new WebGLContext(nullptr, flags));
    // When no GL context could be made, script gets null instead of a wrapper.
    if (!gl->glContext()) {
        return JSValueMakeNull(context);
    }
    // The wrapper is what script holds; the properties below are set on that same object.
    JSValueRef wrapper = wrapObject(context, gl.get());
    // The class itself has no constants (the adapter scripts define them); a context made here
    // carries the clear masks that scripts without the adapter use.
    if (JSObjectRef object = JSValueToObject(context, wrapper, nullptr)) {
        // Each mask becomes a named number on this one wrapper; a context wrapped elsewhere
        // carries none of them.
        for (const auto& [name, value] : kClearMasks) {
            setNamedProperty(context, object, name, makeJsNumber(context, value));
        }
    }
    return wrapper;
}

// A location object of a code (the context's getUniformLocation answers codes), for the script
// layers over the context.
JSValueRef jsMakeUniformLocation(JSContextRef context, JSObjectRef, JSObjectRef, size_t argc,
                                 const JSValueRef argv[], JSValueRef*) {
    // The first argument converts to a uint32_t code, and makeUniformLocationObject builds the
    // location object for that code.
    return makeUniformLocationObject(context, arg<uint32_t>(context, argc, argv, 0));
}

// The two entries installCreateWebGLContext defines on the native object.
constexpr ScriptFunctionEntry kInstallFunctions[] = {{"createWebGLContext", jsCreateWebGLContext},
                                                     {"makeUniformLocation", jsMakeUniformLocation}};

}  // namespace

// The table is a namespace-scope array, so the pointer stays valid for as long as the class uses
// it; its last entry of nulls ends it.
const JSStaticFunction* webGLRenderingContextFunctions() {
    return kFunctions;
}

// Only a boolean counts: a property that is missing or not a boolean leaves its flag at the
// default. For example {alpha: 0, stencil: "yes"} keeps alpha on, since 0 is a number and not
// false, and leaves stencil off, since "yes" is a string and not true.
int webGLAttributeFlags(JSContextRef context, JSValueRef attributes) {
    const ScriptValue options{context, attributes};
    // Without an object, alpha, antialias and depth are on, as they would be for an object giving
    // none of the properties.
    if (!options.object()) {
        return WebGLAlpha | WebGLAntialias | WebGLDepth;
    }
    // Each check reads the property afresh from the attributes object.
    auto given = [&](const char* name) { return options.getProperty(name); };
    // isFalse and isTrue are not opposites: an absent or non-boolean property passes neither,
    // which is what lets the first three flags default on and the last two default off.
    auto isFalse = [&](const char* name) {
        ScriptValue v = given(name);
        return !v.isEmpty() && JSValueIsBoolean(context, v.value) && !JSValueToBoolean(context, v.value);
    };
    auto isTrue = [&](const char* name) {
        ScriptValue v = given(name);
        return !v.isEmpty() && JSValueIsBoolean(context, v.value) && JSValueToBoolean(context, v.value);
    };
    // Starts empty; each line below adds one flag, so the result is the OR of the five checks.
    int flags = 0;
    flags |= isFalse("alpha") ? 0 : WebGLAlpha;
    flags |= isFalse("antialias") ? 0 : WebGLAntialias;
    flags |= isFalse("depth") ? 0 : WebGLDepth;
    flags |= isTrue("stencil") ? WebGLStencil : 0;
    flags |= isTrue("preserveDrawingBuffer") ? WebGLPreserveDrawingBuffer : 0;
    return flags;
}

// Defines both entries of kInstallFunctions as functions on the given object.
void installCreateWebGLContext(JSContextRef context, JSObjectRef tavixNative) {
    defineFunctions(context, tavixNative, kInstallFunctions);
}

}  // namespace tavix
