/*
 * Builds and rebuilds the storage of an off-screen framebuffer. The constructor checks that its
 * names were generated, then calls resize. resize picks colour and depth/stencil formats from the
 * current context's extensions, attaches them to the framebuffer and checks completeness.
 * setOpaque changes the colour format by running resize again at the kept size. The framebuffer
 * and renderbuffer bindings are put back around the work.
 */
#include "oskit/gl/OffscreenTarget.h"

#include <GLES2/gl2ext.h>

#include <string>

#include "oskit/gl/Display.h"
#include "oskit/gl/Pixels.h"

namespace oskit::gl {

namespace {

bool glHasExtension(const char* name) {
    return hasExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

}  // namespace

// The members' default constructors have already generated names, and a zero name shows that no
// context was current; m_stencil starts empty and is made only when needed.
OffscreenTarget::OffscreenTarget(int width, int height) : m_stencil(Renderbuffer::none()) {
    if (!m_framebuffer || !m_color || !m_depthStencil) {
        throw GLError("cannot make an off-screen framebuffer (is a context current?)");
    }
    resize(width, height);
}

void OffscreenTarget::resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw GLError("an off-screen framebuffer needs a positive size");
    }
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    FramebufferBindingScope binding(m_framebuffer.id());

    const bool rgba8 = glHasExtension("GL_OES_rgb8_rgba8") || glHasExtension("GL_ARM_rgba8");
    const bool rgb8 = glHasExtension("GL_OES_rgb8_rgba8");
    // Opaque holds only with GL_OES_rgb8_rgba8, so setOpaque(true) with only GL_ARM_rgba8 leaves
    // m_opaque false and returns false; with neither extension, colour falls back to RGBA4.
    m_opaque = m_opaque && rgb8;
    glBindRenderbuffer(GL_RENDERBUFFER, m_color.id());
    glRenderbufferStorage(GL_RENDERBUFFER, m_opaque ? GL_RGB8_OES : rgba8 ? GL_RGBA8_OES : GL_RGBA4, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color.id());

    if (glHasExtension("GL_OES_packed_depth_stencil")) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil.id());
    } else {
        if (!m_stencil) {
            m_stencil = Renderbuffer();
        }
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil.id());
        glBindRenderbuffer(GL_RENDERBUFFER, m_stencil.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencil.id());
    }
    // The renderbuffer binding is restored before any throw, and the framebuffer binding is
    // restored by its scope, while m_width and m_height change only once the framebuffer is
    // complete.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        throw GLError("off-screen framebuffer incomplete: status " + glErrorName(status));
    }
    m_width = width;
    m_height = height;
}

bool OffscreenTarget::setOpaque(bool opaque) {
    if (opaque != m_opaque) {
        m_opaque = opaque;
        resize(m_width, m_height);
    }
    return m_opaque;
}

}  // namespace oskit::gl
