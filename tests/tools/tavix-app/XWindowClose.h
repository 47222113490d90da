#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/oskit/app/TestSupport.h"

// Include after other headers: X11's macros (Success, None, Status ...) would change them.
#include <X11/Xlib.h>

namespace testsupport {

// The window titled `title` at or below `window`, else 0.
inline ::Window findWindow(Display* display, ::Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool found = title == name;
        XFree(name);
        if (found) {
            return window;
        }
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            found = findWindow(display, children[i], title);
        }
        if (children) {
            XFree(children);
        }
    }
    return found;
}

// What a window manager sends when the player presses the window's close button.
inline void askToClose(Display* display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Another X client taking the window away: no request to close, the window is just gone.
inline void destroyWindow(Display* display, ::Window window) {
    XDestroyWindow(display, window);
    XFlush(display);
}

// A window manager (openbox) on `display` (named `name`) while it lives: it frames, reparents and
// focuses windows as a desktop does. ready() once it manages the screen.
class WindowManager {
public:
    WindowManager(Display* display, const std::string& name) {
        m_pid = ::fork();
        if (m_pid == 0) {
            oskit::apptest::silenceStandardStreams();
            ::setenv("DISPLAY", name.c_str(), 1);
            ::execl("/usr/bin/openbox", "openbox", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_pid < 0) {
            return;
        }
        const Atom selection = XInternAtom(display, "WM_S0", False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && ::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (XGetSelectionOwner(display, selection) != 0) {
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~WindowManager() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

}  // namespace testsupport
