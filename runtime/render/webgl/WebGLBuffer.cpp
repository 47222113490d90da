/*
 * Mirrors a GL buffer's size and usage and, for element-array buffers, a byte copy of its data, so
 * draws can check index ranges. dataChanged and subDataChanged keep the copy current and drop the
 * cached per-type maxima. indicesBelow recomputes a whole-data maximum lazily and scans the
 * requested range only when that maximum is too large.
 */
#include "runtime/render/webgl/WebGLBuffer.h"

#include <cstring>

#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

// Maps an index type to its slot in m_wholeMax; any other type gets -1, which indicesBelow
// rejects.
int typeSlot(GLenum type) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return 0;
        case GL_UNSIGNED_SHORT:
            return 1;
        case GL_UNSIGNED_INT:
            return 2;
        default:
            return -1;
    }
}

template <class T>
uint32_t largest(const uint8_t* bytes, uint64_t count) {
    uint32_t most = 0;
    for (uint64_t i = 0; i < count; ++i) {
        T value;
        std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
        most = value > most ? value : most;
    }
    return most;
}

uint32_t largestOf(int slot, const uint8_t* bytes, uint64_t count) {
    switch (slot) {
        case 0:
            return largest<uint8_t>(bytes, count);
        case 1:
            return largest<uint16_t>(bytes, count);
        default:
            return largest<uint32_t>(bytes, count);
    }
}

}  // namespace

// The create functions return the object with its creation reference, for the caller to adopt.
WebGLBuffer* WebGLBuffer::create() {
    return new WebGLBuffer(GLState::genBuffer());
}

WebGLBuffer::~WebGLBuffer() {
    if (name() != 0) {
        GLState::deleteBuffer(name());
    }
}

void WebGLBuffer::dataChanged(uint64_t size, const void* data, GLenum usage) {
    m_byteLength = size;
    m_usage = usage;
    for (auto& most : m_wholeMax) {
        most.reset();
    }
    // Only index data is copied, and only once the target is set: a buffer given data before its
    // first bind keeps no copy.
    if (m_target != GL_ELEMENT_ARRAY_BUFFER) {
        return;
    }
    m_indices.assign(size, 0);
    if (data && size > 0) {
        std::memcpy(m_indices.data(), data, size);
    }
}

void WebGLBuffer::subDataChanged(uint64_t offset, const void* data, uint64_t size) {
    for (auto& most : m_wholeMax) {
        most.reset();
    }
    if (m_target == GL_ELEMENT_ARRAY_BUFFER && data && size > 0 && offset + size <= m_indices.size()) {
        std::memcpy(m_indices.data() + offset, data, size);
    }
}

bool WebGLBuffer::indicesBelow(GLenum type, uint64_t offset, uint64_t count, uint64_t limit) const {
    const int slot = typeSlot(type);
    const uint64_t size = slot == 0 ? 1 : slot == 1 ? 2 : 4;
    // Dividing instead of multiplying keeps a huge count from overflowing: with 10 bytes after
    // offset and 2-byte indices, count may be at most 5.
    if (slot < 0 || m_target != GL_ELEMENT_ARRAY_BUFFER || offset > m_indices.size() ||
        count > (m_indices.size() - offset) / size) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    // The whole data's largest index bounds every range; most draws need no closer look.
    std::optional<uint32_t>& whole = m_wholeMax[slot];
    if (!whole) {
        whole = largestOf(slot, m_indices.data(), m_indices.size() / size);
    }
    if (*whole < limit) {
        return true;
    }
    // Example: whole maximum 300 and limit 256 fall through to here, and the range passes only if
    // its own indices are all below 256.
    return largestOf(slot, m_indices.data() + offset, count) < limit;
}

}  // namespace tavix
