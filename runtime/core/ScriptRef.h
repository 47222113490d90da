#pragma once

#include <utility>

namespace tavix {

// A strong script reference to a CoreObject subclass: keeps the native object and protects its
// wrapper from the garbage collector while held.
template <class T>
class ScriptRef {
public:
    ScriptRef() = default;
    explicit ScriptRef(T* object) : m_object(object) {
        if (m_object) {
            m_object->retainScriptRef();
        }
    }
    ~ScriptRef() { reset(); }
    ScriptRef(const ScriptRef& other) : ScriptRef(other.m_object) {}
    ScriptRef(ScriptRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ScriptRef& operator=(const ScriptRef& other) { return *this = other.m_object; }
    ScriptRef& operator=(ScriptRef&& other) noexcept {
        ScriptRef moved(std::move(other));
        std::swap(m_object, moved.m_object);
        return *this;
    }
    // Retains the new object before releasing the old one; the same object changes nothing.
    ScriptRef& operator=(T* object) {
        if (object != m_object) {
            if (object) {
                object->retainScriptRef();
            }
            T* old = std::exchange(m_object, object);
            if (old) {
                old->releaseScriptRef();
            }
        }
        return *this;
    }

    void reset() {
        if (T* object = std::exchange(m_object, nullptr)) {
            object->releaseScriptRef();
        }
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace tavix
