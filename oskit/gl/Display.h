#pragma once

#include <EGL/egl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace oskit::gl {

// Thrown when an EGL or GL object cannot be made.
class GLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name of an EGL error code ("EGL_BAD_MATCH"), or the code in hex.
std::string eglErrorName(EGLint error);

// True when `name` is one of the space-separated words of `extensions` (a null list gives false).
bool hasExtension(const char* extensions, const char* name);

// An initialised EGL display and the one config every context and surface on it uses:
// OpenGL ES 2 renderable, RGBA8 (alpha may be 0 for a window whose visual has none), depth 24,
// stencil 8. Contexts and surfaces keep their display alive through a shared pointer.
//
// The same native display gives the same EGLDisplay handle; its users are counted in this process,
// so several Display objects may share it. The last user of an X11 display terminates it (before
// the X connection closes); the headless display stays initialised for the life of the process.
class Display {
public:
    // A display with no window system (EGL_PLATFORM_SURFACELESS_MESA): contexts are made current
    // without a surface and draw into framebuffer objects.
    static std::shared_ptr<Display> openHeadless();

    // The display of an X11 connection (`xDisplay` is an Xlib Display*, null for EGL's own
    // connection to $DISPLAY) on `screen`. When `visualId` is not 0 the config must render to
    // windows of that X visual.
    static std::shared_ptr<Display> openX11(void* xDisplay, int screen, unsigned long visualId);

    // Asks the GL driver to run each context's calls on a thread of its own (Mesa's threaded
    // dispatch): the calling thread only records them, and waits for that thread only where an
    // answer or a read-back needs it. The request goes through this process's environment, so
    // call it in main before any thread starts (setenv while another thread reads the
    // environment is a data race); it holds for every display opened after. One made in the
    // environment ("mesa_glthread") wins.
    static void requestThreadedDispatch();
    // The environment variables requestThreadedDispatch set: this process's own, which the
    // programs it starts (web engines, X servers, browsers) are not to inherit.
    static const std::vector<std::string>& processOnlyVariables();

    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    EGLDisplay handle() const { return m_display; }
    EGLConfig config() const { return m_config; }
    bool isHeadless() const { return m_headless; }
    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }
    // The display's extension list has `name`.
    bool hasExtension(const char* name) const;
    // The config's EGL_NATIVE_VISUAL_ID (0 headless).
    EGLint nativeVisualId() const;

private:
    Display(EGLDisplay display, bool headless);
    void chooseConfig(unsigned long visualId);

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    bool m_headless = false;
    int m_major = 0;
    int m_minor = 0;
};

}  // namespace oskit::gl
