/*
 * Exposes the native display-list API to script. Each js* adapter reads its arguments from a
 * TavixNativeCall by position, calls the matching native function, and returns undefined, a number
 * or text. The adapters are wrapped by tavixNativeCallback through the bind alias and listed by
 * script name in kFunctions. installDisplayListScriptFunctions puts every entry of that table onto
 * the native object. Two templates cover families that share a signature: point conversions that
 * return text, and text measurements that return a number.
 */
#include "runtime/render/displaylist/DisplayListScriptFunctions.h"

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/core/TypedArrayArgs.h"
#include "runtime/render/displaylist/DisplayListApi.h"

namespace tavix {

namespace {

using namespace TavixNative;

JSValueRef jsInit(const TavixNativeCall& call) {
    nrInit();
    return call.undefinedResult();
}

JSValueRef jsSetRenderMode(const TavixNativeCall& call) {
    nrSetRenderMode(call.int32(0));
    return call.undefinedResult();
}

JSValueRef jsResize(const TavixNativeCall& call) {
    nrResize(call.number(0), call.number(1));
    return call.undefinedResult();
}

JSValueRef jsUpdate(const TavixNativeCall& call) {
    // Argument 0 is read as a typed array, and its bytes go to nrUpdate as they stand.
    const TypedArrayArg buffer(call.arg(0));
    nrUpdate(buffer.bytes());
    return call.undefinedResult();
}

JSValueRef jsUpdateCallbackList(const TavixNativeCall& call) {
    nrUpdateCallbackList(call.number(0));
    return call.undefinedResult();
}

// Script's nrRender calls customRender, not a native function of the same name.
JSValueRef jsRender(const TavixNativeCall& call) {
    customRender();
    return call.undefinedResult();
}

// The last two numbers are read and not used.
JSValueRef jsRenderDisplayObject(const TavixNativeCall& call) {
    nrRenderDisplayObject(call.int32(0), call.number(1), call.boolean(2), call.number(3), call.number(4));
    return call.undefinedResult();
}

JSValueRef jsRenderDisplayObject2(const TavixNativeCall& call) {
    nrRenderDisplayObject2(call.int32(0), call.number(1), call.number(2));
    return call.undefinedResult();
}

JSValueRef jsSendTextFieldData(const TavixNativeCall& call) {
    nrSendTextFieldData();
    return call.undefinedResult();
}

// One adapter serves both point conversions. Argument 0 is read as an int32 and arguments 1 and 2
// as numbers, and the converter's string goes back to script as text.
template <std::string (*Convert)(int32_t, float, float)>
JSValueRef jsPoint(const TavixNativeCall& call) {
    return call.textResult(Convert(call.int32(0), call.number(1), call.number(2)));
}

JSValueRef jsGetPixels(const TavixNativeCall& call) {
    // The numbers first: converting them can run script that shrinks the buffer under the target.
    const int32_t x = call.int32(0);
    const int32_t y = call.int32(1);
    const int32_t width = call.int32(2);
    const int32_t height = call.int32(3);
    const TypedArrayOutArg target(call.arg(4));
    // The target's byte length travels with its address, so nrGetPixels receives the size of the
    // array as well as its start.
    nrGetPixels(x, y, width, height, static_cast<uint8_t*>(target.data()), target.byteLength());
    return call.undefinedResult();
}

JSValueRef jsActiveBuffer(const TavixNativeCall& call) {
    nrActiveBuffer(call.int32(0), call.int32(1), call.int32(2));
    return call.undefinedResult();
}

JSValueRef jsSetCustomFont(const TavixNativeCall& call) {
    nrSetCustomFont(call.text(0), call.text(1));
    return call.undefinedResult();
}

// One adapter serves the four text measurements: argument 0 is read as an int32 and the float
// result comes back as a number.
template <float (*Measure)(int32_t)>
JSValueRef jsTextMeasure(const TavixNativeCall& call) {
    return call.numberResult(Measure(call.int32(0)));
}

struct Function {
    const char* name;
    JSObjectCallAsFunctionCallback callback;
};

// bind<F> is the engine-facing callback for adapter F, so each table entry is a plain function
// pointer fixed at compile time.
template <TavixNativeFunction F>
constexpr JSObjectCallAsFunctionCallback bind = tavixNativeCallback<F>;

// Script names paired with their callbacks; adding a function takes an adapter above and an entry
// here.
constexpr Function kFunctions[] = {
    {"nrInit", bind<jsInit>},
    {"nrSetRenderMode", bind<jsSetRenderMode>},
    {"nrResize", bind<jsResize>},
    {"nrUpdate", bind<jsUpdate>},
    {"nrUpdateCallbackList", bind<jsUpdateCallbackList>},
    {"nrRender", bind<jsRender>},
    {"nrRenderDisplayObject", bind<jsRenderDisplayObject>},
    {"nrRenderDisplayObject2", bind<jsRenderDisplayObject2>},
    {"nrSendTextFieldData", bind<jsSendTextFieldData>},
    {"nrLocalToGlobal", bind<jsPoint<nrLocalToGlobal>>},
    {"nrGlobalToLocal", bind<jsPoint<nrGlobalToLocal>>},
    {"nrGetPixels", bind<jsGetPixels>},
    {"nrActiveBuffer", bind<jsActiveBuffer>},
    {"nrSetCustomFont", bind<jsSetCustomFont>},
    {"nrGetTextFieldWidth", bind<jsTextMeasure<getTextFieldWidth>>},
    {"nrGetTextFieldHeight", bind<jsTextMeasure<getTextFieldHeight>>},
    {"nrGetTextWidth", bind<jsTextMeasure<getTextWidth>>},
    {"nrGetTextHeight", bind<jsTextMeasure<getTextHeight>>},
};

}  // namespace

void installDisplayListScriptFunctions() {
    // Installs the entries in table order, each callback under its script name.
    for (const Function& function : kFunctions) {
        TavixNativeObject::install(function.name, function.callback);
    }
}

}  // namespace tavix
