#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "runtime/core/ObjectRef.h"

namespace tavix {

class GLContext;
class Shared2dContext;

// The off-screen target of one 2D canvas: a colour texture of the canvas size, attached to the
// shared 2D GL context's framebuffer (with its stencil renderbuffer) while the canvas draws.
// Main thread only.
class CanvasSurface {
public:
    static constexpr int kDefaultWidth = 300;
    static constexpr int kDefaultHeight = 150;

    explicit CanvasSurface(Shared2dContext* shared);
    ~CanvasSurface();
    CanvasSurface(const CanvasSurface&) = delete;
    CanvasSurface& operator=(const CanvasSurface&) = delete;

    // Negative sizes are ignored; sizes past the device's texture limit are clamped (with a
    // warning) and 0 becomes 1. A new size is allocated at the next bind.
    void resize(int width, int height);
    // (Re)specifies the texture when a new size waits; true when it did (the surface is then bound
    // and cleared).
    bool allocate();
    // Makes the surface the target of drawing: allocated, attached, viewport over it, stencil
    // cleared.
    void bind();
    // Gives up the texture (the caller now owns it); the next use allocates a new one.
    GLuint releaseTexture();
    // The next bind re-specifies `texture` (owned from now on) at the surface size.
    void adoptTexture(GLuint texture);
    // Whether each new storage's framebuffer is checked for completeness and a fault logged (the
    // check waits for all the GL work queued before it: debug mode only).
    void setChecksFramebuffer(bool checks) { m_checksFramebuffer = checks; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool needsAllocation() const { return m_needsAllocation; }
    GLuint texture() const { return m_texture; }
    GLuint framebuffer() const { return m_framebuffer; }
    GLContext* glContext() const { return m_glContext; }
    // Changes whenever the picture may have: at each bind (to draw or read), new storage, a texture
    // given up or adopted.
    std::uint64_t pictureVersion() const { return m_pictureVersion; }
    Shared2dContext* shared() const { return m_shared.get(); }
    int maxTextureSize() const;

private:
    ObjectRef<Shared2dContext> m_shared;
    GLContext* m_glContext = nullptr;
    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
    bool m_needsAllocation = true;
    bool m_checksFramebuffer = false;
    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    GLuint m_stencil = 0;
    std::uint64_t m_pictureVersion = 1;
};

}  // namespace tavix
