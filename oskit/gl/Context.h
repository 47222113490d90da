#pragma once

#include <EGL/egl.h>

#include <memory>

#include "oskit/gl/CurrentBinding.h"
#include "oskit/gl/Display.h"

namespace oskit::gl {

// Something a context can draw into on screen (a window surface). Contexts can also be made
// current without one (EGL_KHR_surfaceless_context) and draw into framebuffer objects.
class Surface {
public:
    virtual ~Surface() = default;
    virtual EGLSurface handle() const = 0;
    virtual const std::shared_ptr<Display>& display() const = 0;
};

// An OpenGL ES 2 context (EGL_CONTEXT_CLIENT_VERSION 2), the stand-in for an EAGLContext. Made with
// a share parent it shares textures, renderbuffers, buffers, shaders and programs with the parent
// and with everything the parent shares with (one "sharegroup"); framebuffer objects are never
// shared in GLES2. Destroying a context that is current on this thread releases it first.
// A context must only be current on one thread at a time; all of the project's GL work is on the
// main thread.
class Context {
public:
    // A root context on `display`, or one sharing objects with `shareWith` (same display).
    explicit Context(std::shared_ptr<Display> display, const Context* shareWith = nullptr);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    EGLContext handle() const { return m_context; }
    Display& display() const { return *m_display; }
    const std::shared_ptr<Display>& displayPtr() const { return m_display; }
    // The context this one shares with (none for a root); only meaningful while it lives.
    const Context* shareParent() const { return m_shareParent; }

    // Makes this context current on the calling thread, drawing to `surface` or to no surface.
    // Throws GLError when EGL refuses.
    void makeCurrent(const Surface* surface = nullptr) const;
    // This context is the calling thread's current one (from the thread's recorded binding, no
    // EGL query).
    bool isCurrent() const;
    // Releases the calling thread's current context, whatever it is.
    static void clearCurrent();

    // The owner of this context's GL state lends it to other drawing code until it takes it back
    // (reclaimState), and then issues its own state whole again. Code drawing on a lent context
    // sets what it needs and puts nothing back, so it asks GL nothing (every query waits for all
    // the GL work queued before it). A context starts, and is destroyed, not lent.
    void lendState() const;
    void reclaimState() const;
    // Whether the calling thread's current context has its state lent (no EGL query).
    static bool currentStateLent();

private:
    std::shared_ptr<Display> m_display;
    const Context* m_shareParent = nullptr;
    EGLContext m_context = EGL_NO_CONTEXT;
};

// Makes a context (and surface) current for the life of the scope and then puts back whatever was
// current before: display, context, draw and read surfaces; or no context. Scopes nest; they must
// end in the reverse order on the thread that made them.
class ContextScope {
public:
    explicit ContextScope(const Context& context, const Surface* surface = nullptr);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    Binding m_previous;
};

}  // namespace oskit::gl
