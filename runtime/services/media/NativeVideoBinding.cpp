// The script class `NativeVideo`: its functions and values over the native element.
#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/services/media/MediaBinding.h"
#include "runtime/services/media/NativeVideo.h"

namespace tavix {

namespace {

using mediabinding::call;
using mediabinding::get;
using mediabinding::set;

// addEventListener and removeEventListener: a name and a function; anything else changes nothing.
template <void (NativeVideo::*Change)(const std::string&, ScriptCallbackHolder*)>
JSValueRef changeListener(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    auto* video = privateObject<NativeVideo>(thisObject);
    if (!video || argc < 2) {
        return JSValueMakeUndefined(context);
    }
    const std::string name = jsValueToStdString(scriptArg(context, argc, argv, 0));
    if (ScriptCallbackHolder* listener = toCallbackHolder(context, argv[1])) {
        (video->*Change)(name, listener);
        listener->release();
    }
    return JSValueMakeUndefined(context);
}

JSValueRef readWidth(JSContextRef context, const NativeVideo& video) {
    return makeJsNumber(context, video.width());
}
JSValueRef readHeight(JSContextRef context, const NativeVideo& video) {
    return makeJsNumber(context, video.height());
}
JSValueRef readVolume(JSContextRef context, const NativeVideo& video) {
    return makeJsNumber(context, video.volume());
}
JSValueRef readCurrentTime(JSContextRef context, const NativeVideo& video) {
    return makeJsNumber(context, video.currentTime());
}
JSValueRef readDuration(JSContextRef context, const NativeVideo& video) {
    return makeJsNumber(context, video.duration());
}
JSValueRef readSrc(JSContextRef context, const NativeVideo& video) {
    return makeJsStringValue(context, video.src().c_str(), static_cast<long>(video.src().size()));
}

void writeWidth(NativeVideo& video, ScriptValue value) {
    video.setWidth(jsValueToInt32(value));
}
void writeHeight(NativeVideo& video, ScriptValue value) {
    video.setHeight(jsValueToInt32(value));
}
void writeVolume(NativeVideo& video, ScriptValue value) {
    video.setVolume(jsValueToFloat(value));
}
void writeCurrentTime(NativeVideo& video, ScriptValue value) {
    video.setCurrentTime(jsValueToFloat(value));
}
void writeSrc(NativeVideo& video, ScriptValue value) {
    video.setSrc(jsValueToStdString(value));
}

constexpr JSStaticFunction kFunctions[] = {
    {"load", call<NativeVideo, &NativeVideo::load>, kJSPropertyAttributeNone},
    {"play", call<NativeVideo, &NativeVideo::play>, kJSPropertyAttributeNone},
    {"pause", call<NativeVideo, &NativeVideo::pause>, kJSPropertyAttributeNone},
    {"addEventListener", changeListener<&NativeVideo::addEventListener>, kJSPropertyAttributeNone},
    {"removeEventListener", changeListener<&NativeVideo::removeEventListener>, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

constexpr JSStaticValue kValues[] = {
    {"width", get<NativeVideo, readWidth>, set<NativeVideo, writeWidth>, kJSPropertyAttributeNone},
    {"height", get<NativeVideo, readHeight>, set<NativeVideo, writeHeight>, kJSPropertyAttributeNone},
    {"volume", get<NativeVideo, readVolume>, set<NativeVideo, writeVolume>, kJSPropertyAttributeNone},
    {"currentTime", get<NativeVideo, readCurrentTime>, set<NativeVideo, writeCurrentTime>, kJSPropertyAttributeNone},
    {"duration", get<NativeVideo, readDuration>, nullptr, kJSPropertyAttributeReadOnly},
    {"src", get<NativeVideo, readSrc>, set<NativeVideo, writeSrc>, kJSPropertyAttributeNone},
    {nullptr, nullptr, nullptr, 0},
};

}  // namespace

JSClassRef NativeVideo::scriptClass() {
    static JSClassRef jsClass = makeScriptClass("NativeVideo", kValues, kFunctions);
    return jsClass;
}

void NativeVideo::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "NativeVideo", mediabinding::construct<NativeVideo>);
}

}  // namespace tavix
