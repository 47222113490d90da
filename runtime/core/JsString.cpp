/*
 * Holds one engine string reference and releases it when destroyed or overwritten. The text
 * constructors convert UTF-8 through makeJsStringFromUtf8, and a move takes the reference and
 * leaves the source empty.
 */
#include "runtime/core/JsString.h"

#include "runtime/core/JsConvert.h"

#include <utility>

namespace tavix {

JsString::JsString(const char* utf8) : JsString(makeJsStringFromUtf8(utf8, -1)) {}

JsString::JsString(const char* bytes, size_t length)
    : JsString(makeJsStringFromUtf8(bytes, static_cast<long>(length))) {}

JsString::~JsString() {
    if (m_string) {
        JSStringRelease(m_string);
    }
}

JsString::JsString(JsString&& other) noexcept : m_string(std::exchange(other.m_string, nullptr)) {}

JsString& JsString::operator=(JsString&& other) noexcept {
    // Without this check, a self-move would release the string it keeps.
    if (this != &other) {
        if (m_string) {
            JSStringRelease(m_string);
        }
        m_string = std::exchange(other.m_string, nullptr);
    }
    return *this;
}

// Takes the reference without retaining it, so the caller must not release it again.
JsString JsString::adopt(JSStringRef string) {
    JsString result;
    result.m_string = string;
    return result;
}

std::string JsString::toUtf8() const {
    return jsStringToStdString(m_string);
}

}  // namespace tavix
