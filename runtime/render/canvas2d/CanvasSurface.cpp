/*
 * Manages one canvas's colour texture on the shared 2D GL context. The constructor takes that
 * context's framebuffer and stencil renderbuffer. resize records a clamped size and marks storage
 * as pending. bind attaches the texture to the shared framebuffer, allocating storage first when
 * pending. Because many surfaces share one framebuffer, bind records this surface as the shared
 * context's current one, and the destructor hands the attachment back when it was current.
 * pictureVersion rises at each size change, bind, release and adoption.
 */
#include "runtime/render/canvas2d/CanvasSurface.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/Shared2dContext.h"

namespace tavix {

// With no shared context the surface stays detached: the destructor, allocate and bind do nothing
// and maxTextureSize reports 0.
CanvasSurface::CanvasSurface(Shared2dContext* shared) : m_shared(shared) {
    if (shared) {
        m_glContext = shared->glContext();
        m_framebuffer = m_glContext->getDefaultFramebuffer();
        m_stencil = m_glContext->getStencilRenderbuffer();
    }
}

CanvasSurface::~CanvasSurface() {
    if (!m_glContext) {
        return;
    }
    // Made current first because the deletion and rebinding below are GL calls on this context.
    m_glContext->makeCurrent();
    // Only the current surface is taken to have its texture attached to the shared framebuffer, so
    // only then is the attachment replaced and the current pointer cleared.
    const bool current = m_shared->currentSurface() == this;
    if (m_texture) {
        if (current) {
            // Leave the shared framebuffer with the shared context's own small texture.
            GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
            GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                          m_shared->texture(), 0);
        }
        GLState::deleteTexture(m_texture);
    }
    if (current) {
        m_shared->setCurrentSurface(nullptr);
    }
}

int CanvasSurface::maxTextureSize() const {
    return m_glContext ? m_glContext->maxTextureSize() : 0;
}

// For example, with a limit of 4096, resize(5000, 0) warns, clamps to 4096 by 0, then raises the
// height to 1; a result equal to the present size leaves storage and version alone.
void CanvasSurface::resize(int width, int height) {
    if (width < 0 || height < 0) {
        return;
    }
    // A limit of 0 (no GL context) turns the clamp off.
    const int limit = maxTextureSize();
    if (limit > 0 && (width > limit || height > limit)) {
        logMessage(LogWarning, "CanvasResize(%d, %d) exceeds the limitted size(%d) of this device.", width,
                   height, limit);
        width = std::min(width, limit);
        height = std::min(height, limit);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        m_needsAllocation = true;
        ++m_pictureVersion;
    }
}

bool CanvasSurface::allocate() {
    if (!m_needsAllocation || !m_glContext) {
        return false;
    }
    GLState::activeTexture(GL_TEXTURE0);
    if (!m_texture) {
        m_texture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, m_texture);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        GLState::bindTexture(GL_TEXTURE_2D, m_texture);
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // A null data pointer only reserves storage of the new size; its contents are undefined until
    // the clear below.
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    // The shared stencil is resized to match, since the framebuffer's attachments must share one
    // size for it to be complete.
    m_glContext->setRenderbufferSize(m_width, m_height);
    m_glContext->allocStencilStorage(m_width, m_height);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    GLState::viewport(0, 0, m_width, m_height);
    if (m_checksFramebuffer) {
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            logMessage(LogError, "Failed to make complete framebuffer object 0x%X", status);
        }
    }
    GLState::clearColor(0, 0, 0, 0);
    // glClear honours the stencil write mask, so it is opened to all bits; a narrower mask left by
    // earlier drawing would leave stencil bits uncleared.
    GLState::stencilMask(0xffffffff);
    GLState::clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    m_needsAllocation = false;
    return true;
}

// Returns right after a fresh allocate, which already attached, sized and cleared everything.
// Otherwise it reattaches this texture, which another surface may have replaced, and clears only
// the stencil so the colour picture survives.
void CanvasSurface::bind() {
    if (!m_glContext) {
        return;
    }
    m_shared->setCurrentSurface(this);
    // Bumped at every bind, even one that only reads, since drawing may follow.
    ++m_pictureVersion;
    if (allocate()) {
        return;
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    // The shared stencil takes the size of whichever canvas draws; its contents never matter
    // between draws.
    if (m_glContext->width() != m_width || m_glContext->height() != m_height) {
        m_glContext->setRenderbufferSize(m_width, m_height);
        m_glContext->allocStencilStorage(m_width, m_height);
    }
    GLState::viewport(0, 0, m_width, m_height);
    GLState::stencilMask(0xffffffff);
    GLState::clear(GL_STENCIL_BUFFER_BIT);
}

// With m_texture at 0, the next allocate generates a fresh texture with its filters set, and this
// surface's destructor no longer deletes the returned name.
GLuint CanvasSurface::releaseTexture() {
    const GLuint texture = m_texture;
    m_texture = 0;
    m_needsAllocation = true;
    ++m_pictureVersion;
    return texture;
}

// A different texture held before is deleted; adopting the same name again keeps it. The adopted
// texture keeps its own filter and wrap parameters, since allocate sets them only on textures it
// generates.
void CanvasSurface::adoptTexture(GLuint texture) {
    if (m_texture && m_texture != texture) {
        GLState::deleteTexture(m_texture);
    }
    m_texture = texture;
    m_needsAllocation = true;
    ++m_pictureVersion;
}

}  // namespace tavix
