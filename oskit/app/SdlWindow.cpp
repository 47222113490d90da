// The SDL2 host window. SDL makes the X11 window (without SDL_WINDOW_OPENGL); the EGL window
// surface is made here on the same X connection, with a config whose visual is the window's. With a
// software GL the root context draws into framebuffer objects instead, shown through shared memory.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "oskit/app/HostWindow.h"
#include "oskit/app/OffscreenScreen.h"
#include "oskit/app/PresentThread.h"
#include "oskit/app/ShmPresenter.h"
#include "oskit/app/XErrorTrap.h"
#include "oskit/gl/Renderer.h"
#include "oskit/gl/WindowSurface.h"

namespace oskit {

namespace {

struct X11Window {
    ::Display* display = nullptr;
    ::Window window = 0;
    int screen = 0;
    unsigned long visualId = 0;
};

X11Window x11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) {
        throw std::runtime_error(std::string("SDL_GetWindowWMInfo failed: ") + SDL_GetError());
    }
    if (info.subsystem != SDL_SYSWM_X11) {
        throw std::runtime_error("the SDL window is not an X11 window");
    }
    X11Window result;
    result.display = info.info.x11.display;
    result.window = info.info.x11.window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(result.display, result.window, &attributes)) {
        result.visualId = XVisualIDFromVisual(attributes.visual);
        result.screen = XScreenNumberOfScreen(attributes.screen);
    } else {
        result.screen = DefaultScreen(result.display);
    }
    return result;
}

