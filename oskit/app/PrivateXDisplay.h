#pragma once

#include <string>

namespace oskit {

// A virtual X server of the process's own (Xvfb), for parts that need an X display (the web
// engine and its processes) when the process was started without one. It takes the first free
// display number itself, and goes when the process does: it ends when its last client
// disconnects, and it is told to end if this process dies first.
class PrivateXDisplay {
public:
    // Starts the server once and points DISPLAY at it (the engine's processes inherit it); later
    // calls return the same answer. Its display name (":N"), or empty when it could not be started
    // within `timeoutSeconds` (the reason is logged). The server answers as soon as it is up; the
    // default allows a machine so loaded that it took over 10 s.
    static std::string start(double timeoutSeconds = 30);
    // Whether the process was started with a display of a window system (DISPLAY or
    // WAYLAND_DISPLAY), as it was before any private display: only then is anything shown to a person.
    static bool startedWithDisplay();
};

}  // namespace oskit
