#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/core/ScriptValue.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// One call of a `tavix_native` function: its arguments read by position (a position past the
// ones passed reads as absent: "undefined", 0, false or none) and its results.
class TavixNativeCall {
public:
    TavixNativeCall(JSContextRef context, size_t argc, const JSValueRef argv[])
        : m_context(context), m_argc(argc), m_argv(argv) {}

    JSContextRef context() const { return m_context; }
    size_t count() const { return m_argc; }
    ScriptValue arg(size_t index) const;
    // The raw value; null when absent.
    JSValueRef raw(size_t index) const { return index < m_argc ? m_argv[index] : nullptr; }

    std::string text(size_t index) const;
    // The text, or none when it has more than maxUnits UTF-16 units: a game's huge string is refused by
    // its length before it is copied to UTF-8 (up to three bytes a unit).
    std::optional<std::string> textOfAtMost(size_t index, size_t maxUnits) const;
    // The text as UTF-16, NUL characters included.
    std::u16string text16(size_t index) const;
    int32_t int32(size_t index) const;
    uint32_t uint32(size_t index) const;
    // 32-bit, NaN as 0.
    float number(size_t index) const;
    bool boolean(size_t index) const;
    // None unless the argument is a function.
    ObjectRef<ScriptCallbackHolder> callback(size_t index) const;
    // The native object of an object argument (its wrapped object or a holder); none otherwise.
    ObjectRef<CoreObject> object(size_t index) const;

    JSValueRef undefinedResult() const;
    JSValueRef nullResult() const;
    JSValueRef numberResult(double value) const;
    JSValueRef boolResult(bool value) const;
    JSValueRef textResult(const std::string& text) const;
    JSValueRef textResult(std::u16string_view text) const;

private:
    JSContextRef m_context;
    size_t m_argc;
    const JSValueRef* m_argv;
};

using TavixNativeFunction = JSValueRef (*)(const TavixNativeCall& call);

// The engine's callback for a TavixNativeFunction; `this` is ignored and nothing is thrown.
template <TavixNativeFunction Function>
JSValueRef tavixNativeCallback(JSContextRef context, JSObjectRef, JSObjectRef, size_t argc,
                               const JSValueRef argv[], JSValueRef*) {
    return Function(TavixNativeCall(context, argc, argv));
}

}  // namespace tavix
