/*
 * Recognizes a script function whose source is an empty plain function, such as "function () {}"
 * or "function f() {}". It caches the answer for the last function object asked about. matches
 * gets the source through the engine's Function.prototype.toString and runs isNoOpSource's small
 * token scanner over it.
 */
#include "runtime/core/NoOpFunction.h"

#include "runtime/core/JsString.h"
#include "runtime/core/ScriptValue.h"

#include <string>

namespace tavix {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The function's own source text, by the engine's Function.prototype.toString (the function's
// `toString` property, which a script may set, is not asked).
std::string functionSource(JSContextRef context, JSObjectRef function) {
    ScriptValue global{context, JSContextGetGlobalObject(context)};
    ScriptValue toString = global.getProperty("Function").getProperty("prototype").getProperty("toString");
    // If the global Function's prototype has no callable toString, the empty source returned here
    // is rejected by isNoOpSource.
    if (!toString.object() || !JSObjectIsFunction(context, toString.object())) {
        return {};
    }
    JSValueRef exception = nullptr;
    ScriptValue text = toString.callFunction(function, 0, nullptr, &exception);
    // A throwing call or a non-string result also gives empty source, which never starts with
    // "function".
    if (exception || text.isEmpty() || !JSValueIsString(context, text.value)) {
        return {};
    }
    return JsString::adopt(JSValueToStringCopy(context, text.value, nullptr)).toUtf8();
}

}  // namespace

bool NoOpFunction::isNoOpSource(std::string_view source) {
    size_t at = 0;
    auto skipSpace = [&] {
        while (at < source.size() && isSpace(source[at])) {
            ++at;
        }
    };
    // Each token may be preceded by white space, so "function f ( ) { }" passes.
    auto take = [&](std::string_view part) {
        skipSpace();
        if (source.substr(at, part.size()) != part) {
            return false;
        }
        at += part.size();
        return true;
    };
    if (!take("function")) {
        return false;
    }
    // A name needs white space before it; a star (generator) or anything else is no plain function.
    const size_t beforeName = at;
    skipSpace();
    // In "functionf(){}" no space follows the keyword, so the name is not taken, and the "(" test
    // fails on 'f'. A parameter, as in "function(a){}", also fails.
    if (at > beforeName) {
        while (at < source.size() && isNameCharacter(source[at])) {
            ++at;
        }
    }
    if (!take("(") || !take(")") || !take("{") || !take("}")) {
        return false;
    }
    skipSpace();
    // Any trailing text, even a comment, means the function is not counted as empty.
    return at == source.size();
}

bool NoOpFunction::matches(JSContextRef context, JSObjectRef function) {
    if (!function) {
        return false;
    }
    // Only the last function object asked about is remembered; a different object makes the source
    // be fetched and scanned again.
    if (m_checked.get() != function) {
        m_noOp = isNoOpSource(functionSource(context, function));
        m_checked = ProtectedValue(context, function);
    }
    return m_noOp;
}

void NoOpFunction::reset() {
    // After a reset, the next matches call recomputes its answer.
    m_checked.reset();
    m_noOp = false;
}

}  // namespace tavix
