#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <string>

namespace tavix {

// An owned engine string; released when the holder goes.
class JsString {
public:
    JsString() = default;
    // UTF-8 text (up to its NUL) by the runtime's lenient UTF rules.
    explicit JsString(const char* utf8);
    JsString(const char* bytes, size_t length);
    ~JsString();
    JsString(JsString&& other) noexcept;
    JsString& operator=(JsString&& other) noexcept;
    JsString(const JsString&) = delete;
    JsString& operator=(const JsString&) = delete;

    // Takes over a string the caller owns (from a ...Create or ...Copy call).
    static JsString adopt(JSStringRef string);

    JSStringRef get() const { return m_string; }
    explicit operator bool() const { return m_string != nullptr; }
    std::string toUtf8() const;

private:
    JSStringRef m_string = nullptr;
};

}  // namespace tavix
