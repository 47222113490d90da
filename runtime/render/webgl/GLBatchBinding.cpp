/*
 * Binds the script class GLBatch to its native object. Each static function finds the GLBatch
 * behind `this`, converts its arguments from script values and forwards them to one GLBatch
 * method. The constructor makes the native object and its wrapper together. A call whose `this`
 * carries no GLBatch answers undefined before any argument is converted. The query methods act on
 * the context chosen by the last select command in a flushed buffer.
 */
#include "runtime/render/webgl/GLBatchBinding.h"

#include <type_traits>
#include <vector>

#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/webgl/BatchObject.h"
#include "runtime/render/webgl/GLBatch.h"
#include "runtime/render/webgl/WebGLBindingArgs.h"
#include "runtime/render/webgl/WebGLScriptClasses.h"

namespace tavix {

namespace {

using webglbinding::ArgConverter;
using webglbinding::method;

// Converts argument `index` to T with the WebGL bindings' ArgConverter and hands back the
// converted value.
template <class T>
T batchArg(JSContextRef context, size_t argc, const JSValueRef argv[], size_t index) {
    // By value: a reference would name the converter, gone when this returns.
    static_assert(!std::is_reference_v<T>);
    return ArgConverter<T>(scriptArg(context, argc, argv, index)).get();
}

JSValueRef jsFlushCmd(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                      const JSValueRef argv[], JSValueRef*) {
    // Null when `this` carries no GLBatch, for instance when the function is called on another
    // object.
    auto* batch = privateObject<GLBatch>(thisObject);
    if (!batch) {
        return JSValueMakeUndefined(context);
    }
    // The count first: converting it can run script that shrinks the buffer under the view.
    const int32_t words = batchArg<int32_t>(context, argc, argv, 1);
    const ByteView view = batchArg<ByteView>(context, argc, argv, 0);
    // The reader bounds every read by view.byteLength. The word count is clamped to the buffer's
    // words only inside flushCommands, so a negative or oversized count passes through here
    // unchanged.
    batch->flushCommands(ScriptBufferReader(view.data, view.byteLength), words);
    return JSValueMakeUndefined(context);
}

JSValueRef jsCreateBatchObj(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                            const JSValueRef argv[], JSValueRef*) {
    auto* batch = privateObject<GLBatch>(thisObject);
    if (!batch) {
        return JSValueMakeUndefined(context);
    }
    const std::vector<ObjectRef<BatchObject>> objects =
        batch->createBatchObjects(batchArg<int32_t>(context, argc, argv, 0));
    std::vector<JSValueRef> values;
    // The answer is flat, two entries per object: [object0, id0, object1, id1, ...], so a count of
    // 3 gives an array of length 6. The ids are the numbers buffer commands use to address these
    // objects.
    values.reserve(objects.size() * 2);
    for (const ObjectRef<BatchObject>& object : objects) {
        values.push_back(wrapObject(context, object.get()));
        values.push_back(makeJsNumber(context, object->id()));
    }
    JSObjectRef array = makeJsArray(context, values.size(), values.data());
    // makeJsArray can give null, which reaches the script as undefined.
    return array ? array : JSValueMakeUndefined(context);
}

// One body serves getActiveAttrib and getActiveUniform, picked by the member pointer. The query
// writes into `info`, which toScript then converts.
template <bool (GLBatch::*Query)(BatchObject*, GLuint, ActiveVariable&)>
JSValueRef jsGetActive(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                       const JSValueRef argv[], JSValueRef*) {
    auto* batch = privateObject<GLBatch>(thisObject);
    if (!batch) {
        return JSValueMakeUndefined(context);
    }
    auto* program = batchArg<BatchObject*>(context, argc, argv, 0);
    const auto index = batchArg<uint32_t>(context, argc, argv, 1);
    ActiveVariable info;
    (batch->*Query)(program, index, info);
    return webglbinding::toScript(context, info);
}

// getAttachedShaders is bound to this and so answers undefined.
JSValueRef jsUndefined(JSContextRef context, JSObjectRef, JSObjectRef, size_t, const JSValueRef[],
                       JSValueRef*) {
    return JSValueMakeUndefined(context);
}

JSValueRef jsGetContextBatchId(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                               const JSValueRef argv[], JSValueRef*) {
    auto* batch = privateObject<GLBatch>(thisObject);
    if (!batch) {
        return JSValueMakeUndefined(context);
    }
    // An object that is neither a WebGL context nor, with the 2D hooks installed, a 2D one comes
    // back as -1.
    return makeJsNumber(context, batch->getContextBatchId(batchArg<CoreObject*>(context, argc, argv, 0)));
}

JSValueRef jsGetBatchObject(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                            const JSValueRef argv[], JSValueRef*) {
    auto* batch = privateObject<GLBatch>(thisObject);
    if (!batch) {
        return JSValueMakeUndefined(context);
    }
    BatchObject* object = batch->batchObjectFor(batchArg<CoreObject*>(context, argc, argv, 0));
    // An object this batch does not stand for answers null, not undefined.
    return object ? wrapObject(context, object) : JSValueMakeNull(context);
}

constexpr JSPropertyAttributes kBatchNone = kJSPropertyAttributeNone;

// The all-null row ends the table, as JavaScriptCore reads static function lists up to it.
const JSStaticFunction kBatchFunctions[] = {
    {"nativeFlushCmd", jsFlushCmd, kBatchNone},
    {"nativeCreateBatchObj", jsCreateBatchObj, kBatchNone},
    {"bindBuffer", method<&GLBatch::bindBuffer>, kBatchNone},
    {"getActiveAttrib", jsGetActive<&GLBatch::getActiveAttrib>, kBatchNone},
    {"getActiveUniform", jsGetActive<&GLBatch::getActiveUniform>, kBatchNone},
    {"getAttachedShaders", jsUndefined, kBatchNone},
    {"getAttribLocation", method<&GLBatch::getAttribLocation>, kBatchNone},
    {"getProgramInfoLog", method<&GLBatch::getProgramInfoLog>, kBatchNone},
    {"getProgramParameter", method<&GLBatch::getProgramParameter>, kBatchNone},
    {"getShaderInfoLog", method<&GLBatch::getShaderInfoLog>, kBatchNone},
    {"getShaderParameter", method<&GLBatch::getShaderParameter>, kBatchNone},
    {"getShaderSource", method<&GLBatch::getShaderSource>, kBatchNone},
    {"getUniform", method<&GLBatch::getUniform>, kBatchNone},
    {"getUniformLocation", method<&GLBatch::getUniformLocation>, kBatchNone},
    {"isBuffer", method<&GLBatch::isBuffer>, kBatchNone},
    {"isFramebuffer", method<&GLBatch::isFramebuffer>, kBatchNone},
    {"isProgram", method<&GLBatch::isProgram>, kBatchNone},
    {"isRenderbuffer", method<&GLBatch::isRenderbuffer>, kBatchNone},
    {"isShader", method<&GLBatch::isShader>, kBatchNone},
    {"isTexture", method<&GLBatch::isTexture>, kBatchNone},
    {"shaderSource", method<&GLBatch::shaderSource>, kBatchNone},
    {"getContextBatchId", jsGetContextBatchId, kBatchNone},
    {"getBatchObject", jsGetBatchObject, kBatchNone},
    {nullptr, nullptr, 0},
};

}  // namespace

const JSStaticFunction* glBatchFunctions() {
    return kBatchFunctions;
}

// The wrapper is made here, not by createJSObject: a GLBatch exists only through `new`.
JSObjectRef constructGLBatch(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    // adopt takes over the reference `new` gives instead of adding one.
    ObjectRef<GLBatch> batch = ObjectRef<GLBatch>::adopt(new GLBatch());
    // The native pointer becomes the wrapper's private data, which privateObject reads back in
    // every function above.
    JSObjectRef wrapper = JSObjectMake(context, webglScriptClass(WebGLClass::GLBatch), batch.get());
    bindWrapper(context, batch.get(), wrapper);
    return wrapper;
}

}  // namespace tavix
