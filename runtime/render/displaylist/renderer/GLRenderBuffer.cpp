/*
 * Keeps a colour texture, a framebuffer that draws into it and an optional depth-stencil
 * renderbuffer on one WebGL context, and creates and deletes them all through that context. The
 * framebuffer exists only after the first resize(), so attachStencil() does nothing before then. A
 * later resize to a new size re-specifies the texture storage and drops the renderbuffer, so the
 * next attachStencil() makes one that matches the new size.
 */
#include "runtime/render/displaylist/renderer/GLRenderBuffer.h"

#include "runtime/render/gl/GLContext.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLFramebuffer.h"
#include "runtime/render/webgl/WebGLRenderbuffer.h"
#include "runtime/render/webgl/WebGLTexture.h"

namespace tavix {

GLRenderBuffer::GLRenderBuffer(WebGLContext& context) : m_context(&context) {}

GLRenderBuffer::~GLRenderBuffer() {
    WebGLContext& gl = *m_context.get();
    if (m_texture) {
        gl.deleteTexture(m_texture.get());
    }
    if (m_framebuffer) {
        gl.deleteFramebuffer(m_framebuffer.get());
    }
    deleteDepthStencil();
}

void GLRenderBuffer::deleteDepthStencil() {
    if (m_depthStencil) {
        m_context->deleteRenderbuffer(m_depthStencil.get());
        // Reset so hasStencil() turns false and the next attachStencil() makes fresh storage.
        m_depthStencil.reset();
    }
}

void GLRenderBuffer::specifyTexture() {
    WebGLContext& gl = *m_context.get();
    gl.bindTexture(GL_TEXTURE_2D, m_texture.get());
    // Allocates storage of the current size with no pixel data given, and leaves the texture bound
    // to TEXTURE_2D.
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width(), height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, ByteView{});
}

void GLRenderBuffer::resize(int32_t width, int32_t height) {
    // Non-positive sides become 3, so resize(0, 10) gives a 3×10 buffer.
    width = width <= 0 ? 3 : width;
    height = height <= 0 ? 3 : height;
    WebGLContext& gl = *m_context.get();
    if (!m_texture) {
        setSize(width, height);
        m_texture = ObjectRef<WebGLTexture>::adopt(WebGLTexture::create());
        gl.pixelStorei(kUnpackPremultiplyAlphaWebGL, 1);
        gl.bindTexture(GL_TEXTURE_2D, m_texture.get());
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The texture needs storage before it is attached to the framebuffer below.
        specifyTexture();
        m_framebuffer = ObjectRef<WebGLFramebuffer>::adopt(WebGLFramebuffer::create());
        gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
        gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture.get(), 0);
        return;
    }
    // Same size after the clamping above: the texture contents and the renderbuffer are kept.
    // Later calls never rebind the framebuffer.
    if (width == this->width() && height == this->height()) {
        return;
    }
    setSize(width, height);
    specifyTexture();
    // The old renderbuffer no longer matches the texture's size, so it is dropped; attachStencil()
    // makes a new one on its next call.
    deleteDepthStencil();
}

void GLRenderBuffer::attachStencil() {
    // Returns when resize() has not run yet, so there is no framebuffer, or when storage already
    // exists, so repeated calls are cheap.
    if (!m_framebuffer || m_depthStencil) {
        return;
    }
    WebGLContext& gl = *m_context.get();
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
    m_depthStencil = ObjectRef<WebGLRenderbuffer>::adopt(WebGLRenderbuffer::create());
    gl.bindRenderbuffer(GL_RENDERBUFFER, m_depthStencil.get());
    // Packed depth-stencil storage is attached at both points, as GLES 2 has no combined one.
    if (gl.glContext() && gl.glContext()->packedDepthStencil()) {
        gl.renderbufferStorage(GL_RENDERBUFFER, kDepthStencil, width(), height());
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil.get());
    } else {
        // Without packed storage only the stencil point gets a renderbuffer, and the framebuffer
        // has no depth attachment.
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width(), height());
    }
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil.get());
}

}  // namespace tavix
