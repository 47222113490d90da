#include "oskit/gl/Display.h"

#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "oskit/gl/CurrentBinding.h"
#include "oskit/gl/DriverMemory.h"

namespace oskit::gl {

namespace {

// eglInitialize/eglTerminate per EGLDisplay handle: EGL does not count them itself.
std::mutex g_displayMutex;
std::map<EGLDisplay, int>& displayUsers() {
    static std::map<EGLDisplay, int> users;
    return users;
}

// Keeps the GL drivers EGL has loaded in memory for the rest of the process. Terminating the
// last window-system display would unload them, and a driver keeps a few allocations that only its
// own data points at: unloaded, they become lost memory (LeakSanitizer reports them), and the next
// display loads the driver again.
void keepDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            if (path.ends_with("_dri.so") || path.find("/libgallium") != std::string_view::npos) {
                static_cast<std::vector<std::string>*>(found)->emplace_back(path);
            }
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers) {
        // The handle is never closed: the library stays for the process anyway.
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// The names requestThreadedDispatch set: written before any thread starts, read-only after.
std::vector<std::string>& driverVariables() {
    static std::vector<std::string> names;
    return names;
}

EGLint configAttrib(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

}  // namespace

std::string eglErrorName(EGLint error) {
    switch (error) {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CURRENT_SURFACE:
            return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_NATIVE_PIXMAP:
            return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW:
            return "EGL_BAD_NATIVE_WINDOW";
        case EGL_CONTEXT_LOST:
            return "EGL_CONTEXT_LOST";
        default:
            break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(error));
    return text;
}

bool hasExtension(const char* extensions, const char* name) {
    if (!extensions || !name || !*name) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startsWord = p == extensions || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

Display::Display(EGLDisplay display, bool headless) : m_display(display), m_headless(headless) {
    EGLint major = 0;
    EGLint minor = 0;
    std::lock_guard lock(g_displayMutex);
    if (!eglInitialize(display, &major, &minor)) {
        throw GLError("eglInitialize failed: " + eglErrorName(eglGetError()));
    }
    // Each eglInitialize of an initialised display is a no-op; count our users instead.
    ++displayUsers()[display];
    keepDriverFrameMemory();
    if (!headless) {
        keepDriversLoaded();
    }
    m_major = major;
    m_minor = minor;
}

Display::~Display() {
    std::lock_guard lock(g_displayMutex);
    auto& users = displayUsers();
    auto it = users.find(m_display);
    if (it != users.end() && --it->second == 0) {
        users.erase(it);
        if (m_headless) {
            // The surfaceless display stays initialised for the process: terminating it unloads
            // the driver, which costs a reload for the next display and turns the driver's cached
            // state into unreachable memory. A window-system display is terminated, as its native
            // connection is about to close.
            return;
        }
        // A context still current on this thread would keep the display's resources; release it.
        if (currentBinding().display == m_display) {
            releaseCurrentBinding();
        }
        eglTerminate(m_display);
    }
}

void Display::requestThreadedDispatch() {
    // The driver reads its "mesa_glthread" option from the environment when a display is
    // initialised, and announces such an override on standard error unless MESA_DEBUG says
    // "silent". A value the environment already has is left as it is.
    for (const auto& [name, value] :
         {std::pair{"mesa_glthread", "true"}, std::pair{"MESA_DEBUG", "silent"}}) {
        if (!std::getenv(name) && ::setenv(name, value, 0) == 0) {
            driverVariables().emplace_back(name);
        }
    }
}

const std::vector<std::string>& Display::processOnlyVariables() {
    return driverVariables();
}

std::shared_ptr<Display> Display::openHeadless() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!gl::hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        throw GLError("EGL has no EGL_MESA_platform_surfaceless");
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        throw GLError("no surfaceless EGL display: " + eglErrorName(eglGetError()));
    }
    std::shared_ptr<Display> result(new Display(display, true));
    if (!result->hasExtension("EGL_KHR_surfaceless_context")) {
        throw GLError("the surfaceless EGL display has no EGL_KHR_surfaceless_context");
    }
    result->chooseConfig(0);
    return result;
}

std::shared_ptr<Display> Display::openX11(void* xDisplay, int screen, unsigned long visualId) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!gl::hasExtension(clientExtensions, "EGL_KHR_platform_x11") &&
        !gl::hasExtension(clientExtensions, "EGL_EXT_platform_x11")) {
        throw GLError("EGL has no X11 platform");
    }
    const EGLAttrib attributes[] = {EGL_PLATFORM_X11_SCREEN_KHR, screen, EGL_NONE};
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, xDisplay, attributes);
    if (display == EGL_NO_DISPLAY) {
        throw GLError("no X11 EGL display: " + eglErrorName(eglGetError()));
    }
    std::shared_ptr<Display> result(new Display(display, false));
    result->chooseConfig(visualId);
    return result;
}

