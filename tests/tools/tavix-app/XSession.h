#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "oskit/gl/Pixels.h"
#include "tests/oskit/app/TestSupport.h"

struct _XDisplay;

namespace testsupport {

// A child process with its standard output and error in a file; ended (SIGTERM, then SIGKILL)
// when the object goes unless it was waited for.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `arguments` (the program first, looked up in PATH) with `environment` added to this
    // process's.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& outputFile);
    pid_t pid() const { return m_pid; }
    bool running();
    // Waits up to `seconds` for the exit; its status (the exit code, 128 + signal), or -1 on time-out.
    int wait(double seconds);
    void stop();

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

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

private:
    void flushAndPause();

    std::unique_ptr<oskit::apptest::Xvfb> m_server;
    _XDisplay* m_display = nullptr;
};

}  // namespace testsupport
