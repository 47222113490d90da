/*
 * Creates an EGL window surface for an X11 window and reports its size, sets its swap interval and
 * swaps its buffers. The destructor checks the calling thread's current binding first. If that
 * binding uses this surface, the context is detached from it before the surface is destroyed.
 */
#include "oskit/gl/WindowSurface.h"

#include "oskit/gl/CurrentBinding.h"

namespace oskit::gl {

WindowSurface::WindowSurface(std::shared_ptr<Display> display, unsigned long x11Window)
    : m_display(std::move(display)), m_window(x11Window) {
    // A missing or headless display has no native windows, so construction throws instead.
    if (!m_display || m_display->isHeadless()) {
        throw GLError("a window surface needs a window-system display");
    }
    // For EGL_PLATFORM_X11_KHR the native window argument points at the Window id.
    m_surface = eglCreatePlatformWindowSurface(m_display->handle(), m_display->config(), &m_window, nullptr);
    if (m_surface == EGL_NO_SURFACE) {
        throw GLError("eglCreatePlatformWindowSurface failed: " + eglErrorName(eglGetError()));
    }
}

WindowSurface::~WindowSurface() {
    if (m_surface == EGL_NO_SURFACE) {
        return;
    }
    const Binding& current = currentBinding();
    // Only this thread's binding is checked, and a match on either the draw or the read side is
    // enough.
    if (current.draw == m_surface || current.read == m_surface) {
        // Keep the context current but take the surface away from it.
        Binding surfaceless{m_display->handle(), current.context, EGL_NO_SURFACE, EGL_NO_SURFACE};
        // If the driver refuses a context without surfaces, nothing is left current on this thread
        // instead.
        if (!makeBindingCurrent(surfaceless)) {
            surfaceless.context = EGL_NO_CONTEXT;
            makeBindingCurrent(surfaceless);
        }
    }
    eglDestroySurface(m_display->handle(), m_surface);
}

int WindowSurface::width() const {
    EGLint value = 0;
    // A failed query leaves value untouched, so 0 is returned then.
    eglQuerySurface(m_display->handle(), m_surface, EGL_WIDTH, &value);
    return value;
}

int WindowSurface::height() const {
    EGLint value = 0;
    eglQuerySurface(m_display->handle(), m_surface, EGL_HEIGHT, &value);
    return value;
}

bool WindowSurface::setSwapInterval(const Context& context, int interval) {
    // eglSwapInterval applies to the surface current on the calling thread, so the scope makes
    // this one current for the call and puts the previous binding back when it ends.
    ContextScope scope(context, this);
    return eglSwapInterval(m_display->handle(), interval) == EGL_TRUE;
}

bool WindowSurface::swapBuffers() {
    return eglSwapBuffers(m_display->handle(), m_surface) == EGL_TRUE;
}

}  // namespace oskit::gl
