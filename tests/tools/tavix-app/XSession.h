#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/gl/Pixels.h"
#include "tests/oskit/app/TestSupport.h"

struct _XDisplay;

namespace testsupport {

// A private X server (Xvfb on a display it picks itself) and a connection to it that clicks, types
// and takes screenshots through the XTest extension, as a person at the screen would: the events
// reach programs through the X server like real input.
class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server with a screen of `width` x `height` and connects to it.
    bool start(int width, int height, std::string& error);
    // ":N"
    const std::string& displayName() const { return m_server->display(); }

    struct WindowPlace {
        unsigned long id = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // The shown top-level window titled `title`, if there is one.
    bool findWindow(const std::string& title, WindowPlace& place);

    // Left click at screen pixel (x, y).
    void click(int x, int y);
    // Types ASCII text key by key.
    void type(const std::string& text);
    // Asks the window to close, as its close button does.
    void closeWindow(unsigned long id);
    // The screen's pixels, or those of the rectangle.
    oskit::gl::Image screenshot();
    oskit::gl::Image screenshot(const WindowPlace& place);
    // Shows `look` the rectangle's pixels now and again after each frame the window `windowId`
    // puts up, until `look` is pleased (true) or `seconds` pass. A picture that lasts a moment on
    // the wall clock (a toast that fades) is seen in the frame that shows it, where screenshots on
    // a timer would fall between frames on a loaded machine.
    bool watchFrames(unsigned long windowId, const WindowPlace& place,
                     const std::function<bool(const oskit::gl::Image&)>& look, double seconds);

private:
    void flushAndPause();

    std::unique_ptr<oskit::apptest::Xvfb> m_server;
    _XDisplay* m_display = nullptr;
};

}  // namespace testsupport
