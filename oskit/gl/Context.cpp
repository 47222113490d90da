/*
 * Wraps an EGL context for OpenGL ES 2 and keeps a process-wide list of contexts whose state is
 * lent. Making contexts current goes through the thread's recorded binding, so isCurrent and
 * currentStateLent ask EGL nothing, and ContextScope uses that record to restore what was current
 * before.
 */
#include "oskit/gl/Context.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "oskit/gl/CurrentBinding.h"

namespace oskit::gl {

namespace {

// The contexts whose state is lent; few at a time (the application's root, when a runtime draws on it).
struct LentContexts {
    std::mutex mutex;
    std::vector<EGLContext> contexts;
};

LentContexts& lentContexts() {
    // Allocated and never deleted, so the list outlives static destruction and contexts destroyed
    // at exit can still unmark themselves.
    static LentContexts* const lent = new LentContexts;
    return *lent;
}

// Adding a listed context or removing an unlisted one changes nothing, so lendState and
// reclaimState may be repeated.
void markLent(EGLContext context, bool lent) {
    LentContexts& all = lentContexts();
    std::lock_guard lock(all.mutex);
    const auto at = std::find(all.contexts.begin(), all.contexts.end(), context);
    if (lent && at == all.contexts.end()) {
        all.contexts.push_back(context);
    } else if (!lent && at != all.contexts.end()) {
        all.contexts.erase(at);
    }
}

}  // namespace

Context::Context(std::shared_ptr<Display> display, const Context* shareWith)
    : m_display(std::move(display)), m_shareParent(shareWith) {
    if (!m_display) {
        throw GLError("gl::Context needs a display");
    }
    // Compared by EGL handle, since two Display objects can wrap the same EGLDisplay.
    if (shareWith && shareWith->m_display->handle() != m_display->handle()) {
        throw GLError("gl::Context can only share with a context on the same display");
    }
    // eglCreateContext makes a context of the API bound on the calling thread, so ES is bound
    // first.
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
    // A binding that sets only the display releases the context on that display before it is
    // destroyed.
    if (isCurrent()) {
        Binding none;
        none.display = m_display->handle();
        makeBindingCurrent(none);
    }
    // The handle may be given to a context made later.
    markLent(m_context, false);
    eglDestroyContext(m_display->handle(), m_context);
}

void Context::makeCurrent(const Surface* surface) const {
    // One surface serves both drawing and reading; without one the context is made current
    // surfaceless.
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

void Context::lendState() const {
    markLent(m_context, true);
}

void Context::reclaimState() const {
    markLent(m_context, false);
}

bool Context::currentStateLent() {
    const EGLContext current = currentBinding().context;
    if (current == EGL_NO_CONTEXT) {
        return false;
    }
    LentContexts& all = lentContexts();
    std::lock_guard lock(all.mutex);
    return std::find(all.contexts.begin(), all.contexts.end(), current) != all.contexts.end();
}

// The previous binding is copied before makeCurrent changes it; if makeCurrent throws, the
// destructor does not run and nothing is restored.
ContextScope::ContextScope(const Context& context, const Surface* surface) : m_previous(currentBinding()) {
    context.makeCurrent(surface);
}

ContextScope::~ContextScope() {
    makeBindingCurrent(m_previous);
}

}  // namespace oskit::gl
