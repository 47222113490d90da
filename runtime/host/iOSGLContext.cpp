#include "runtime/host/iOSGLContext.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include "runtime/core/Log.h"
#include "runtime/host/EAGLLayer.h"
#include "runtime/render/gl/GLState.h"

namespace tavix {

namespace {

PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferFunction() {
    static PFNGLDISCARDFRAMEBUFFEREXTPROC function = [] {
        const char* extensions = reinterpret_cast<const char*>(GLState::getString(GL_EXTENSIONS));
        if (!hasGLExtension(extensions, "GL_EXT_discard_framebuffer")) {
            return PFNGLDISCARDFRAMEBUFFEREXTPROC{};
        }
        return reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(eglGetProcAddress("glDiscardFramebufferEXT"));
    }();
    return function;
}

}  // namespace

iOSGLContext::iOSGLContext() : GLContext(nullptr, kKindMain) {
    createRenderbuffers();
}

iOSGLContext::~iOSGLContext() {
    makeCurrent();
    if (m_colorBuffer) {
        GLState::deleteTexture(m_colorBuffer);
    }
}

void iOSGLContext::createRenderbuffers() {
    m_colorBuffer = GLState::genTexture();
    if (!m_colorBuffer) {
        logMessage(LogError, "create color buffer failed");
    }
    GLuint depth = GLState::genRenderbuffer();
    if (!depth) {
        logMessage(LogError, "create depth buffer failed");
    }
    setDepthRenderbuffer(depth, true);
    setStencilRenderbuffer(depth, false);
    GLState::activeTexture(GL_TEXTURE0);
    GLState::bindTexture(GL_TEXTURE_2D, m_colorBuffer);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorBuffer, 0);
}

void iOSGLContext::setupScreenStorage(EAGLLayer* layer) {
    makeCurrent();
    m_layer = layer;
    GLState::bindFramebuffer(GL_FRAMEBUFFER, getDefaultFramebuffer());
    const int width = layer ? layer->drawableWidth() : 0;
    const int height = layer ? layer->drawableHeight() : 0;
    if (width <= 0 || height <= 0) {
        logMessage(LogError, "set render buffer failed");
        return;
    }
    GLState::activeTexture(GL_TEXTURE0);
    const GLuint bound = GLState::getBoundTexture(GL_TEXTURE0, GL_TEXTURE_2D);
    GLState::bindTexture(GL_TEXTURE_2D, m_colorBuffer);
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLState::bindTexture(GL_TEXTURE_2D, bound);
    GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorBuffer, 0);
    m_storageWidth = width;
    m_storageHeight = height;

    GLState::bindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer());
    GLState::renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     depthRenderbuffer());
    GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     depthRenderbuffer());
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logMessage(LogError, "Failed to make complete framebuffer object 0x%X", status);
    }
}

void iOSGLContext::present() {
    makeCurrent();
    auto discard = m_layer && m_layer->discardFramebufferSupported() ? discardFramebufferFunction() : nullptr;
    if (discard) {
        const GLuint bound = glState()->framebuffer;
        GLState::bindFramebuffer(GL_FRAMEBUFFER, getDefaultFramebuffer());
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
        discard(GL_FRAMEBUFFER, 1, attachments);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, bound);
    }
    // The application's context samples the picture next: submit it (same thread, same driver
    // queue, so its commands run first). Nothing reads it back, so there is nothing to wait for.
    GLState::flush();
    if (!m_layer || m_storageWidth <= 0 ||
        !m_layer->presentTexture(m_colorBuffer, m_storageWidth, m_storageHeight)) {
        logMessage(LogDebug, "GLContext: swap buffer failed");
    }
}

}  // namespace tavix
