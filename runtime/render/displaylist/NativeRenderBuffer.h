#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/render/displaylist/RenderBuffer.h"

namespace tavix {

// The script object `NativeRenderBuffer`: one render buffer of the renderer, an off-screen target
// a game renders nodes into.
class NativeRenderBuffer final : public CoreObject, public RenderBufferOwner {
public:
    NativeRenderBuffer();
    // The buffer is deleted after the next rendered frame when there is a display list.
    ~NativeRenderBuffer() override;

    RenderBuffer* buffer() const { return m_buffer; }
    // -1 once the buffer is deleted.
    int32_t nativeId() const { return m_buffer ? m_buffer->id() : -1; }

    void renderBufferDeleted() override { m_buffer = nullptr; }

private:
    RenderBuffer* m_buffer;
};

}  // namespace tavix
