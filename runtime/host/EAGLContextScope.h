#pragma once

#include <EGL/egl.h>

namespace tavix {

// Swaps the runtime's platform GL context in and out around every entry from platform code: enter
// remembers what the host had current and puts back what the runtime had current when it last
// left; exit does the reverse. Pairs nest strictly on the main thread.
class EAGLContextScope {
public:
    EAGLContextScope();

    void enterNativeContext();
    void exitNativeContext();

    // What is current on this thread (display, context, surfaces); none when nothing is.
    struct Binding {
        EGLDisplay display = EGL_NO_DISPLAY;
        EGLContext context = EGL_NO_CONTEXT;
        EGLSurface draw = EGL_NO_SURFACE;
        EGLSurface read = EGL_NO_SURFACE;
        bool operator==(const Binding&) const = default;
    };
    static Binding currentBinding();

    const Binding& otherContext() const { return m_other; }
    const Binding& myContext() const { return m_mine; }

private:
    static void makeCurrent(const Binding& binding, EGLDisplay fallbackDisplay);

    Binding m_other;
    Binding m_mine;
};

}  // namespace tavix
