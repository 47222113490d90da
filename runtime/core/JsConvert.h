#pragma once

#include "runtime/core/JsString.h"
#include "runtime/core/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// Value tests and conversions. An absent argument is a ScriptValue with no value; it reads as null
// for the type test and as 0, false or the empty text for the conversions.

// Set once by ScriptEngine::init. This engine offers native typed-array access and its own array
// test, so both are true.
void initTypedArraySupport();
bool hasNativeTypedArrays();
bool hasIsArray();

bool isJsObject(ScriptValue value);
JSType jsValueType(ScriptValue value);
bool jsValueIsArray(ScriptValue value);
// The most elements native code copies out of (or back into) a plain script array. Its "length" is
// only the script's claim: a sparse array claims up to 2^32 - 1 while holding nothing, and copying
// that one element at a time would hold the main thread for many minutes.
constexpr uint32_t kMaxPlainArrayElements = 1u << 20;
// The "length" of a plain script array; none for anything else and, logged, for a length past
// kMaxPlainArrayElements.
std::optional<uint32_t> plainArrayLength(ScriptValue value);
// NaN and -0 are false.
bool jsValueToBool(ScriptValue value);
// As script converts: null (and a missing value) gives 0, undefined NaN; objects and strings go
// through the engine.
double jsValueToNumber(ScriptValue value);
// Truncated toward zero to 64 bits (saturating, NaN 0), then the low 32 bits: 2^32-1 and -1 both
// give all bits set.
int32_t jsValueToInt32(ScriptValue value);
uint32_t jsValueToUint32(ScriptValue value);
// 32-bit, NaN (and so undefined) as 0: native-object calls, media properties and copied arrays.
// WebGL and 2D arguments keep NaN (ArgConverter<float>).
float jsValueToFloat(ScriptValue value);

JSValueRef makeJsNumber(JSContextRef context, double value);
JSValueRef makeJsBool(JSContextRef context, bool value);
JSValueRef makeJsNull(JSContextRef context);
JSValueRef makeJsUndefined(JSContextRef context);

// The engine's string conversion in UTF-8; on an exception prints "Failed toString", reports it
// unless `exceptionOut` takes it, and gives the empty text.
std::string jsValueToStdString(ScriptValue value, JSValueRef* exceptionOut = nullptr);
// The same conversion kept as the engine's string (none on an exception or an absent value).
JsString jsValueToJsString(ScriptValue value, JSValueRef* exceptionOut = nullptr);
std::string jsStringToStdString(JSStringRef string);
// Room for a string's UTF-8: short text stays in `bytes`, longer text goes to `large`.
struct Utf8Buffer {
    char bytes[1024];
    std::string large;
};
// The UTF-8 of `string`, inside `buffer` (valid while it is); no allocation for short text.
std::string_view jsStringToUtf8(JSStringRef string, Utf8Buffer& buffer);
// Length -1: up to the NUL.
JsString makeJsStringFromUtf8(const char* bytes, long length);
JSValueRef makeJsStringValue(JSContextRef context, const char* bytes, long length = -1);
// The engine's JSON text (no indent); empty on an exception, which the caller gets or is reported.
std::string toJsonString(ScriptValue value, JSValueRef* exceptionOut = nullptr);
JSObjectRef asObject(ScriptValue value);

// An engine array; an exception is reported and gives null.
JSObjectRef makeJsArray(JSContextRef context, size_t count, const JSValueRef values[]);
JSObjectRef makePlainObject(JSContextRef context);

// The engine's typed-array type of a value (kJSTypedArrayTypeNone for anything else, BigInt arrays
// included: nothing in the runtime reads them).
JSTypedArrayType typedArrayType(ScriptValue value);
// Size in bytes of one element of a typed-array type; ArrayBuffer and others count in bytes.
size_t typedArrayElementSize(JSTypedArrayType type);

struct TypedArrayData {
    void* bytes = nullptr;
    size_t byteLength = 0;
    // Always false here: the engine hands out its own bytes.
    bool owned = false;
};
// The bytes of an ArrayBuffer, or of a typed array's buffer advanced by its byte offset. Valid
// only until the next call into the engine that may move or free them.
TypedArrayData getTypedArrayData(ScriptValue value, JSTypedArrayType type);

}  // namespace tavix
