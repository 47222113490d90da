#include "runtime/host/iOSGLContext.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include "oskit/app/Application.h"
#include "runtime/core/CanvasContext.h"
#include "runtime/core/Log.h"
#include "runtime/host/EAGLLayer.h"
#include "runtime/host/FramebufferBlit.h"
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

iOSGLContext::iOSGLContext() : GLContext(nullptr, kKindMain), m_blitFramebuffer(framebufferBlitFunction()) {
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
    ++m_storageVersion;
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
    m_windowStorage = -1;
    m_windowStorageName = 0;
    m_storageWidth = width;
    m_storageHeight = height;

    allocScreenDepthStencil();
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logMessage(LogError, "Failed to make complete framebuffer object 0x%X", status);
    }
}

void iOSGLContext::allocScreenDepthStencil() {
    const GLuint renderbuffer = glState()->renderbuffer;
    allocDepthStencilStorage(m_storageWidth, m_storageHeight, !target() || target()->drawingBufferHasDepth(),
                             !target() || target()->drawingBufferHasStencil());
    // The game's renderbuffer binding stays.
    GLState::bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}

void iOSGLContext::targetChanged() {
    const bool depth = !target() || target()->drawingBufferHasDepth();
    const bool stencil = !target() || target()->drawingBufferHasStencil();
    if (m_storageWidth <= 0 || (depth == hasDepthBuffer() && stencil == hasStencilBuffer())) {
        return;
    }
    makeCurrent();
    const GLuint bound = glState()->framebuffer;
    if (bound != getDefaultFramebuffer()) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, getDefaultFramebuffer());
    }
    allocScreenDepthStencil();
    if (bound != getDefaultFramebuffer()) {
        GLState::bindFramebuffer(GL_FRAMEBUFFER, bound);
    }
    // New storage holds nothing yet: the picture starts cleared, as a new drawing buffer does.
    clearDrawingBuffer(target() && !target()->drawingBufferHasAlpha());
}

void iOSGLContext::prepareFrame(bool clearing) {
    if (!m_layer || m_storageWidth <= 0 || !m_blitFramebuffer) {
        return;
    }
    const bool preserves = target() && target()->preservesDrawingBuffer();
    const bool newPicture = clearing && !preserves;
    int index = m_windowStorage;
    if (index >= 0 && !clearing && clearPending() && !preserves) {
        // The frame's first use starts a new picture, in another storage: the window may read the
        // last one meanwhile.
        return;
    }
    // A picture the window may still be reading is not drawn over: it moves to another storage.
    if (index < 0 || newPicture || m_layer->windowStorageBusy(index)) {
        index = m_layer->nextWindowStorage();
    }
    const GLuint name = m_layer->windowStorage(index);
    if (!name) {
        index = -1;
    }
    if (index != m_windowStorage || name != m_windowStorageName) {
        useColorStorage(index, name, !newPicture);
    }
}

void iOSGLContext::startNewPicture() {
    prepareFrame(true);
    clearForNextFrame();
}

void iOSGLContext::readingPresentedPicture() {
    if (m_layer && m_windowStorage >= 0) {
        m_layer->finishReadingWindowStorage(m_windowStorage);
    }
}

void iOSGLContext::useColorStorage(int index, GLuint name, bool keepPicture) {
    makeCurrent();
    const GLuint bound = glState()->framebuffer;
    auto attach = [this](int storage, GLuint renderbuffer) {
        if (storage < 0) {
            GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorBuffer, 0);
        } else {
            GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        }
    };
    // The picture so far, in a framebuffer of its own for the copy (a name of this context only,
    // so it stays out of the share group's records).
    GLuint previous = 0;
    if (keepPicture) {
        glGenFramebuffers(1, &previous);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, previous);
        attach(m_windowStorage, m_windowStorageName);
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, getDefaultFramebuffer());
    attach(index, name);
    if (previous) {
        glBindFramebuffer(kReadFramebuffer, previous);
        // A blit honours the scissor box (the game's), not the write masks.
        const bool scissorTest = glState()->scissorTest;
        if (scissorTest) {
            glDisable(GL_SCISSOR_TEST);
        }
        m_blitFramebuffer(0, 0, m_storageWidth, m_storageHeight, 0, 0, m_storageWidth, m_storageHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (scissorTest) {
            glEnable(GL_SCISSOR_TEST);
        }
        glDeleteFramebuffers(1, &previous);
    }
    GLState::bindFramebuffer(GL_FRAMEBUFFER, bound);
    m_windowStorage = index;
    m_windowStorageName = name;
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
    if (m_windowStorage >= 0 && (!m_layer || m_layer->windowStorage(m_windowStorage) != m_windowStorageName)) {
        // Lent no more since the frame began (the view moved, something is drawn over it): the
        // picture goes back to the colour texture and is copied to the window as usual.
        useColorStorage(-1, 0, true);
    }
    // Submitted now, so the driver draws it while the next frame is made. On the application's
    // context the window's present flushes it next (same thread, same context); a flush here too
    // wakes the driver's thread once more for nothing.
    oskit::Application* app = oskit::Application::current();
    if (!app || &platformContext() != &app->rootContext()) {
        GLState::flush();
    }
    const bool shown = m_windowStorage >= 0
                           ? m_layer->presentWindowStorage(m_windowStorage)
                           : m_layer && m_storageWidth > 0 &&
                                 m_layer->presentTexture(m_colorBuffer, m_storageWidth, m_storageHeight);
    if (!shown) {
        logMessage(LogDebug, "GLContext: swap buffer failed");
    }
}

}  // namespace tavix
