/*
 * Exposes ScreenMetrics to script. A table pairs each tavix_native name with a callback, and
 * installScreenScriptFunctions registers the entries in table order. The templates take the
 * ScreenMetrics function as a non-type parameter, so each instantiation is its own stateless
 * function that tavixNativeCallback can wrap.
 */
#include "runtime/host/ScreenScriptFunctions.h"

#include "runtime/core/TavixNativeCall.h"
#include "runtime/core/TavixNativeObject.h"
#include "runtime/render/gl/ScreenMetrics.h"

namespace tavix {

namespace {

// Reads an int from ScreenMetrics and returns it to script as a number; the call's arguments are
// ignored.
template <int (*Read)()>
JSValueRef intGetter(const TavixNativeCall& call) {
    return call.numberResult(Read());
}

// Does the same for float values, such as the canvas style box and the device pixel ratio.
template <float (*Read)()>
JSValueRef floatGetter(const TavixNativeCall& call) {
    return call.numberResult(Read());
}

// Writes the first argument, read as a 32-bit integer, and returns undefined. Style positions and
// sizes are set as integers but read back as floats through the getters.
template <void (*Write)(int)>
JSValueRef intSetter(const TavixNativeCall& call) {
    Write(call.int32(0));
    return call.undefinedResult();
}

JSValueRef setCanvasStyleTransform(const TavixNativeCall& call) {
    // Passes arguments 0 to 5 in order as the six transform values.
    ScreenMetrics::setCanvasStyleTransform(call.number(0), call.number(1), call.number(2), call.number(3),
                                           call.number(4), call.number(5));
    return call.undefinedResult();
}

JSValueRef nrSetCanvasScaleFactor(const TavixNativeCall& call) {
    // Argument 0 is the canvas scale factor, argument 1 the x scale and argument 2 the y scale.
    ScreenMetrics::setNrCanvasScaleFactor(call.number(0));
    ScreenMetrics::setNrScaleX(call.number(1));
    ScreenMetrics::setNrScaleY(call.number(2));
    return call.undefinedResult();
}

struct ScreenFunction {
    const char* name;
    JSObjectCallAsFunctionCallback callback;
};

// Turns a native function into the engine callback that the table stores.
template <TavixNativeFunction Function>
constexpr JSObjectCallAsFunctionCallback bind = tavixNativeCallback<Function>;

constexpr ScreenFunction kFunctions[] = {
    {"getWindowInnerWidth", bind<intGetter<ScreenMetrics::getWindowInnerWidth>>},
    {"getWindowInnerHeight", bind<intGetter<ScreenMetrics::getWindowInnerHeight>>},
    {"setCanvasStyleLeft", bind<intSetter<ScreenMetrics::setCanvasStyleLeft>>},
    {"setCanvasStyleTop", bind<intSetter<ScreenMetrics::setCanvasStyleTop>>},
    {"setCanvasStyleWidth", bind<intSetter<ScreenMetrics::setCanvasStyleWidth>>},
    {"setCanvasStyleHeight", bind<intSetter<ScreenMetrics::setCanvasStyleHeight>>},
    {"getCanvasStyleTop", bind<floatGetter<ScreenMetrics::getCanvasStyleTop>>},
    {"getCanvasStyleLeft", bind<floatGetter<ScreenMetrics::getCanvasStyleLeft>>},
    {"getCanvasStyleWidth", bind<floatGetter<ScreenMetrics::getCanvasStyleWidth>>},
    {"getCanvasStyleHeight", bind<floatGetter<ScreenMetrics::getCanvasStyleHeight>>},
    {"setCanvasStyleTransform", bind<setCanvasStyleTransform>},
    {"getDevicePixelRatio", bind<floatGetter<ScreenMetrics::getDevicePixelRatio>>},
    {"nrSetCanvasScaleFactor", bind<nrSetCanvasScaleFactor>},
};

}  // namespace

void installScreenScriptFunctions() {
    for (const ScreenFunction& function : kFunctions) {
        TavixNativeObject::install(function.name, function.callback);
    }
}

}  // namespace tavix
