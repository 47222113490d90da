#pragma once

// Include after other headers: X11's macros (Success, None, Status ...) would change them.
#include <X11/Xlib.h>

namespace testsupport {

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
