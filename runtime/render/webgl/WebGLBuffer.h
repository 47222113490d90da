#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/render/webgl/WebGLObject.h"

namespace tavix {

// A GL buffer; its deletion also clears the mirror's bindings of its name. It keeps what draws
// check their ranges against, as WebGL does: the byte size of its data, the target it was first
// bound to (a buffer serves one of the two for life), and for index data a copy of the bytes.
class WebGLBuffer final : public WebGLObject {
public:
    static WebGLBuffer* create();
    ~WebGLBuffer() override;

    // 0 before the first bind.
    GLenum target() const { return m_target; }
    void setTarget(GLenum target) { m_target = target; }
    uint64_t byteLength() const { return m_byteLength; }
    // As given with the data (STATIC_DRAW before any).
    GLenum usage() const { return m_usage; }

    // The data store was given `size` bytes (`data` null: zeros) for `usage`.
    void dataChanged(uint64_t size, const void* data, GLenum usage);
    // `size` bytes at `offset` were replaced; the caller checked they lie inside.
    void subDataChanged(uint64_t offset, const void* data, uint64_t size);
    // Whether every one of `count` indices of `type` (UNSIGNED_BYTE, _SHORT or _INT) from byte
    // `offset` lies inside the data and is below `limit`.
    bool indicesBelow(GLenum type, uint64_t offset, uint64_t count, uint64_t limit) const;

private:
    explicit WebGLBuffer(GLuint name) : WebGLObject(name, WebGLClass::Buffer) {}

    GLenum m_target = 0;
    uint64_t m_byteLength = 0;
    GLenum m_usage = GL_STATIC_DRAW;
    // Index data only.
    std::vector<uint8_t> m_indices;
    // The largest index of the whole data by type size (1, 2, 4), worked out on first use after a
    // change: most draws need no more than that to pass.
    mutable std::optional<uint32_t> m_wholeMax[3];
};

}  // namespace tavix
