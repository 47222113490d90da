// The script class `NativeAudio`: its functions and values over the native element.
#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/services/media/NativeAudio.h"

namespace tavix {

namespace {

// Functions without arguments share one callback shape.
template <void (NativeAudio::*Operation)()>
JSValueRef callOperation(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[],
                         JSValueRef*) {
    if (auto* audio = privateObject<NativeAudio>(thisObject)) {
        (audio->*Operation)();
    }
    return JSValueMakeUndefined(context);
}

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
        audio->changeTimeListeners(jsValueToBool(scriptArg(context, argc, argv, 0)));
    }
    return JSValueMakeUndefined(context);
}

template <JSValueRef (*Read)(JSContextRef, const NativeAudio&)>
JSValueRef getValue(JSContextRef context, JSObjectRef object, JSStringRef, JSValueRef*) {
    const auto* audio = privateObject<NativeAudio>(object);
    return audio ? Read(context, *audio) : JSValueMakeUndefined(context);
}

template <void (*Write)(NativeAudio&, ScriptValue)>
bool setValue(JSContextRef context, JSObjectRef object, JSStringRef, JSValueRef value, JSValueRef*) {
    auto* audio = privateObject<NativeAudio>(object);
    if (!audio) {
        return false;
    }
    Write(*audio, ScriptValue{context, value});
    return true;
}

JSValueRef readDuration(JSContextRef context, const NativeAudio& audio) {
    return makeJsNumber(context, audio.duration());
}
JSValueRef readCurrentTime(JSContextRef context, const NativeAudio& audio) {
    return makeJsNumber(context, audio.currentTime());
}
JSValueRef readVolume(JSContextRef context, const NativeAudio& audio) {
    return makeJsNumber(context, audio.volume());
}
JSValueRef readAutoplay(JSContextRef context, const NativeAudio& audio) {
    return makeJsBool(context, audio.autoplay());
}
JSValueRef readLoop(JSContextRef context, const NativeAudio& audio) {
    return makeJsBool(context, audio.loop());
}
JSValueRef readPaused(JSContextRef context, const NativeAudio& audio) {
    return makeJsBool(context, !audio.playing());
}
JSValueRef readBuffered(JSContextRef context, const NativeAudio&) {
    return makeJsNumber(context, 0);
}

void writeCurrentTime(NativeAudio& audio, ScriptValue value) {
    audio.setCurrentTime(jsValueToFloat(value));
}
void writeVolume(NativeAudio& audio, ScriptValue value) {
    audio.setVolume(jsValueToFloat(value));
}
void writeAutoplay(NativeAudio& audio, ScriptValue value) {
    audio.setAutoplay(jsValueToBool(value));
}
void writeLoop(NativeAudio& audio, ScriptValue value) {
    audio.setLoop(jsValueToBool(value));
}

constexpr JSStaticFunction kFunctions[] = {
    {"load", jsLoad, kJSPropertyAttributeNone},
    {"play", callOperation<&NativeAudio::play>, kJSPropertyAttributeNone},
    {"pause", callOperation<&NativeAudio::pause>, kJSPropertyAttributeNone},
    {"stop", callOperation<&NativeAudio::stop>, kJSPropertyAttributeNone},
    {"destroy", callOperation<&NativeAudio::destroy>, kJSPropertyAttributeNone},
    {"onLoadError", callOperation<&NativeAudio::onLoadError>, kJSPropertyAttributeNone},
    {"setCallbackObject", jsSetCallbackObject, kJSPropertyAttributeNone},
    {"onSetTimeCallback", jsOnSetTimeCallback, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

constexpr JSStaticValue kValues[] = {
    {"duration", getValue<readDuration>, nullptr, kJSPropertyAttributeReadOnly},
    {"currentTime", getValue<readCurrentTime>, setValue<writeCurrentTime>, kJSPropertyAttributeNone},
    {"volume", getValue<readVolume>, setValue<writeVolume>, kJSPropertyAttributeNone},
    {"autoplay", getValue<readAutoplay>, setValue<writeAutoplay>, kJSPropertyAttributeNone},
    {"loop", getValue<readLoop>, setValue<writeLoop>, kJSPropertyAttributeNone},
    {"paused", getValue<readPaused>, nullptr, kJSPropertyAttributeReadOnly},
    {"buffered", getValue<readBuffered>, nullptr, kJSPropertyAttributeReadOnly},
    {nullptr, nullptr, nullptr, 0},
};

JSObjectRef constructNativeAudio(JSContextRef context, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    auto* audio = new NativeAudio();
    JSObjectRef wrapper = JSObjectMake(context, NativeAudio::scriptClass(), audio);
    bindWrapper(context, audio, wrapper);
    audio->release();
    return wrapper;
}

}  // namespace

JSClassRef NativeAudio::scriptClass() {
    static JSClassRef jsClass = makeScriptClass("NativeAudio", kValues, kFunctions);
    return jsClass;
}

void NativeAudio::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "NativeAudio", constructNativeAudio);
}

}  // namespace tavix
