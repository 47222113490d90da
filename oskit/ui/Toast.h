#pragma once

#include <memory>
#include <string>

#include "oskit/ui/Label.h"

namespace oskit::ui {

class Window;

// A short message in a dark rounded box near the bottom of the window that goes away by itself.
class Toast {
public:
    // Shows `text` over everything in `window` for `seconds` (on the window's run loop), in place of
    // a toast still showing there. Returns the label (for tests); it leaves the window when the
    // time is up.
    static std::shared_ptr<Label> show(Window& window, const std::string& text, double seconds = 2.0);
};

}  // namespace oskit::ui
