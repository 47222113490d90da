/*
 * Pairs each held value with one JSValueProtect call against the global context, and undoes it
 * once in reset, whether reset is reached directly, through the destructor or through move
 * assignment.
 */
#include "runtime/core/ProtectedValue.h"

#include <utility>

namespace tavix {

ProtectedValue::ProtectedValue(JSContextRef context, JSValueRef value) {
    if (context && value) {
        m_context = JSContextGetGlobalContext(context);
        m_value = value;
        JSValueProtect(m_context, m_value);
    }
}

ProtectedValue::~ProtectedValue() {
    reset();
}

ProtectedValue::ProtectedValue(ProtectedValue&& other) noexcept
    : m_context(std::exchange(other.m_context, nullptr)), m_value(std::exchange(other.m_value, nullptr)) {}

ProtectedValue& ProtectedValue::operator=(ProtectedValue&& other) noexcept {
    if (this != &other) {
        // The old value is unprotected before the other's is taken, and the other is left empty so
        // that its destructor does not unprotect again.
        reset();
        m_context = std::exchange(other.m_context, nullptr);
        m_value = std::exchange(other.m_value, nullptr);
    }
    return *this;
}

void ProtectedValue::reset() {
    // A holder built from a null context or value, or one that was moved from, has nothing to
    // unprotect.
    if (m_value) {
        JSValueUnprotect(m_context, m_value);
    }
    m_context = nullptr;
    m_value = nullptr;
}

}  // namespace tavix
