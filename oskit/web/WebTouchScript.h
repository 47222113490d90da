#pragma once

#include <webkit2/webkit2.h>

namespace oskit::ui {

// Makes pages see a touch screen, as on a phone. The engine delivers touch events, but shows the
// handler attributes (`ontouchstart` ...) and `navigator.maxTouchPoints` only on a display with a
// touch device, which the private display lacks; pages test them to choose touch over the mouse.
class WebTouchScript {
public:
    // Adds the script to every frame of `view` from its next load on.
    static void install(WebKitWebView* view);
};

}  // namespace oskit::ui
