/*
 * Defines four script classes, NrNode, NativeBitmapData, NativeFilter and NativeRenderBuffer,
 * through the JavaScriptCore C API; each wraps a native object and exposes its read-only nativeId.
 * Each JSClassRef is built once, on first use, from null-terminated tables of static values, plus
 * functions for bitmap data and filters. A script constructor creates the native object, binds it
 * to a new wrapper and hands ownership to that wrapper. installDisplayList registers a publisher
 * under the name NrNode, which registers all four constructors on a target object, and then
 * installs the display-list script functions.
 */
#include "runtime/render/displaylist/DisplayListScriptClasses.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/displaylist/DisplayListScriptFunctions.h"
#include "runtime/render/displaylist/NativeBitmapData.h"
#include "runtime/render/displaylist/NativeFilter.h"
#include "runtime/render/displaylist/NativeRenderBuffer.h"
#include "runtime/render/displaylist/NrNode.h"

namespace tavix {

namespace {

// nativeId can be neither assigned nor deleted from script.
constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

template <class T>
JSValueRef getNativeId(JSContextRef context, JSObjectRef object, JSStringRef, JSValueRef*) {
    // When privateObject gives null, the property reads as undefined.
    const T* native = privateObject<T>(object);
    return native ? makeJsNumber(context, native->nativeId()) : JSValueMakeUndefined(context);
}

// There is one table per wrapped type, and the all-null row ends it, as JavaScriptCore's static
// tables require.
template <class T>
constexpr JSStaticValue kNativeIdValues[] = {
    {"nativeId", getNativeId<T>, nullptr, kReadOnly},
    {nullptr, nullptr, nullptr, 0},
};

// Script call: addCompressTextureData(bytes, n0, n1, n2, n3). The four numbers pass through as
// int32 in argument order, and the bytes as the typed array's data and byte length. When this has
// no native bitmap data, it does nothing and returns undefined.
JSValueRef jsAddCompressTextureData(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                                    const JSValueRef argv[], JSValueRef*) {
    auto* data = privateObject<NativeBitmapData>(thisObject);
    if (!data) {
        return JSValueMakeUndefined(context);
    }
    // The numbers first: converting them can run script that shrinks the buffer under the bytes.
    int32_t n[4];
    for (size_t i = 0; i < 4; ++i) {
        n[i] = jsValueToInt32(scriptArg(context, argc, argv, i + 1));
    }
    const TypedArrayArg bytes(scriptArg(context, argc, argv, 0));
    data->addCompressTextureData(static_cast<const uint8_t*>(bytes.data()), bytes.byteLength(), n[0], n[1], n[2],
                                 n[3]);
    return JSValueMakeUndefined(context);
}

constexpr JSStaticFunction kBitmapDataFunctions[] = {
    {"addCompressTextureData", jsAddCompressTextureData, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

JSValueRef jsSetFilterData(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                           const JSValueRef argv[], JSValueRef*) {
    auto* filter = privateObject<NativeFilter>(thisObject);
    if (!filter) {
        return JSValueMakeUndefined(context);
    }
    // The three arguments are converted to strings in order 0, 1, 2 before the call.
    auto text = [&](size_t index) { return jsValueToStdString(scriptArg(context, argc, argv, index)); };
    filter->setFilterData(text(0), text(1), text(2));
    return JSValueMakeUndefined(context);
}

constexpr JSStaticFunction kFilterFunctions[] = {
    {"setFilterData", jsSetFilterData, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

JSClassRef nrNodeClass() {
    // As a function-local static, the class is made once on the first call and shared by every
    // later context.
    static JSClassRef jsClass = makeScriptClass("NrNode", kNativeIdValues<NrNode>, nullptr);
    return jsClass;
}

JSClassRef bitmapDataClass() {
    static JSClassRef jsClass =
        makeScriptClass("NativeBitmapData", kNativeIdValues<NativeBitmapData>, kBitmapDataFunctions);
    return jsClass;
}

JSClassRef filterClass() {
    static JSClassRef jsClass =
        makeScriptClass("NativeFilter", kNativeIdValues<NativeFilter>, kFilterFunctions);
    return jsClass;
}

JSClassRef renderBufferClass() {
    static JSClassRef jsClass =
        makeScriptClass("NativeRenderBuffer", kNativeIdValues<NativeRenderBuffer>, nullptr);
    return jsClass;
}

// The script object owns the native one: the constructor's own reference is dropped once bound.
JSObjectRef wrapNew(JSContextRef context, JSClassRef jsClass, CoreObject* object) {
    JSObjectRef wrapper = JSObjectMake(context, jsClass, object);
    bindWrapper(context, object, wrapper);
    object->release();
    return wrapper;
}

JSObjectRef constructNrNode(JSContextRef context, JSObjectRef, size_t argc, const JSValueRef argv[],
                            JSValueRef*) {
    // The node id is the first argument converted to int32.
    return wrapNew(context, nrNodeClass(), new NrNode(jsValueToInt32(scriptArg(context, argc, argv, 0))));
}

JSObjectRef constructBitmapData(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return wrapNew(context, bitmapDataClass(), new NativeBitmapData());
}

JSObjectRef constructFilter(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return wrapNew(context, filterClass(), new NativeFilter());
}

JSObjectRef constructRenderBuffer(JSContextRef context, JSObjectRef, size_t, const JSValueRef[],
                                  JSValueRef*) {
    return wrapNew(context, renderBufferClass(), new NativeRenderBuffer());
}

}  // namespace

// Each constructor is published under the same name as its class.
void registerDisplayListClasses(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, nrNodeClass(), "NrNode", constructNrNode);
    registerClass(context, target, bitmapDataClass(), "NativeBitmapData", constructBitmapData);
    registerClass(context, target, filterClass(), "NativeFilter", constructFilter);
    registerClass(context, target, renderBufferClass(), "NativeRenderBuffer", constructRenderBuffer);
}

void installDisplayList() {
    setScriptClassPublisher("NrNode", registerDisplayListClasses);
    installDisplayListScriptFunctions();
}

}  // namespace tavix
