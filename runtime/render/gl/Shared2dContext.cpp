/*
 * Builds and tears down the shared 2D target. The constructor makes the child context current,
 * creates a 4 x 4 linear, edge-clamped texture, attaches it as colour attachment 0, and sizes the
 * renderbuffer and stencil storage to match. The destructor deletes that texture in the same
 * context before dropping it.
 */
#include "runtime/render/gl/Shared2dContext.h"

#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

Shared2dContext::Shared2dContext(std::unique_ptr<GLContext> glContext) : m_glContext(std::move(glContext)) {
    // Every GLState call below acts on the current context, so this context must be current before
    // the texture is made.
    m_glContext->makeCurrent();
    m_texture = GLState::genTexture();
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, m_texture);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Unbinding leaves unit 0 empty before the attachment step.
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    m_glContext->setRenderbufferSize(4, 4);
    m_glContext->allocStencilStorage(4, 4);
}

Shared2dContext::~Shared2dContext() {
    if (m_glContext) {
        // The texture was made in this context, so the context is made current again before
        // deleting it.
        m_glContext->makeCurrent();
        GLState::deleteTexture(m_texture);
        m_glContext.reset();
    }
}

}  // namespace tavix