// Whether the frame goes through shared memory: TAVIX_PRESENT=shm or =gl decides; otherwise shared
// memory with a software GL, whose own present writes every frame down the X socket (1,000 sprites
// in an 800x600 window: about half the frames a second of shared memory), and the window surface
// with a hardware driver, whose present stays on the GPU.
bool presentsThroughSharedMemory(const gl::Context& root) {
    if (const char* choice = std::getenv("TAVIX_PRESENT"); choice && *choice) {
        return std::strcmp(choice, "shm") == 0;
    }
    gl::ContextScope scope(root);
    return gl::isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// Whether frames are read back and put from a thread of their own (TAVIX_PRESENT_THREAD=0 turns it
// off): the thread that draws then never waits for the driver to finish a frame, nor for the
// read-back and the put, and four storages take turns: one drawn, one drawn by the driver, one read,
// and one more, so a read held up for a moment (the thread or the X server kept off the processor)
// does not hold up the drawing at once.
bool presentsFromThread() {
    const char* choice = std::getenv("TAVIX_PRESENT_THREAD");
    return !choice || std::strcmp(choice, "0") != 0;
}

// Whether the present thread reads frames from window storages in memory of ours, where the
// driver can draw there (TAVIX_PRESENT_MEMORY=0 turns it off): it then reads a frame without the
// driver's read-back, which copies the frame once more.
bool presentsFromMemory() {
    const char* choice = std::getenv("TAVIX_PRESENT_MEMORY");
    return !choice || std::strcmp(choice, "0") != 0;
}

class SdlWindow final : public HostWindow {
public:
    SdlWindow(const std::string& title, double pointWidth, double pointHeight, double scale, bool fitToWorkArea)
        : HostWindow(scale), m_fitToWorkArea(fitToWorkArea) {
        // The EGL surface is made for an X11 window: keep SDL off Wayland (XWayland serves X11).
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(std::string("cannot open a display: ") + SDL_GetError());
        }
        m_videoInitialised = true;
        try {
            createWindow(title, pointWidth, pointHeight);
            X11Window x11 = x11WindowOf(m_window);
            try {
                m_display = gl::Display::openX11(x11.display, x11.screen, x11.visualId);
            } catch (const gl::GLError&) {
                // No config for the window's visual: make the window again with the visual of a
                // config that fits.
                m_display = gl::Display::openX11(x11.display, x11.screen, 0);
                const std::string visual = std::to_string(m_display->nativeVisualId());
                SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual.c_str());
                SDL_DestroyWindow(m_window);
                m_window = nullptr;
                createWindow(title, pointWidth, pointHeight);
                SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, "");
                x11 = x11WindowOf(m_window);
            }
            m_x11Window = x11.window;
            m_x11Display = x11.display;
            // Another X client may destroy the window at any moment, and SDL may name it in a
            // request before the destroy notice comes in (a window manager's unmap and focus
            // changes come first): the server's "no such window" errors would then end the program
            // through SDL's last-resort handler. They are expected; the notice ends it cleanly.
            m_windowErrors.emplace(m_x11Display, XErrorTrap::Filter{m_x11Window, {BadWindow, BadDrawable}});
        } catch (...) {
            release();
            throw;
        }
        m_windowId = SDL_GetWindowID(m_window);
        // The window system's own events, to see another program destroy the window.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }

    ~SdlWindow() override { release(); }

    bool isHeadless() const override { return false; }
    const std::shared_ptr<gl::Display>& glDisplay() const override { return m_display; }

    void attach(const gl::Context& root) override {
        detach();
        m_root = &root;
        if (presentsThroughSharedMemory(root)) {
            if (presentsFromThread()) {
                m_thread = PresentThread::start(root, DisplayString(m_x11Display), m_x11Window);
            }
            if (!m_thread) {
                m_shm = ShmPresenter::create(m_x11Display, m_x11Window);
            }
        }
        if (offscreen()) {
            m_screen.attach(root, pixelWidth(), pixelHeight(), m_thread ? 4 : 2, m_thread && presentsFromMemory());
        } else {
            m_surface = std::make_unique<gl::WindowSurface>(m_display, m_x11Window);
            setSwapInterval(1);
        }
        SDL_ShowWindow(m_window);
        m_lastWidth = pixelWidth();
        m_lastHeight = pixelHeight();
    }

    void detach() override {
        m_thread.reset();  // before the storages it reads go
        m_unshown = false;
        m_pending.reset();
        m_surface.reset();
        m_screen.detach();
        m_shm.reset();
        m_root = nullptr;
    }

    const gl::Surface* surface() const override { return m_surface.get(); }
    GLuint framebuffer() const override { return offscreen() ? m_screen.framebuffer() : 0; }

    GLuint drawableFramebuffer(bool keepPicture) override {
        if (m_thread) {
            m_thread->fenceHandedOver();  // a new frame's drawing starts
        }
        const int shown = m_screen.shownColorStorage();
        if (!m_thread || !m_thread->isReading(shown)) {
            return framebuffer();
        }
        // The window is still reading the shown picture: the next one is drawn in another storage.
        const int next = nextColorStorage();
        colorStorage(next);
        if (!keepPicture || m_screen.copyPicture(shown, next)) {
            m_screen.showColorStorage(next);
        } else {
            waitUntilRead(shown);
        }
        return framebuffer();
    }

    int pixelWidth() const override {
        int width = 0;
        int height = 0;
        SDL_GetWindowSizeInPixels(m_window, &width, &height);
        return width;
    }
    int pixelHeight() const override {
        int width = 0;
        int height = 0;
        SDL_GetWindowSizeInPixels(m_window, &width, &height);
        return height;
    }

    double refreshRate() const override {
        SDL_DisplayMode mode;
        const int index = SDL_GetWindowDisplayIndex(m_window);
        if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0) {
            return mode.refresh_rate;
        }
        return 60.0;
    }

    void present() override {
        if (m_thread) {
            handOver(false);
            finishPresent();
        } else if (m_shm) {
            finishPresent();
            m_shm->present(m_screen.framebuffer(), pixelWidth(), pixelHeight());
        } else if (m_surface) {
            m_surface->swapBuffers();
        }
    }

    // The frame is read at the next present, while the driver's threads still draw that one (the
    // read of a frame otherwise waits for them first). Handed to the present thread, it is told
    // drawn at the next frame's first drawing (or after a turn of the loop without one).
    void presentLater() override {
        if (m_thread) {
            handOver(true);
            return;
        }
        if (!m_shm) {
            present();
            return;
        }
        finishPresent();
        glFlush();  // drawn by the driver meanwhile
        m_pending = PendingFrame{m_screen.shownColorStorage(), m_screen.framebuffer(), pixelWidth(), pixelHeight()};
        m_pendingSeenByPump = false;
    }

    void finishPresent() override {
        if (m_thread) {
            if (m_unshown && !m_thread->waitUntilShown()) {
                std::fprintf(stderr, "the window's present is late\n");
            }
            m_unshown = false;
            return;
        }
        if (m_pending) {
            const PendingFrame frame = *m_pending;
            m_pending.reset();
            m_shm->present(frame.framebuffer, frame.width, frame.height);
        }
    }

    // The surface's config is fixed: it is opaque when it has no alpha bits. The X window shows
    // framebuffer objects solid whatever they hold.
    bool setOpaqueStorage(bool opaque) override {
        if (offscreen()) {
            m_screen.setOpaque(opaque);
            return opaque;
        }
        EGLint alpha = 0;
        return eglGetConfigAttrib(m_display->handle(), m_display->config(), EGL_ALPHA_SIZE, &alpha) == EGL_TRUE &&
               alpha == 0;
    }

    GLuint colorStorage(int index) override {
        if (m_thread) {
            m_thread->fenceHandedOver();  // a new frame's drawing starts
            const GLuint storage = m_screen.colorStorage(index);
            if (storage && m_thread->isReading(index)) {
                waitUntilRead(index);
                if (index == m_screen.shownColorStorage()) {
                    finishPresent();  // drawn over: the picture in it reaches the window first
                }
            }
            return storage;
        }
        if (!m_shm) {
            return 0;
        }
        // Lent to be drawn into: a frame waiting in it is shown first.
        if (m_pending && m_pending->storage == index) {
            finishPresentInRootContext();
        }
        return m_screen.colorStorage(index);
    }
    int shownColorStorage() const override { return offscreen() ? m_screen.shownColorStorage() : 0; }
    void showColorStorage(int index) override {
        if (offscreen()) {
            m_screen.showColorStorage(index);
        }
    }
    int nextColorStorage() const override {
        // In turn: the storage after the shown one was handed over longest ago. One the window
        // still reads is passed over for a later one it has read (one never handed over, or
        // handed over out of turn): the frame is drawn at once.
        const int count = m_screen.storageCount();
        const int shown = shownColorStorage();
        for (int step = 1; step < count; ++step) {
            const int storage = (shown + step) % count;
            if (!colorStorageBusy(storage)) {
                return storage;
            }
        }
        return (shown + 1) % count;
    }
    bool colorStorageBusy(int index) const override { return m_thread && m_thread->isReading(index); }
    gl::Image readPicture() const override {
        if (m_thread) {
            // The driver maps a storage for one reader at a time.
            waitUntilRead(m_screen.shownColorStorage());
        }
        return offscreen() ? m_screen.readPicture() : HostWindow::readPicture();
    }

    void setSwapInterval(int interval) override {
        if (m_surface && m_root) {
            m_surface->setSwapInterval(*m_root, interval);
        }
    }

    void resize(double pointWidth, double pointHeight) override {
        SDL_SetWindowSize(m_window, toPixels(pointWidth, scale()), toPixels(pointHeight, scale()));
    }

    void setTextInputActive(bool active) override {
        if (active) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }

    void* sdlWindow() const override { return m_window; }

    void pumpEvents() override {
        SDL_Event event;
        if (windowSystemQuiet()) {
            // Only what SDL queued itself (window changes asked for, events pushed by others).
            while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
                handle(event);
            }
        } else {
            while (SDL_PollEvent(&event)) {
                handle(event);
            }
            m_lastFullPump = std::chrono::steady_clock::now();
        }
        // A frame left waiting through a whole turn of the loop (no frame came after it) is shown.
        if (m_pending && m_pendingSeenByPump) {
            finishPresentInRootContext();
        }
        if (m_thread && m_thread->awaitsFence() && m_pendingSeenByPump) {
            m_thread->fenceHandedOver();
        }
        m_pendingSeenByPump = true;
    }

