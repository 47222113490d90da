#pragma once

#include <memory>

#include "oskit/gl/Context.h"

namespace oskit::gl {

// An EGL window surface for an X11 window (eglCreatePlatformWindowSurface), made with the display's
// config. Its default framebuffer is GL name 0 while a context is current with it.
class WindowSurface final : public Surface {
public:
    // `x11Window` is the X11 Window id (an XID).
    WindowSurface(std::shared_ptr<Display> display, unsigned long x11Window);
    ~WindowSurface() override;
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    EGLSurface handle() const override { return m_surface; }
    const std::shared_ptr<Display>& display() const override { return m_display; }

    // The surface's current size in pixels (follows the window).
    int width() const;
    int height() const;

    // Sets the swap interval (1 = wait for one vertical refresh per swap, 0 = none). The context is
    // made current with this surface for the call (and the previous one restored).
    bool setSwapInterval(const Context& context, int interval);
    // Presents the back buffer. The calling thread's current context must be current with this surface.
    bool swapBuffers();

private:
    std::shared_ptr<Display> m_display;
    EGLSurface m_surface = EGL_NO_SURFACE;
    unsigned long m_window = 0;
};

}  // namespace oskit::gl
