/*
 * Reads the arguments of one `tavix_native` call and makes its results, converting between engine
 * values and native strings, numbers and wrapped objects through the shared conversion helpers.
 * Each reader takes a position; `raw` and `text` handle a position past `m_argc` themselves, while
 * the typed readers pass a null value on to their converter. All results are made in the call's
 * context.
 */
#include "runtime/core/TavixNativeCall.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/JsString.h"
#include "runtime/core/WrapperRegistry.h"

namespace tavix {

// Wraps the raw value, which is null for an absent position, with this call's context.
ScriptValue TavixNativeCall::arg(size_t index) const {
    return ScriptValue{m_context, raw(index)};
}

// An absent argument is answered without any conversion, with the same text an explicit undefined
// would convert to.
std::string TavixNativeCall::text(size_t index) const {
    if (index >= m_argc) {
        return "undefined";
    }
    return jsValueToStdString(arg(index));
}

// An absent argument falls back to `text`, so it gives "undefined" rather than none. The length is
// checked in UTF-16 units before any UTF-8 copy: with maxUnits 4, "hello" (5 units) gives none and
// "hell" gives "hell".
std::optional<std::string> TavixNativeCall::textOfAtMost(size_t index, size_t maxUnits) const {
    if (index >= m_argc) {
        return text(index);
    }
    const JsString string = jsValueToJsString(arg(index));
    if (string && JSStringGetLength(string.get()) > maxUnits) {
        return std::nullopt;
    }
    return string.toUtf8();
}

std::u16string TavixNativeCall::text16(size_t index) const {
    if (index >= m_argc) {
        return u"undefined";
    }
    // No exception slot is passed, so a conversion that throws yields a null string and an empty
    // result.
    JsString string = JsString::adopt(JSValueToStringCopy(m_context, m_argv[index], nullptr));
    if (!string) {
        return std::u16string();
    }
    // The copy is sized by the string's length, not by a terminator, which keeps embedded NUL
    // characters.
    const JSChar* units = JSStringGetCharactersPtr(string.get());
    return std::u16string(reinterpret_cast<const char16_t*>(units), JSStringGetLength(string.get()));
}

int32_t TavixNativeCall::int32(size_t index) const {
    return jsValueToInt32(arg(index));
}

uint32_t TavixNativeCall::uint32(size_t index) const {
    return jsValueToUint32(arg(index));
}

float TavixNativeCall::number(size_t index) const {
    return jsValueToFloat(arg(index));
}

bool TavixNativeCall::boolean(size_t index) const {
    return jsValueToBool(arg(index));
}

ObjectRef<ScriptCallbackHolder> TavixNativeCall::callback(size_t index) const {
    return ObjectRef<ScriptCallbackHolder>::adopt(toCallbackHolder(m_context, raw(index)));
}

ObjectRef<CoreObject> TavixNativeCall::object(size_t index) const {
    return ObjectRef<CoreObject>::adopt(toCoreObject(m_context, raw(index)));
}

JSValueRef TavixNativeCall::undefinedResult() const {
    return makeJsUndefined(m_context);
}

JSValueRef TavixNativeCall::nullResult() const {
    return makeJsNull(m_context);
}

JSValueRef TavixNativeCall::numberResult(double value) const {
    return makeJsNumber(m_context, value);
}

JSValueRef TavixNativeCall::boolResult(bool value) const {
    return makeJsBool(m_context, value);
}

// The explicit size lets text holding NUL bytes pass whole.
JSValueRef TavixNativeCall::textResult(const std::string& text) const {
    return makeJsStringValue(m_context, text.data(), static_cast<long>(text.size()));
}

JSValueRef TavixNativeCall::textResult(std::u16string_view text) const {
    // The engine string is released when `string` goes out of scope, after the value has been made
    // from it.
    JsString string = JsString::adopt(
        JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.data()), text.size()));
    return JSValueMakeString(m_context, string.get());
}

}  // namespace tavix
