/*
 * Chooses the run loop a view's page posts to, falling back from the view's window to the key
 * window to the main loop.
 */
#include "platform_sdk/usercenter/DVMainQueue.h"

#include "oskit/ui/Window.h"

oskit::RunLoop& DVMainQueue::loopFor(const oskit::ui::View& view) {
    oskit::ui::Window* window = view.window();
    if (!window) {
        window = oskit::ui::Window::keyWindow();
    }
    return window ? window->runLoop() : oskit::RunLoop::main();
}
