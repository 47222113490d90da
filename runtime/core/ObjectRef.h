#pragma once

#include <utility>

namespace tavix {

// A counted pointer to a CoreObject subclass: keeps the native object, not its wrapper.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(T* object) : m_object(object) {
        if (m_object) {
            m_object->retain();
        }
    }
    // Takes over a reference the caller already holds.
    static ObjectRef adopt(T* object) {
        ObjectRef ref;
        ref.m_object = object;
        return ref;
    }
    ~ObjectRef() { reset(); }
    ObjectRef(const ObjectRef& other) : ObjectRef(other.m_object) {}
    ObjectRef(ObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ObjectRef& operator=(const ObjectRef& other) {
        ObjectRef copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    ObjectRef& operator=(ObjectRef&& other) noexcept {
        ObjectRef moved(std::move(other));
        std::swap(m_object, moved.m_object);
        return *this;
    }

    void reset() {
        if (T* object = std::exchange(m_object, nullptr)) {
            object->release();
        }
    }
    // Gives the reference to the caller.
    T* leak() { return std::exchange(m_object, nullptr); }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace tavix
