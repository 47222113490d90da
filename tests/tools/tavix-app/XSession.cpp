/*
 * Runs a private Xvfb server for the window tests and drives it through one Xlib connection. start
 * launches the server at the given size with 24-bit depth and opens a connection that must offer
 * XTest; every other method uses that connection, so start has to succeed first. findWindow gives
 * a top-level window's screen rectangle, which click, screenshot and watchFrames then take as
 * coordinates. Input goes out as XTest events, each flushed and followed by a pause, and
 * screenshots unpack the root window's pixels into RGBA images.
 */
#include "tests/tools/tavix-app/XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/tools/tavix-app/XWindowClose.h"

namespace testsupport {

namespace {

// Between input events: the app reads its events once a frame.
constexpr auto kInputPause = std::chrono::milliseconds(40);

}  // namespace

// Only the connection is closed here; the Xvfb server goes with m_server once the destructor body
// has run.
XSession::~XSession() {
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

bool XSession::start(int width, int height, std::string& error) {
    m_server = std::make_unique<oskit::apptest::Xvfb>(std::to_string(width) + "x" + std::to_string(height) + "x24");
    // An empty display name is how a server that did not start is told.
    if (m_server->display().empty()) {
        error = "Xvfb did not start";
        return false;
    }
    m_display = XOpenDisplay(displayName().c_str());
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // XTest is required because click and type fake all input through it.
    if (!m_display || !XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        error = "no XTest on " + displayName();
        return false;
    }
    return true;
}

bool XSession::findWindow(const std::string& title, WindowPlace& place) {
    ::Window root = DefaultRootWindow(m_display);
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are searched, so only top-level windows can be found.
    if (!XQueryTree(m_display, root, &rootReturn, &parent, &children, &count)) {
        return false;
    }
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        char* name = nullptr;
        // Unmapped or unnamed windows are skipped; the name is freed only when one was fetched.
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable ||
            !XFetchName(m_display, children[i], &name) || !name) {
            continue;
        }
        found = title == name;
        XFree(name);
        if (found) {
            ::Window child = 0;
            // Translating the window's origin to the root gives its position on the screen, which
            // screenshots of the root window need.
            XTranslateCoordinates(m_display, children[i], root, 0, 0, &place.x, &place.y, &child);
            place.id = children[i];
            place.width = attributes.width;
            place.height = attributes.height;
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

void XSession::flushAndPause() {
    XFlush(m_display);
    std::this_thread::sleep_for(kInputPause);
}

void XSession::click(int x, int y) {
    // Screen -1 means the current screen; the pointer moves first so that the press and release
    // land at (x, y).
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    flushAndPause();
    // Button 1 is the left button; True presses it and False releases it.
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    flushAndPause();
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    flushAndPause();
}

void XSession::type(const std::string& text) {
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (char c : text) {
        // The char is used directly as a keysym, which matches for ASCII; a character with no key
        // on the keymap is skipped without notice.
        const KeySym symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (code == 0) {
            continue;
        }
        // Upper case and most punctuation sit on the shifted level of their key.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != symbol;
        if (shifted) {
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted) {
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        }
        // One pause per character, so the app reads each key in a separate frame.
        flushAndPause();
    }
}

void XSession::closeWindow(unsigned long id) {
    askToClose(m_display, id);
}

oskit::gl::Image XSession::screenshot() {
    WindowPlace all;
    // The whole screen, from origin (0, 0).
    all.width = DisplayWidth(m_display, DefaultScreen(m_display));
    all.height = DisplayHeight(m_display, DefaultScreen(m_display));
    return screenshot(all);
}

oskit::gl::Image XSession::screenshot(const WindowPlace& place) {
    // The picture is read from the root window, so it shows whatever is on top at that place.
    XImage* shot = XGetImage(m_display, DefaultRootWindow(m_display), place.x, place.y,
                             static_cast<unsigned>(place.width), static_cast<unsigned>(place.height), AllPlanes,
                             ZPixmap);
    oskit::gl::Image image;
    // A failed read yields a default, empty image.
    if (!shot) {
        return image;
    }
    image = oskit::gl::Image(place.width, place.height);
    for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
            // Red is taken from bits 16 to 23: the value 0x6137E7 becomes (0x61, 0x37, 0xE7, 255).
            const unsigned long value = XGetPixel(shot, x, y);
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>((value >> 16) & 0xff),
                            static_cast<std::uint8_t>((value >> 8) & 0xff), static_cast<std::uint8_t>(value & 0xff),
                            255});
        }
    }
    XDestroyImage(shot);
    return image;
}

bool XSession::watchFrames(unsigned long windowId, const WindowPlace& place,
                           const std::function<bool(const oskit::gl::Image&)>& look, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(m_display, &damageEvent, &damageError)) {
        return false;
    }
    // One report each time the window goes from unchanged to changed; taking the report back
    // before the screenshot lets the next frame report again.
    const Damage damage = XDamageCreate(m_display, windowId, XDamageReportNonEmpty);
    // The sync makes the server create the damage object before the first screenshot, so a frame
    // drawn right after it is reported.
    XSync(m_display, False);
    // The first look comes before any event, so a picture already on screen counts.
    bool pleased = look(screenshot(place));
    while (!pleased && std::chrono::steady_clock::now() < end) {
        bool framed = false;
        // All pending events are drained, so several reports lead to a single screenshot.
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            framed = framed || event.type == damageEvent + XDamageNotify;
        }
        if (framed) {
            XDamageSubtract(m_display, damage, None, None);
            pleased = look(screenshot(place));
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd socket{ConnectionNumber(m_display), POLLIN, 0};
        // The wait on the connection's socket lasts between 1 and 200 ms, cut to the time left:
        // with 450 ms left it is 200.
        poll(&socket, 1, static_cast<int>(std::clamp<long long>(left.count(), 1, 200)));
    }
    XDamageDestroy(m_display, damage);
    XSync(m_display, False);
    return pleased;
}

}  // namespace testsupport
