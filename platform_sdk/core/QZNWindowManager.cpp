/*
 * Picks the window to attach overlays to. It prefers the key window, then the last window in
 * Window::windows() order that fills the main screen and is shown and opaque, and finally falls
 * back to the key window even when that does not qualify.
 */
#include "platform_sdk/core/QZNWindowManager.h"

#include "oskit/foundation/Log.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"

using oskit::ui::Screen;
using oskit::ui::Window;

namespace {

bool qualifies(const Window& w) {
    return w.bounds() == Screen::main().bounds() && !w.isHidden() && w.isOpaque();
}

}  // namespace

Window* QZNWindowManager::topWindow() {
    Window* key = Window::keyWindow();
    if (key && qualifies(*key)) {
        return key;
    }
    const auto windows = Window::windows();
    // Searched from the end of the list, so a later window wins over an earlier one.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (qualifies(**it)) {
            return *it;
        }
    }
    // This can be null when there is no key window and no window qualifies.
    return key;
}
