#include "oskit/gl/Context.h"

namespace oskit::gl {

namespace {

// eglMakeCurrent flushes; skip it when nothing would change.
bool makeCurrentIfNeeded(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context) {
    if (eglGetCurrentContext() == context && eglGetCurrentSurface(EGL_DRAW) == draw &&
        eglGetCurrentSurface(EGL_READ) == read &&
        (context == EGL_NO_CONTEXT || eglGetCurrentDisplay() == display)) {
        return true;
    }
    return eglMakeCurrent(display, draw, read, context) == EGL_TRUE;
}

}  // namespace

Context::Context(std::shared_ptr<Display> display, const Context* shareWith)
    : m_display(std::move(display)), m_shareParent(shareWith) {
    if (!m_display) {
        throw GLError("gl::Context needs a display");
    }
    if (shareWith && shareWith->m_display->handle() != m_display->handle()) {
        throw GLError("gl::Context can only share with a context on the same display");
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_context = eglCreateContext(m_display->handle(), m_display->config(),
                                 shareWith ? shareWith->m_context : EGL_NO_CONTEXT, attributes);
    if (m_context == EGL_NO_CONTEXT) {
        throw GLError("eglCreateContext failed: " + eglErrorName(eglGetError()));
    }
}

Context::~Context() {
    if (m_context == EGL_NO_CONTEXT) {
        return;
    }
    if (isCurrent()) {
        eglMakeCurrent(m_display->handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(m_display->handle(), m_context);
}

void Context::makeCurrent(const Surface* surface) const {
    EGLSurface s = surface ? surface->handle() : EGL_NO_SURFACE;
    if (!makeCurrentIfNeeded(m_display->handle(), s, s, m_context)) {
        throw GLError("eglMakeCurrent failed: " + eglErrorName(eglGetError()));
    }
}

bool Context::isCurrent() const {
    return m_context != EGL_NO_CONTEXT && eglGetCurrentContext() == m_context;
}

void Context::clearCurrent() {
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

ContextScope::ContextScope(const Context& context, const Surface* surface)
    : m_display(context.display().handle()),
      m_previousDisplay(eglGetCurrentDisplay()),
      m_previousContext(eglGetCurrentContext()),
      m_previousDraw(eglGetCurrentSurface(EGL_DRAW)),
      m_previousRead(eglGetCurrentSurface(EGL_READ)) {
    context.makeCurrent(surface);
}

ContextScope::~ContextScope() {
    if (m_previousContext == EGL_NO_CONTEXT) {
        if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
            EGLDisplay current = eglGetCurrentDisplay();
            eglMakeCurrent(current != EGL_NO_DISPLAY ? current : m_display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                           EGL_NO_CONTEXT);
        }
        return;
    }
    makeCurrentIfNeeded(m_previousDisplay, m_previousDraw, m_previousRead, m_previousContext);
}

}  // namespace oskit::gl
