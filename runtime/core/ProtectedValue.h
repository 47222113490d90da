/*
 * Declares a move-only holder of one protected script value. Copies are deleted because each
 * protection must be released once, by a single owner; a default or moved-from holder is empty and
 * tests false.
 */
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace tavix {

// Keeps one script value from the garbage collector while held.
class ProtectedValue {
public:
    ProtectedValue() = default;
    ProtectedValue(JSContextRef context, JSValueRef value);
    ~ProtectedValue();
    ProtectedValue(ProtectedValue&& other) noexcept;
    ProtectedValue& operator=(ProtectedValue&& other) noexcept;
    ProtectedValue(const ProtectedValue&) = delete;
    ProtectedValue& operator=(const ProtectedValue&) = delete;

    void reset();
    JSValueRef get() const { return m_value; }
    explicit operator bool() const { return m_value != nullptr; }

private:
    JSGlobalContextRef m_context = nullptr;
    JSValueRef m_value = nullptr;
};

}  // namespace tavix
