#include "runtime/core/JsConvert.h"

#include "runtime/core/ExceptionText.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptKeys.h"
#include "runtime/core/Utf.h"
#include "runtime/core/ValueBits.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavix {

namespace {

bool g_hasNativeTypedArrays = true;
bool g_hasIsArray = true;

// Short text converts through a buffer on the stack, inside the engine: Latin-1 engine strings need
// no UTF-16 copy of their own, and script text of ASCII becomes one.
constexpr size_t kStackTextBytes = sizeof(Utf8Buffer::bytes);

// Text of bytes 1 to 127 only: the same characters read as UTF-8, Latin-1 or a C string.
bool isPlainAscii(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0 || byte > 0x7F) {
            return false;
        }
    }
    return true;
}

// How many UTF-16 units the (valid) UTF-8 text stands for.
size_t utf16UnitsOfUtf8(const char* bytes, size_t length) {
    size_t units = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

int64_t truncateSaturated(double number) {
    if (std::isnan(number)) {
        return 0;
    }
    if (number >= 9223372036854775807.0) {
        return INT64_MAX;
    }
    if (number <= -9223372036854775808.0) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(number);
}

}  // namespace

void initTypedArraySupport() {
    // The public API reaches typed arrays and the array test directly, so no copy path is needed.
    g_hasNativeTypedArrays = true;
    g_hasIsArray = true;
}

bool hasNativeTypedArrays() {
    return g_hasNativeTypedArrays;
}

bool hasIsArray() {
    return g_hasIsArray;
}

bool isJsObject(ScriptValue value) {
    if (!value.value || readValueBits(value.value).kind != ValueBitsKind::Other) {
        return false;
    }
    return JSValueIsObject(value.context, value.value);
}

JSType jsValueType(ScriptValue value) {
    if (!value.value) {
        return kJSTypeNull;
    }
    return JSValueGetType(value.context, value.value);
}

bool jsValueIsArray(ScriptValue value) {
    return isJsObject(value) && JSValueIsArray(value.context, value.value);
}

std::optional<uint32_t> plainArrayLength(ScriptValue value) {
    if (!jsValueIsArray(value)) {
        return std::nullopt;
    }
    const uint32_t length = jsValueToUint32(value.get(ScriptKeys::get(ScriptKeys::Length)));
    if (length > kMaxPlainArrayElements) {
        logMessage(LogError, "An array of %u elements is refused (at most %u are taken).", length,
                   kMaxPlainArrayElements);
        return std::nullopt;
    }
    return length;
}

// Every engine call takes the engine's lock, and WebGL calls convert several arguments each: the
// conversions below make one call for the common case.
bool jsValueToBool(ScriptValue value) {
    if (!value.value) {
        return false;
    }
    const ValueBitsRead read = readValueBits(value.value);
    if (read.kind != ValueBitsKind::Other) {
        return read.number != 0 && !std::isnan(read.number);
    }
    return JSValueToBoolean(value.context, value.value);
}

double jsValueToNumber(ScriptValue value) {
    if (!value.value) {
        return 0;
    }
    // Numbers, booleans, null and undefined without an engine call: the arguments of nearly every call.
    const ValueBitsRead read = readValueBits(value.value);
    if (read.kind != ValueBitsKind::Other) {
        return read.number;
    }
    JSValueRef exception = nullptr;
    const double number = JSValueToNumber(value.context, value.value, &exception);
    if (exception) {
        reportException(ScriptValue{value.context, exception});
        return 0;
    }
    return number;
}

int32_t jsValueToInt32(ScriptValue value) {
    return static_cast<int32_t>(jsValueToUint32(value));
}

uint32_t jsValueToUint32(ScriptValue value) {
    return static_cast<uint32_t>(static_cast<uint64_t>(truncateSaturated(jsValueToNumber(value))));
}

float jsValueToFloat(ScriptValue value) {
    double number = jsValueToNumber(value);
    return std::isnan(number) ? 0.0f : static_cast<float>(number);
}

JSValueRef makeJsNumber(JSContextRef context, double value) {
    if (JSValueRef made = numberValueBits(value)) {
        return made;
    }
    return JSValueMakeNumber(context, value);
}

JSValueRef makeJsBool(JSContextRef context, bool value) {
    return JSValueMakeBoolean(context, value);
}

JSValueRef makeJsNull(JSContextRef context) {
    return JSValueMakeNull(context);
}

JSValueRef makeJsUndefined(JSContextRef context) {
    // On 64-bit builds undefined is an immediate value, the same in every context and never
    // collected: made once, it spares a locked engine call on every method without a result.
    static_assert(sizeof(void*) == 8, "undefined is a heap cell on 32-bit builds");
    static const JSValueRef undefined = JSValueMakeUndefined(context);
    return undefined;
}

std::string jsValueToStdString(ScriptValue value, JSValueRef* exceptionOut) {
    return jsValueToJsString(value, exceptionOut).toUtf8();
}

JsString jsValueToJsString(ScriptValue value, JSValueRef* exceptionOut) {
    if (!value.value) {
        return JsString();
    }
    JSValueRef exception = nullptr;
    JsString text = JsString::adopt(JSValueToStringCopy(value.context, value.value, &exception));
    if (exception) {
        std::puts("Failed toString");
        if (exceptionOut) {
            *exceptionOut = exception;
        } else {
            reportException(ScriptValue{value.context, exception});
        }
        return JsString();
    }
    return text;
}

std::string jsStringToStdString(JSStringRef string) {
    Utf8Buffer buffer;
    return std::string(jsStringToUtf8(string, buffer));
}

