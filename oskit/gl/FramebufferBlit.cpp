/*
 * Looks up glBlitFramebuffer only when the current context's version string names OpenGL ES 3 to
 * 9, else gives null.
 */
#include "oskit/gl/FramebufferBlit.h"

#include <EGL/egl.h>

#include <cstring>

namespace oskit::gl {

BlitFramebufferFunction framebufferBlitFunction() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr const char kPrefix[] = "OpenGL ES ";
    // The single digit after the prefix decides: "OpenGL ES 3.2" passes, "OpenGL ES 2.0" does not.
    if (!version || std::strncmp(version, kPrefix, sizeof kPrefix - 1) != 0 ||
        version[sizeof kPrefix - 1] < '3' || version[sizeof kPrefix - 1] > '9') {
        return nullptr;
    }
    return reinterpret_cast<BlitFramebufferFunction>(eglGetProcAddress("glBlitFramebuffer"));
}

}  // namespace oskit::gl