bool Display::hasExtension(const char* name) const {
    return gl::hasExtension(eglQueryString(m_display, EGL_EXTENSIONS), name);
}

EGLint Display::nativeVisualId() const {
    return m_headless ? 0 : configAttrib(m_display, m_config, EGL_NATIVE_VISUAL_ID);
}

void Display::chooseConfig(unsigned long visualId) {
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        throw GLError("eglBindAPI(EGL_OPENGL_ES_API) failed: " + eglErrorName(eglGetError()));
    }
    // Headless contexts never get a surface, so any surface type will do (0 matches every config).
    const EGLint surfaceType = m_headless ? 0 : EGL_WINDOW_BIT;
    const EGLint attributes[] = {
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_ES2_BIT,
        EGL_SURFACE_TYPE,
        surfaceType,
        EGL_COLOR_BUFFER_TYPE,
        EGL_RGB_BUFFER,
        EGL_RED_SIZE,
        8,
        EGL_GREEN_SIZE,
        8,
        EGL_BLUE_SIZE,
        8,
        EGL_DEPTH_SIZE,
        24,
        EGL_STENCIL_SIZE,
        8,
        EGL_NONE,
    };
    EGLint count = 0;
    if (!eglChooseConfig(m_display, attributes, nullptr, 0, &count) || count <= 0) {
        throw GLError("no EGL config for OpenGL ES 2 with RGBA8, depth 24 and stencil 8");
    }
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(m_display, attributes, configs.data(), count, &count);
    configs.resize(static_cast<std::size_t>(count));

    // Score: the window's visual first, then exactly 8 bits per channel, alpha 8, no multisampling,
    // the smallest depth/stencil that fits.
    EGLConfig best = nullptr;
    long bestScore = -1;
    for (EGLConfig config : configs) {
        auto attr = [&](EGLint a) { return configAttrib(m_display, config, a); };
        if (attr(EGL_RED_SIZE) != 8 || attr(EGL_GREEN_SIZE) != 8 || attr(EGL_BLUE_SIZE) != 8) {
            continue;
        }
        long score = 0;
        if (visualId != 0) {
            if (static_cast<unsigned long>(attr(EGL_NATIVE_VISUAL_ID)) != visualId) {
                continue;
            }
        }
        if (attr(EGL_ALPHA_SIZE) == 8)
            score += 1000;
        if (attr(EGL_SAMPLES) == 0)
            score += 100;
        if (attr(EGL_DEPTH_SIZE) == 24)
            score += 10;
        if (attr(EGL_STENCIL_SIZE) == 8)
            score += 1;
        if (score > bestScore) {
            bestScore = score;
            best = config;
        }
    }
    if (!best) {
        throw GLError("no EGL config matches the window's X visual 0x" + [&] {
            char text[32];
            std::snprintf(text, sizeof text, "%lx", visualId);
            return std::string(text);
        }());
    }
    m_config = best;
}

}  // namespace oskit::gl
