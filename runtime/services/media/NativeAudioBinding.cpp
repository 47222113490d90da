// The script class `NativeAudio`: its functions and values over the native element.
#include "runtime/services/media/MediaBinding.h"
#include "runtime/services/media/NativeAudio.h"

namespace tavix {

namespace {

using mediabinding::call;
using mediabinding::get;
using mediabinding::getter;
using mediabinding::setter;

// On an object without a native element, each function here does nothing and returns undefined.
JSValueRef jsLoad(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                  JSValueRef*) {
    if (auto* audio = privateObject<NativeAudio>(thisObject)) {
        audio->load(jsValueToStdString(scriptArg(context, argc, argv, 0)));
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsSetCallbackObject(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                               const JSValueRef argv[], JSValueRef*) {
    if (auto* audio = privateObject<NativeAudio>(thisObject)) {
        // No argument gives null, which clears the callback object. The reference from
        // toCoreObject is released once the element has stored the object.
        CoreObject* object = argc > 0 ? toCoreObject(context, argv[0]) : nullptr;
        audio->setCallbackObject(object);
        if (object) {
            object->release();
        }
    }
    return JSValueMakeUndefined(context);
}

JSValueRef jsOnSetTimeCallback(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                               const JSValueRef argv[], JSValueRef*) {
    if (auto* audio = privateObject<NativeAudio>(thisObject)) {
        // true adds one time-update listener and false removes one. audioEvent forwards time
        // updates only while the count is above zero.
        audio->changeTimeListeners(jsValueToBool(scriptArg(context, argc, argv, 0)));
    }
    return JSValueMakeUndefined(context);
}

// The element reports its state as playing; scripts ask whether it is paused.
JSValueRef readPaused(JSContextRef context, const NativeAudio& audio) {
    return makeJsBool(context, !audio.playing());
}
// Always 0, whatever the element holds.
JSValueRef readBuffered(JSContextRef context, const NativeAudio&) {
    return makeJsNumber(context, 0);
}

// JavaScriptCore reads static tables up to a null entry. call<T, member> wraps each function that
// takes no arguments, and the functions that take arguments have their own callbacks above.
constexpr JSStaticFunction kFunctions[] = {
    {"load", jsLoad, kJSPropertyAttributeNone},
    {"play", call<NativeAudio, &NativeAudio::play>, kJSPropertyAttributeNone},
    {"pause", call<NativeAudio, &NativeAudio::pause>, kJSPropertyAttributeNone},
    {"stop", call<NativeAudio, &NativeAudio::stop>, kJSPropertyAttributeNone},
    {"destroy", call<NativeAudio, &NativeAudio::destroy>, kJSPropertyAttributeNone},
    {"onLoadError", call<NativeAudio, &NativeAudio::onLoadError>, kJSPropertyAttributeNone},
    {"setCallbackObject", jsSetCallbackObject, kJSPropertyAttributeNone},
    {"onSetTimeCallback", jsOnSetTimeCallback, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

// Read-only values have a null setter. getter and setter build each callback from the native
// member, converting by its type: float values become numbers, and the script's values become
// floats or bools.
constexpr JSStaticValue kValues[] = {
    {"duration", getter<NativeAudio, &NativeAudio::duration>, nullptr, kJSPropertyAttributeReadOnly},
    {"currentTime", getter<NativeAudio, &NativeAudio::currentTime>, setter<NativeAudio, &NativeAudio::setCurrentTime>,
     kJSPropertyAttributeNone},
    {"volume", getter<NativeAudio, &NativeAudio::volume>, setter<NativeAudio, &NativeAudio::setVolume>,
     kJSPropertyAttributeNone},
    {"playbackRate", getter<NativeAudio, &NativeAudio::playbackRate>,
     setter<NativeAudio, &NativeAudio::setPlaybackRate>, kJSPropertyAttributeNone},
    {"autoplay", getter<NativeAudio, &NativeAudio::autoplay>, setter<NativeAudio, &NativeAudio::setAutoplay>,
     kJSPropertyAttributeNone},
    {"loop", getter<NativeAudio, &NativeAudio::loop>, setter<NativeAudio, &NativeAudio::setLoop>,
     kJSPropertyAttributeNone},
    {"paused", get<NativeAudio, readPaused>, nullptr, kJSPropertyAttributeReadOnly},
    {"buffered", get<NativeAudio, readBuffered>, nullptr, kJSPropertyAttributeReadOnly},
    {nullptr, nullptr, nullptr, 0},
};

}  // namespace

// The class is made on the first call and shared by every later one.
JSClassRef NativeAudio::scriptClass() {
    static JSClassRef jsClass = makeScriptClass("NativeAudio", kValues, kFunctions);
    return jsClass;
}

// A `new NativeAudio()` in script makes a native element, owned by its wrapper through construct.
void NativeAudio::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "NativeAudio", mediabinding::construct<NativeAudio>);
}

}  // namespace tavix
