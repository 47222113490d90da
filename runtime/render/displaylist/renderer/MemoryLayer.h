#pragma once

#include "runtime/render/displaylist/renderer/TinyBitmapComposer.h"

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

namespace oskit::gl {
class MemoryColorStorage;
}

namespace tavix {

// A picture of a target's size in memory GL reads with no upload (the software rasteriser's
// renderbuffers in memory of ours): the CPU composes into it, then GL copies its pixels onto the
// target. GL copies on its own thread after the call: a fence after the copy is waited for before
// the memory is written again. Main thread, with the renderer's context current.
class MemoryLayer {
public:
    // None when the driver cannot keep a renderbuffer in memory of ours (any driver but llvmpipe)
    // or has no fences or framebuffer copies.
    static std::unique_ptr<MemoryLayer> make(int width, int height);
    ~MemoryLayer();
    MemoryLayer(const MemoryLayer&) = delete;
    MemoryLayer& operator=(const MemoryLayer&) = delete;

    // Waits (a second at most) until GL has copied what the layer last held, then clears the
    // pixels composed into it then; false when the wait failed (the layer is left alone).
    bool reuse();
    // Rows in the recording's order (the top row first: GL's last).
    LayerPixels pixels();
    // The boxes composed into since reuse(), which the next reuse() clears.
    std::vector<PixelBox>& touched() { return m_touched; }
    // Copies the box (the recording's rows) onto the same pixels of the bound draw framebuffer,
    // which must be single-sampled, with no scissor, and shown upside down as the screen is.
    void copyTo(GLuint drawFramebuffer, const PixelBox& box);
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    MemoryLayer() = default;

    std::unique_ptr<oskit::gl::MemoryColorStorage> m_storage;
    GLuint m_renderbuffer = 0;
    GLuint m_framebuffer = 0;
    std::vector<PixelBox> m_touched;
    void* m_fence = nullptr;  // EGLSyncKHR after the last copy
    int m_width = 0;
    int m_height = 0;
};

}  // namespace tavix
