#include "runtime/core/Charset.h"
#include "runtime/core/CoreObject.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/TavixNativeBindings.h"
#include "runtime/core/TavixNativeRuntime.h"
#include "runtime/core/TavixNativeSystem.h"
#include "runtime/core/TavixNativeText.h"
#include "runtime/core/TypedArrayArgs.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace tavix::TavixNativeBindings {

JSValueRef getUserAgent(const TavixNativeCall& call) {
    return call.textResult(TavixNative::getUserAgent());
}

JSValueRef getPlatform(const TavixNativeCall& call) {
    return call.textResult(TavixNative::getPlatform());
}

JSValueRef getSystemInfo(const TavixNativeCall& call) {
    return call.textResult(TavixNative::getSystemInfo());
}

JSValueRef getVersion(const TavixNativeCall& call) {
    return call.textResult(TavixNative::getVersion());
}

JSValueRef loglevel(const TavixNativeCall& call) {
    call.text(0);
    return call.undefinedResult();
}

JSValueRef alert(const TavixNativeCall& call) {
    TavixNative::alert(call.text(0));
    return call.undefinedResult();
}

JSValueRef enableConsole(const TavixNativeCall& call) {
    if (ScriptEngine* engine = ScriptEngine::fromContext(call.context())) {
        engine->setConsoleEnabled(call.boolean(0));
    }
    return call.undefinedResult();
}

JSValueRef setKeepScreenOn(const TavixNativeCall& call) {
    TavixNative::setKeepScreenOn(call.boolean(0));
    return call.undefinedResult();
}

JSValueRef getBatteryInfo(const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(0);
    call.boolean(1);
    // Synchronous on purpose: the scripts' synchronous variant reads the result during this call.
    std::string json = TavixNative::getBatteryInfo();
    Variant argument = Variant::fromStdString(json);
    CoreObject::callMethodByKey(callback.get(), VariantUndefined, ScriptKeys::OnSuccess, 1, &argument);
    return call.undefinedResult();
}

JSValueRef setClipboardData(const TavixNativeCall& call) {
    return call.boolResult(TavixNative::setClipboardData(call.text(0)));
}

JSValueRef getClipboardData(const TavixNativeCall& call) {
    return call.textResult(TavixNative::getClipboardData());
}

JSValueRef onNetworkStatusChange(const TavixNativeCall& call) {
    TavixNative::onNetworkStatusChange();
    return call.undefinedResult();
}

JSValueRef getNetworkType(const TavixNativeCall& call) {
    return call.textResult(TavixNative::getNetworkType());
}

JSValueRef setScreenBrightness(const TavixNativeCall& call) {
    TavixNative::setScreenBrightness(call.number(0));
    return call.undefinedResult();
}

JSValueRef getScreenBrightness(const TavixNativeCall& call) {
    return call.numberResult(TavixNative::getScreenBrightness());
}

JSValueRef vibrate(const TavixNativeCall& call) {
    TavixNative::vibrate(call.int32(0));
    return call.undefinedResult();
}

JSValueRef btoa_atob(const TavixNativeCall& call) {
    return call.textResult(std::u16string_view(TavixNative::btoa_atob(call.text16(0), call.boolean(1))));
}

// (bytes, charset, fatal[, pending]): the bytes' text in the charset, null when the charset is
// unknown or a fatal decode meets bytes that do not decode. With `pending` (an Int32Array) the
// bytes are a chunk of a stream: a character cut off at their end is left out and pending[0] says
// how many bytes it has.
JSValueRef decodeCharset(const TavixNativeCall& call) {
    // Converting the name may run script that resizes the buffers: they are taken after it.
    const std::string charset = call.text(1);
    const bool fatal = call.boolean(2);
    TypedArrayArg bytes(call.arg(0));
    const TypedArrayOutArg pendingOut(call.arg(3));
    const bool streaming = pendingOut.elementCode() == ElementInt32 && pendingOut.byteLength() >= sizeof(int32_t);
    const char* data = bytes.hasData() ? static_cast<const char*>(bytes.data()) : nullptr;
    static const char kNothing = 0;
    size_t pending = 0;
    std::optional<std::u16string> text = decodeToUtf16(data ? data : &kNothing, data ? bytes.byteLength() : 0,
                                                       charset.c_str(), fatal, streaming ? &pending : nullptr);
    if (streaming) {
        // The converter never holds more than one character's few bytes.
        const int32_t held = static_cast<int32_t>(pending);
        std::memcpy(pendingOut.data(), &held, sizeof(held));
    }
    return text ? call.textResult(std::u16string_view(*text)) : call.nullResult();
}

JSValueRef getOption(const TavixNativeCall& call) {
    std::optional<std::string> value = TavixNative::getOption(call.text(0));
    return value ? call.textResult(*value) : call.nullResult();
}

JSValueRef log(const TavixNativeCall& call) {
    TavixNative::log(call.int32(0), call.text(1));
    return call.undefinedResult();
}

JSValueRef sendInfoToPlugin(const TavixNativeCall& call) {
    // UTF-8 has at least a byte per UTF-16 unit, so a longer string is over the message limit anyway.
    std::optional<std::string> json = call.textOfAtMost(0, ExternalInterface::kMaxMessageBytes);
    if (!json) {
        logMessage(LogError,
                   "ExternalInterface: a message of more than %zu bytes is refused (the limit is %zu).",
                   ExternalInterface::kMaxMessageBytes, ExternalInterface::kMaxMessageBytes);
        return call.undefinedResult();
    }
    TavixNative::sendInfoToPlugin(*json);
    return call.undefinedResult();
}

JSValueRef capability(const TavixNativeCall& call) {
    return call.boolResult(TavixNative::capability(call.text(0)));
}

JSValueRef sendFpsLog(const TavixNativeCall& call) {
    TavixNative::sendFpsLog(call.text(0), call.int32(1));
    return call.undefinedResult();
}

JSValueRef reload(const TavixNativeCall& call) {
    TavixNative::reload(call.text(0));
    return call.undefinedResult();
}

JSValueRef performanceNow(const TavixNativeCall& call) {
    return call.numberResult(TavixNative::performanceNow());
}

JSValueRef randomHex(const TavixNativeCall& call) {
    // As many bytes as crypto.getRandomValues takes at once; anything else gives "".
    constexpr float kMaxBytes = 65536;
    const float asked = call.number(0);
    if (!(asked >= 1 && asked <= kMaxBytes)) {
        return call.textResult("");
    }
    std::string bytes(static_cast<size_t>(asked), '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return call.textResult("");
        }
        filled += static_cast<size_t>(got);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return call.textResult(hex);
}

}  // namespace tavix::TavixNativeBindings
