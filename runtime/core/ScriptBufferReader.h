#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavix {

// Bounds-checked access to bytes a script wrote (typed arrays, staged argument buffers). Every
// element read and write of such bytes goes through here: out-of-range accesses read as 0 and
// write nothing.
class ScriptBufferReader {
public:
    ScriptBufferReader() = default;
    ScriptBufferReader(void* data, size_t byteLength)
        : m_data(static_cast<uint8_t*>(data)), m_length(data ? byteLength : 0) {}

    size_t byteLength() const { return m_length; }
    // Whole elements of T that fit.
    template <class T>
    size_t count() const {
        return m_length / sizeof(T);
    }
    bool contains(size_t offset, size_t size) const {
        return offset <= m_length && size <= m_length - offset;
    }

    // Element `index` of type T; 0 when it lies outside the bytes.
    template <class T>
    T at(size_t index) const {
        T value{};
        if (index < count<T>()) {
            std::memcpy(&value, m_data + index * sizeof(T), sizeof(T));
        }
        return value;
    }
    template <class T>
    bool put(size_t index, T value) const {
        if (index >= count<T>()) {
            return false;
        }
        std::memcpy(m_data + index * sizeof(T), &value, sizeof(T));
        return true;
    }
    // Copies `size` bytes from `offset`; false (nothing copied) when they do not all lie inside.
    bool read(size_t offset, void* out, size_t size) const;
    // The `size` bytes from `offset` in place, for a call that reads them before the script runs
    // again; null when they do not all lie inside.
    const uint8_t* span(size_t offset, size_t size) const {
        return m_data && contains(offset, size) ? m_data + offset : nullptr;
    }

private:
    uint8_t* m_data = nullptr;
    size_t m_length = 0;
};

}  // namespace tavix
