#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/renderer/TinyBitmapComposer.h"

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

namespace oskit::gl {
class MemoryColorStorage;
}

namespace tavix {

class WebGLTexture;

// A picture of a target's size in memory GL samples with no upload (the software rasteriser's
// textures in memory of ours): the CPU composes into it, then one quad draws it. GL reads it while
// its raster threads run, after the call: a fence after that draw is waited for before the
// memory is written again. Main thread, with the renderer's context current.
class MemoryLayer {
public:
    // None when the driver cannot sample memory of ours (any driver but llvmpipe).
    static std::unique_ptr<MemoryLayer> make(int width, int height);
    ~MemoryLayer();
    MemoryLayer(const MemoryLayer&) = delete;
    MemoryLayer& operator=(const MemoryLayer&) = delete;

    // Waits (a second at most) until GL has read what the layer last held, then clears the pixels
    // composed into it then; false when the wait failed (the layer is left alone).
    bool reuse();
    LayerPixels pixels();
    // The boxes composed into since reuse(), which the next reuse() clears.
    std::vector<PixelBox>& touched() { return m_touched; }
    // The layer's texture, sampled nearest.
    WebGLTexture* texture() const { return m_texture.get(); }
    // After the draw that reads the layer was issued.
    void markRead();
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    MemoryLayer() = default;

    std::unique_ptr<oskit::gl::MemoryColorStorage> m_storage;
    GLuint m_renderbuffer = 0;
    ObjectRef<WebGLTexture> m_texture;
    std::vector<PixelBox> m_touched;
    void* m_fence = nullptr;  // EGLSyncKHR after the last draw that read the layer
    int m_width = 0;
    int m_height = 0;
};

}  // namespace tavix