private:
    void createWindow(const std::string& title, double pointWidth, double pointHeight) {
        int width = toPixels(pointWidth, scale());
        int height = toPixels(pointHeight, scale());
        int x = SDL_WINDOWPOS_CENTERED;
        int y = SDL_WINDOWPOS_CENTERED;
        SDL_Rect area;
        if (m_fitToWorkArea && SDL_GetDisplayUsableBounds(0, &area) == 0) {
            const FittedSize fitted = fitInside(width, height, area.w, area.h);
            width = fitted.width;
            height = fitted.height;
            x = area.x + (area.w - width) / 2;
            y = area.y + (area.h - height) / 2;
        }
        m_window = SDL_CreateWindow(title.c_str(), x, y, width, height,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) {
            throw std::runtime_error(std::string("cannot make a window: ") + SDL_GetError());
        }
    }

    bool offscreen() const { return m_thread || m_shm; }

    // Whether SDL's pump would find nothing new: no X event queued or on its way, and a whole pump
    // not long ago. A pump reads the X socket some four times even when it holds nothing (the
    // main thread's most frequent system call in an empty frame, measured); the regular whole one
    // still flushes what SDL asked of the server and does SDL's timed work.
    bool windowSystemQuiet() {
        if (!m_x11Display || XEventsQueued(m_x11Display, QueuedAlready) > 0) {
            return false;
        }
        pollfd socket{ConnectionNumber(m_x11Display), POLLIN, 0};
        if (::poll(&socket, 1, 0) != 0) {
            return false;
        }
        return std::chrono::steady_clock::now() - m_lastFullPump < kFullPumpInterval;
    }

    // Gives the shown storage's picture, drawn by the commands issued so far in the root context,
    // to the present thread; `later`: told drawn later (PresentThread::present).
    void handOver(bool later) {
        const int storage = m_screen.shownColorStorage();
        const gl::MemoryColorStorage* memory = m_screen.colorMemory(storage, pixelWidth(), pixelHeight());
        if (!m_thread->present(storage, m_screen.colorStorage(storage), pixelWidth(), pixelHeight(),
                               memory ? memory->pixels() : nullptr, memory ? memory->rowStride() : 0, later)) {
            std::fprintf(stderr, "the window cannot hand a frame over\n");
            return;
        }
        m_unshown = true;
        m_pendingSeenByPump = false;
    }

    void waitUntilRead(int storage) const {
        if (!m_thread->waitUntilRead(storage)) {
            std::fprintf(stderr, "the window's present is late; drawing on\n");
        }
    }

    void finishPresentInRootContext() {
        if (m_pending && m_root) {
            gl::ContextScope scope(*m_root);
            finishPresent();
        }
    }

    void release() {
        detach();
        m_display.reset();  // terminates EGL while SDL's X connection is still open
        if (m_window) {
            if (m_x11WindowGone) {
                // SDL hides a window before destroying it and then waits, with no time limit, for
                // the server's unmap notice; a window that is gone may still read as mapped (its
                // attributes cannot be fetched), and no notice ever comes. This one ends the wait.
                XEvent unmapped{};
                unmapped.xunmap.type = UnmapNotify;
                unmapped.xunmap.display = m_x11Display;
                unmapped.xunmap.window = m_x11Window;
                unmapped.xunmap.event = m_x11Window;
                XPutBackEvent(m_x11Display, &unmapped);
            }
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
        }
        if (m_windowErrors) {
            XSync(m_x11Display, False);  // errors about the window's last requests are caught first
            m_windowErrors.reset();
        }
        m_x11WindowGone = false;
        if (m_videoInitialised) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            m_videoInitialised = false;
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
                SDL_Quit();  // also closes SDL's D-Bus connection
            }
        }
    }

    void setActive(bool active) {
        if (active == m_active) {
            return;
        }
        if (!active) {
            cancelTouches();
        }
        m_active = active;
        if (delegate()) {
            delegate()->hostActiveChanged(active);
        }
    }

    void sendTouch(TouchPhase phase, std::int64_t id, float x, float y) {
        if (!delegate()) {
            return;
        }
        TouchEvent event;
        event.phase = phase;
        event.touches.push_back(Touch{id, x, y});
        delegate()->hostTouch(event);
    }

    // Window coordinates to pixels (they differ only where the window system scales).
    void toPixelsXY(int x, int y, float& px, float& py) const {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        px = width > 0 ? static_cast<float>(x) * pixelWidth() / width : static_cast<float>(x);
        py = height > 0 ? static_cast<float>(y) * pixelHeight() / height : static_cast<float>(y);
    }

    void cancelTouches() {
        if (m_mouseTouch != 0) {
            sendTouch(TouchPhase::Cancelled, m_mouseTouch, m_mouseX, m_mouseY);
            m_mouseTouch = 0;
        }
        for (const auto& [finger, touch] : m_fingers) {
            sendTouch(TouchPhase::Cancelled, touch.id, touch.x, touch.y);
        }
        m_fingers.clear();
    }

    void handleWindowEvent(const SDL_WindowEvent& event) {
        if (event.windowID != m_windowId) {
            return;
        }
        switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: {
            const int width = pixelWidth();
            const int height = pixelHeight();
            if (width != m_lastWidth || height != m_lastHeight) {
                m_lastWidth = width;
                m_lastHeight = height;
                if (m_thread) {
                    waitUntilRead(-1);  // read at the size it was drawn at
                    m_screen.resize(width, height);
                } else if (m_shm) {
                    finishPresentInRootContext();  // read at the size it was drawn at
                    m_screen.resize(width, height);
                }
                if (delegate()) {
                    delegate()->hostResized();
                }
            }
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            // A picture that stays (nothing is drawn until something changes) is put back.
            if (m_thread) {
                m_thread->repaint();
            } else if (m_shm) {
                m_shm->repaint();
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            setActive(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            setActive(false);
            break;
        default:
            break;
        }
    }

    // Another X client destroying the window (no close request comes first) ends the program as
    // closing it does: nothing is shown anywhere any more.
    void handleWindowSystemEvent(const SDL_SysWMmsg& message) {
        if (message.subsystem != SDL_SYSWM_X11) {
            return;
        }
        const XEvent& event = message.msg.x11.event;
        if (event.type == DestroyNotify && event.xdestroywindow.window == m_x11Window && !m_x11WindowGone) {
            m_x11WindowGone = true;
            // What the program does while it winds down (its last frame, SDL's own destroy) still
            // names the window: every error about it is expected now.
            if (m_windowErrors) {
                m_windowErrors->setFilter({m_x11Window, {}});
            }
            if (delegate()) {
                delegate()->hostQuitRequested();
            }
        }
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            if (delegate()) {
                delegate()->hostQuitRequested();
            }
            break;
        case SDL_APP_LOWMEMORY:
            if (delegate()) {
                delegate()->hostMemoryWarning();
            }
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            break;
        case SDL_SYSWMEVENT:
            handleWindowSystemEvent(*event.syswm.msg);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                m_mouseTouch == 0) {
                m_mouseTouch = m_nextTouchId++;
                toPixelsXY(event.button.x, event.button.y, m_mouseX, m_mouseY);
                sendTouch(TouchPhase::Began, m_mouseTouch, m_mouseX, m_mouseY);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && m_mouseTouch != 0) {
                toPixelsXY(event.motion.x, event.motion.y, m_mouseX, m_mouseY);
                sendTouch(TouchPhase::Moved, m_mouseTouch, m_mouseX, m_mouseY);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                m_mouseTouch != 0) {
                toPixelsXY(event.button.x, event.button.y, m_mouseX, m_mouseY);
                sendTouch(TouchPhase::Ended, m_mouseTouch, m_mouseX, m_mouseY);
                m_mouseTouch = 0;
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID && event.wheel.windowID == m_windowId && delegate()) {
                WheelEvent wheel;
                toPixelsXY(event.wheel.mouseX, event.wheel.mouseY, wheel.x, wheel.y);
                // The wheel's "away from the user" is up; natural scrolling flips it.
                const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                wheel.deltaX = flip * event.wheel.preciseX;
                wheel.deltaY = -flip * event.wheel.preciseY;
                delegate()->hostWheel(wheel);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const float x = event.tfinger.x * static_cast<float>(pixelWidth());
            const float y = event.tfinger.y * static_cast<float>(pixelHeight());
            auto it = m_fingers.find(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                if (it == m_fingers.end()) {
                    Touch touch{m_nextTouchId++, x, y};
                    m_fingers[event.tfinger.fingerId] = touch;
                    sendTouch(TouchPhase::Began, touch.id, x, y);
                }
            } else if (it != m_fingers.end()) {
                it->second.x = x;
                it->second.y = y;
                const std::int64_t id = it->second.id;
                if (event.type == SDL_FINGERUP) {
                    m_fingers.erase(it);
                    sendTouch(TouchPhase::Ended, id, x, y);
                } else {
                    sendTouch(TouchPhase::Moved, id, x, y);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (delegate()) {
                KeyEvent key;
                key.pressed = event.type == SDL_KEYDOWN;
                key.repeat = event.key.repeat != 0;
                key.keyCode = event.key.keysym.sym;
                key.scanCode = event.key.keysym.scancode;
                key.modifiers = event.key.keysym.mod;
                delegate()->hostKey(key);
            }
            break;
        case SDL_TEXTINPUT:
            if (delegate()) {
                TextInputEvent text;
                text.kind = TextInputEvent::Kind::Commit;
                text.text = event.text.text;
                delegate()->hostTextInput(text);
            }
            break;
        case SDL_TEXTEDITING:
            if (delegate()) {
                TextInputEvent text;
                text.kind = TextInputEvent::Kind::Composition;
                text.text = event.edit.text;
                text.cursor = event.edit.start;
                text.selectionLength = event.edit.length;
                delegate()->hostTextInput(text);
            }
            break;
        default:
            break;
        }
    }

    // At least this often the pump is SDL's whole one, whatever the X socket shows.
    static constexpr std::chrono::milliseconds kFullPumpInterval{4};

    bool m_videoInitialised = false;
    std::chrono::steady_clock::time_point m_lastFullPump{};
    bool m_fitToWorkArea = false;
    SDL_Window* m_window = nullptr;
    std::uint32_t m_windowId = 0;
    unsigned long m_x11Window = 0;
    ::Display* m_x11Display = nullptr;
    bool m_x11WindowGone = false;  // destroyed by another X client
    std::optional<XErrorTrap> m_windowErrors;  // the server's errors about the window
    std::shared_ptr<gl::Display> m_display;
    std::unique_ptr<gl::WindowSurface> m_surface;
    // Set when frames go through shared memory: from a thread of their own, or else from here.
    std::unique_ptr<PresentThread> m_thread;
    bool m_unshown = false;  // frames handed to the thread may not be on the window yet
    std::unique_ptr<ShmPresenter> m_shm;
    OffscreenScreen m_screen;  // the picture then
    // A frame presentLater() left to be read (its storage is not drawn into before).
    struct PendingFrame {
        int storage;
        GLuint framebuffer;
        int width;
        int height;
    };
    std::optional<PendingFrame> m_pending;
    // The event pump ran since the last frame was left (m_pending) or handed over without its fence.
    bool m_pendingSeenByPump = false;
    const gl::Context* m_root = nullptr;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_active = true;
    std::int64_t m_nextTouchId = 1;
    std::int64_t m_mouseTouch = 0;  // 0: no mouse button held
    float m_mouseX = 0;
    float m_mouseY = 0;
    std::map<SDL_FingerID, Touch> m_fingers;
};

}  // namespace

std::unique_ptr<HostWindow> makeSdlWindow(const std::string& title, double pointWidth, double pointHeight,
                                          double scale, bool fitToWorkArea) {
    return std::make_unique<SdlWindow>(title, pointWidth, pointHeight, scale, fitToWorkArea);
}

}  // namespace oskit
