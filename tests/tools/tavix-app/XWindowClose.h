#pragma once

// Include after other headers: X11's macros (Success, None, Status ...) would change them.
#include <X11/Xlib.h>

#include <string>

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

}  // namespace testsupport
