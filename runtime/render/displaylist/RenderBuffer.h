#pragma once

#include <cstdint>

namespace tavix {

// The script object a render buffer belongs to; told when the buffer is deleted.
class RenderBufferOwner {
public:
    virtual void renderBufferDeleted() = 0;

protected:
    ~RenderBufferOwner() = default;
};

// An off-screen target of the display list, entered in the process-wide render-buffer table. It
// starts at 0 x 0 without GL objects; the renderer gives it its texture and framebuffer when it
// first sizes it. Main thread only.
class RenderBuffer {
public:
    RenderBuffer();
    virtual ~RenderBuffer();
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    int32_t id() const { return m_id; }
    uint64_t serial() const { return m_serial; }
    RenderBufferOwner* owner() const { return m_owner; }
    void setOwner(RenderBufferOwner* owner) { m_owner = owner; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

protected:
    void setSize(int32_t width, int32_t height) {
        m_width = width;
        m_height = height;
    }

private:
    int32_t m_id = 0;
    uint64_t m_serial;
    RenderBufferOwner* m_owner = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

}  // namespace tavix
