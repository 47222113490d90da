#pragma once

namespace oskit::ui {
class Window;
}

// Finds the window that toasts, the floating button and notices attach to.
class QZNWindowManager {
public:
    // The key window when it covers the main screen, is shown and opaque; else the front-most
    // window that does; else the key window (null when there is none).
    static oskit::ui::Window* topWindow();
};
