#include "oskit/gl/Context.h"

#include "oskit/gl/CurrentBinding.h"

namespace oskit::gl {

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
        Binding none;
        none.display = m_display->handle();
        makeBindingCurrent(none);
    }
    eglDestroyContext(m_display->handle(), m_context);
}

void Context::makeCurrent(const Surface* surface) const {
    const EGLSurface s = surface ? surface->handle() : EGL_NO_SURFACE;
    if (!makeBindingCurrent(Binding{m_display->handle(), m_context, s, s})) {
        throw GLError("eglMakeCurrent failed: " + eglErrorName(eglGetError()));
    }
}

bool Context::isCurrent() const {
    return m_context != EGL_NO_CONTEXT && currentBinding().context == m_context;
}

void Context::clearCurrent() {
    releaseCurrentBinding();
}

ContextScope::ContextScope(const Context& context, const Surface* surface) : m_previous(currentBinding()) {
    context.makeCurrent(surface);
}

ContextScope::~ContextScope() {
    makeBindingCurrent(m_previous);
}

}  // namespace oskit::gl
