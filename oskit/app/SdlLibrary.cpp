// SDL2 is opened when a window, an alert or the desktop clipboard first needs it, not when the
// program starts: with the sound, input and window-system libraries it brings, it is some thirty
// shared libraries that a headless run never uses, each loaded and relocated at every start. The
// SDL functions the toolkit calls are defined here and call the library's own, found by name in
// the library once it is open; a function the library lacks (or a library that cannot be opened)
// answers as SDL does on failure. The program is not linked with SDL, so these are the only
// definitions of these names in it.

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

std::atomic<void*> g_handle{nullptr};
std::string g_loadError;

void* openLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen(kLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            g_loadError = std::string("cannot load ") + kLibrary + (error ? std::string(": ") + error : "");
        }
        g_handle = handle;
    });
    return g_handle;
}

// The library's `name`, opening the library when it is not open yet.
template <typename Function>
Function loaded(const char* name) {
    void* handle = openLibrary();
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

// The library's `name` when the library is open already.
template <typename Function>
Function ifLoaded(const char* name) {
    void* handle = g_handle;
    return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

}  // namespace

extern "C" {

const char* SDL_GetError() {
    static const auto real = loaded<decltype(&SDL_GetError)>("SDL_GetError");
    return real ? real() : g_loadError.c_str();
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static const auto real = loaded<decltype(&SDL_CreateWindow)>("SDL_CreateWindow");
    return real ? real(title, x, y, w, h, flags) : nullptr;
}

void SDL_DestroyWindow(SDL_Window* window) {
    static const auto real = loaded<decltype(&SDL_DestroyWindow)>("SDL_DestroyWindow");
    if (real) {
        real(window);
    }
}

char* SDL_GetClipboardText() {
    static const auto real = loaded<decltype(&SDL_GetClipboardText)>("SDL_GetClipboardText");
    return real ? real() : nullptr;
}

int SDL_GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
    static const auto real = loaded<decltype(&SDL_GetCurrentDisplayMode)>("SDL_GetCurrentDisplayMode");
    return real ? real(displayIndex, mode) : -1;
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    static const auto real = loaded<decltype(&SDL_GetDisplayUsableBounds)>("SDL_GetDisplayUsableBounds");
    return real ? real(displayIndex, rect) : -1;
}

int SDL_GetWindowDisplayIndex(SDL_Window* window) {
    static const auto real = loaded<decltype(&SDL_GetWindowDisplayIndex)>("SDL_GetWindowDisplayIndex");
    return real ? real(window) : -1;
}

Uint32 SDL_GetWindowID(SDL_Window* window) {
    static const auto real = loaded<decltype(&SDL_GetWindowID)>("SDL_GetWindowID");
    return real ? real(window) : 0;
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    static const auto real = loaded<decltype(&SDL_GetWindowSize)>("SDL_GetWindowSize");
    if (real) {
        real(window, w, h);
    }
}

void SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h) {
    static const auto real = loaded<decltype(&SDL_GetWindowSizeInPixels)>("SDL_GetWindowSizeInPixels");
    if (real) {
        real(window, w, h);
    }
}

Uint8 SDL_EventState(Uint32 type, int state) {
    static const auto real = loaded<decltype(&SDL_EventState)>("SDL_EventState");
    return real ? real(type, state) : SDL_DISABLE;
}

SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
    static const auto real = loaded<decltype(&SDL_GetWindowWMInfo)>("SDL_GetWindowWMInfo");
    return real ? real(window, info) : SDL_FALSE;
}

SDL_bool SDL_HasClipboardText() {
    static const auto real = loaded<decltype(&SDL_HasClipboardText)>("SDL_HasClipboardText");
    return real ? real() : SDL_FALSE;
}

int SDL_InitSubSystem(Uint32 flags) {
    static const auto real = loaded<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
    return real ? real(flags) : -1;
}

int SDL_PollEvent(SDL_Event* event) {
    static const auto real = loaded<decltype(&SDL_PollEvent)>("SDL_PollEvent");
    return real ? real(event) : 0;
}

int SDL_PeepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 minType, Uint32 maxType) {
    static const auto real = loaded<decltype(&SDL_PeepEvents)>("SDL_PeepEvents");
    return real ? real(events, count, action, minType, maxType) : -1;
}

int SDL_SetClipboardText(const char* text) {
    static const auto real = loaded<decltype(&SDL_SetClipboardText)>("SDL_SetClipboardText");
    return real ? real(text) : -1;
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
    static const auto real = loaded<decltype(&SDL_SetHint)>("SDL_SetHint");
    return real ? real(name, value) : SDL_FALSE;
}

SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
    static const auto real = loaded<decltype(&SDL_SetHintWithPriority)>("SDL_SetHintWithPriority");
    return real ? real(name, value, priority) : SDL_FALSE;
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    static const auto real = loaded<decltype(&SDL_SetWindowSize)>("SDL_SetWindowSize");
    if (real) {
        real(window, w, h);
    }
}

int SDL_ShowMessageBox(const SDL_MessageBoxData* messageboxdata, int* buttonid) {
    static const auto real = loaded<decltype(&SDL_ShowMessageBox)>("SDL_ShowMessageBox");
    return real ? real(messageboxdata, buttonid) : -1;
}

void SDL_ShowWindow(SDL_Window* window) {
    static const auto real = loaded<decltype(&SDL_ShowWindow)>("SDL_ShowWindow");
    if (real) {
        real(window);
    }
}

void SDL_StartTextInput() {
    static const auto real = loaded<decltype(&SDL_StartTextInput)>("SDL_StartTextInput");
    if (real) {
        real();
    }
}

void SDL_StopTextInput() {
    static const auto real = loaded<decltype(&SDL_StopTextInput)>("SDL_StopTextInput");
    if (real) {
        real();
    }
}

void SDL_free(void* mem) {
    static const auto real = loaded<decltype(&SDL_free)>("SDL_free");
    if (real) {
        real(mem);
    }
}

// Asking what is started, or ending it, never opens the library: without it nothing was started.
Uint32 SDL_WasInit(Uint32 flags) {
    const auto real = ifLoaded<decltype(&SDL_WasInit)>("SDL_WasInit");
    return real ? real(flags) : 0;
}

void SDL_QuitSubSystem(Uint32 flags) {
    const auto real = ifLoaded<decltype(&SDL_QuitSubSystem)>("SDL_QuitSubSystem");
    if (real) {
        real(flags);
    }
}

void SDL_Quit() {
    const auto real = ifLoaded<decltype(&SDL_Quit)>("SDL_Quit");
    if (real) {
        real();
    }
}

}  // extern "C"