std::string_view jsStringToUtf8(JSStringRef string, Utf8Buffer& buffer) {
    if (!string) {
        return {};
    }
    size_t length = JSStringGetLength(string);
    if (length == 0) {
        return {};
    }
    if (JSStringGetMaximumUTF8CStringSize(string) <= sizeof buffer.bytes) {
        const size_t written = JSStringGetUTF8CString(string, buffer.bytes, sizeof buffer.bytes);
        // The engine stops at an unpaired surrogate (the text then falls short), where the
        // conversion below writes U+FFFD for it and goes on.
        if (written > 0 && utf16UnitsOfUtf8(buffer.bytes, written - 1) == length) {
            return std::string_view(buffer.bytes, written - 1);
        }
    }
    buffer.large = utf16ToUtf8(reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(string)),
                               static_cast<long>(length));
    return buffer.large;
}

JsString makeJsStringFromUtf8(const char* bytes, long length) {
    if (bytes) {
        const size_t size = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
        if (isPlainAscii(bytes, size)) {
            // The engine keeps ASCII as one byte a character (a script's text too: half the
            // memory, and it lexes faster than UTF-16).
            if (length < 0) {
                return JsString::adopt(JSStringCreateWithUTF8CString(bytes));
            }
            if (size < kStackTextBytes) {
                char text[kStackTextBytes];
                std::memcpy(text, bytes, size);
                text[size] = '\0';
                return JsString::adopt(JSStringCreateWithUTF8CString(text));
            }
            return JsString::adopt(JSStringCreateWithUTF8CString(std::string(bytes, size).c_str()));
        }
    }
    std::u16string units = bytes ? utf8ToUtf16(bytes, length) : std::u16string();
    return JsString::adopt(
        JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size()));
}

JSValueRef makeJsStringValue(JSContextRef context, const char* bytes, long length) {
    JsString string = makeJsStringFromUtf8(bytes, length);
    return JSValueMakeString(context, string.get());
}

std::string toJsonString(ScriptValue value, JSValueRef* exceptionOut) {
    if (!value.value) {
        return std::string();
    }
    JSValueRef exception = nullptr;
    JsString json = JsString::adopt(JSValueCreateJSONString(value.context, value.value, 0, &exception));
    if (exception) {
        if (exceptionOut) {
            *exceptionOut = exception;
        } else {
            reportException(ScriptValue{value.context, exception});
        }
        return std::string();
    }
    return json.toUtf8();
}

JSObjectRef asObject(ScriptValue value) {
    if (!isJsObject(value)) {
        return nullptr;
    }
    // An object's value handle is the object's own handle.
    if (valueBitsEnabled()) {
        return reinterpret_cast<JSObjectRef>(const_cast<OpaqueJSValue*>(value.value));
    }
    return JSValueToObject(value.context, value.value, nullptr);
}

JSObjectRef makeJsArray(JSContextRef context, size_t count, const JSValueRef values[]) {
    JSValueRef exception = nullptr;
    JSObjectRef array = JSObjectMakeArray(context, count, count ? values : nullptr, &exception);
    if (exception) {
        reportException(ScriptValue{context, exception});
        return nullptr;
    }
    return array;
}

JSObjectRef makePlainObject(JSContextRef context) {
    return JSObjectMake(context, nullptr, nullptr);
}

JSTypedArrayType typedArrayType(ScriptValue value) {
    if (!value.value) {
        return kJSTypedArrayTypeNone;
    }
    JSValueRef exception = nullptr;
    JSTypedArrayType type = JSValueGetTypedArrayType(value.context, value.value, &exception);
    if (exception) {
        std::puts("Failed typedArrayType");
        reportException(ScriptValue{value.context, exception});
        return kJSTypedArrayTypeNone;
    }
    if (type > kJSTypedArrayTypeNone) {
        return kJSTypedArrayTypeNone;
    }
    return type;
}

size_t typedArrayElementSize(JSTypedArrayType type) {
    switch (type) {
        case kJSTypedArrayTypeInt16Array:
        case kJSTypedArrayTypeUint16Array:
            return 2;
        case kJSTypedArrayTypeInt32Array:
        case kJSTypedArrayTypeUint32Array:
        case kJSTypedArrayTypeFloat32Array:
            return 4;
        case kJSTypedArrayTypeFloat64Array:
            return 8;
        default:
            return 1;
    }
}

TypedArrayData getTypedArrayData(ScriptValue value, JSTypedArrayType type) {
    TypedArrayData data;
    JSObjectRef object = asObject(value);
    if (!object || type == kJSTypedArrayTypeNone) {
        return data;
    }
    JSContextRef context = value.context;
    JSValueRef exception = nullptr;
    if (type == kJSTypedArrayTypeArrayBuffer) {
        size_t length = JSObjectGetArrayBufferByteLength(context, object, &exception);
        reportExceptionIfAny(context, exception);
        exception = nullptr;
        void* bytes = JSObjectGetArrayBufferBytesPtr(context, object, &exception);
        reportExceptionIfAny(context, exception);
        if (bytes && length) {
            data.bytes = bytes;
            data.byteLength = length;
        }
        return data;
    }
    size_t length = JSObjectGetTypedArrayByteLength(context, object, &exception);
    reportExceptionIfAny(context, exception);
    exception = nullptr;
    size_t offset = JSObjectGetTypedArrayByteOffset(context, object, &exception);
    reportExceptionIfAny(context, exception);
    exception = nullptr;
    // The engine gives the start of the whole buffer; the view begins `offset` bytes in.
    void* bytes = JSObjectGetTypedArrayBytesPtr(context, object, &exception);
    reportExceptionIfAny(context, exception);
    if (bytes && length) {
        data.bytes = static_cast<char*>(bytes) + offset;
        data.byteLength = length;
    }
    return data;
}

}  // namespace tavix
