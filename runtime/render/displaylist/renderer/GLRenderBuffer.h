#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/RenderBuffer.h"

namespace tavix {

class WebGLContext;
class WebGLFramebuffer;
class WebGLRenderbuffer;
class WebGLTexture;

// A render buffer with its GL objects on the renderer's WebGL context: a colour texture and a
// framebuffer made at its first size, and a depth-stencil renderbuffer made when the stencil is
// first used on it. Main thread only.
class GLRenderBuffer final : public RenderBuffer {
public:
    explicit GLRenderBuffer(WebGLContext& context);
    // The GL objects are deleted through the context.
    ~GLRenderBuffer() override;

    // A side of 0 becomes 3. The first call makes the texture and the framebuffer and leaves the
    // framebuffer bound; a later change of size re-specifies the texture (its pixels are lost) and
    // drops the depth-stencil storage.
    void resize(int32_t width, int32_t height);
    // Depth-stencil storage of the buffer's size, once there is a framebuffer.
    void attachStencil();

    WebGLTexture* texture() const { return m_texture.get(); }
    WebGLFramebuffer* framebuffer() const { return m_framebuffer.get(); }
    bool hasStencil() const { return static_cast<bool>(m_depthStencil); }

private:
    void specifyTexture();
    void deleteDepthStencil();

    ObjectRef<WebGLContext> m_context;
    ObjectRef<WebGLTexture> m_texture;
    ObjectRef<WebGLFramebuffer> m_framebuffer;
    ObjectRef<WebGLRenderbuffer> m_depthStencil;
};

}  // namespace tavix
