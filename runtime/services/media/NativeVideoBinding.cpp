// The script class `NativeVideo`: its functions and values over the native element.
#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/services/media/MediaBinding.h"
#include "runtime/services/media/NativeVideo.h"

namespace tavix {

namespace {

using mediabinding::call;
using mediabinding::getter;
using mediabinding::setter;

// addEventListener and removeEventListener: a name and a function; anything else changes nothing.
template <void (NativeVideo::*Change)(const std::string&, ScriptCallbackHolder*)>
JSValueRef changeListener(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                          const JSValueRef argv[], JSValueRef*) {
    // Fewer than two arguments, or an object without a native element, changes nothing.
    auto* video = privateObject<NativeVideo>(thisObject);
    if (!video || argc < 2) {
        return JSValueMakeUndefined(context);
    }
    // The name is converted even when it is not a string, and eventOf then matches it against the
    // four names.
    const std::string name = jsValueToStdString(scriptArg(context, argc, argv, 0));
    // A second argument that yields no callback holder is ignored. The holder's reference is
    // released once add or remove has returned.
    if (ScriptCallbackHolder* listener = toCallbackHolder(context, argv[1])) {
        (video->*Change)(name, listener);
        listener->release();
    }
    return JSValueMakeUndefined(context);
}

// changeListener is instantiated once per member function, so add and remove share the same
// argument checks.
constexpr JSStaticFunction kVideoFunctions[] = {
    {"load", call<NativeVideo, &NativeVideo::load>, kJSPropertyAttributeNone},
    {"play", call<NativeVideo, &NativeVideo::play>, kJSPropertyAttributeNone},
    {"pause", call<NativeVideo, &NativeVideo::pause>, kJSPropertyAttributeNone},
    {"addEventListener", changeListener<&NativeVideo::addEventListener>, kJSPropertyAttributeNone},
    {"removeEventListener", changeListener<&NativeVideo::removeEventListener>, kJSPropertyAttributeNone},
    {nullptr, nullptr, 0},
};

// width and height convert script values through fromScript's int32 case, and src through its
// string case.
constexpr JSStaticValue kVideoValues[] = {
    {"width", getter<NativeVideo, &NativeVideo::width>, setter<NativeVideo, &NativeVideo::setWidth>,
     kJSPropertyAttributeNone},
    {"height", getter<NativeVideo, &NativeVideo::height>, setter<NativeVideo, &NativeVideo::setHeight>,
     kJSPropertyAttributeNone},
    {"volume", getter<NativeVideo, &NativeVideo::volume>, setter<NativeVideo, &NativeVideo::setVolume>,
     kJSPropertyAttributeNone},
    {"currentTime", getter<NativeVideo, &NativeVideo::currentTime>, setter<NativeVideo, &NativeVideo::setCurrentTime>,
     kJSPropertyAttributeNone},
    {"duration", getter<NativeVideo, &NativeVideo::duration>, nullptr, kJSPropertyAttributeReadOnly},
    {"src", getter<NativeVideo, &NativeVideo::src>, setter<NativeVideo, &NativeVideo::setSrc>, kJSPropertyAttributeNone},
    {nullptr, nullptr, nullptr, 0},
};

}  // namespace

// The class is made on the first call and shared by every later one.
JSClassRef NativeVideo::scriptClass() {
    static JSClassRef jsClass = makeScriptClass("NativeVideo", kVideoValues, kVideoFunctions);
    return jsClass;
}

// A `new NativeVideo()` in script makes a native element, with its view, owned by its wrapper
// through construct.
void NativeVideo::publish(JSContextRef context, JSObjectRef target) {
    registerClass(context, target, scriptClass(), "NativeVideo", mediabinding::construct<NativeVideo>);
}

}  // namespace tavix
