/*
 * Walks each shown window on the loop. Any running animation, or any visible web view in its view
 * tree that does not yet show a loaded page, makes the screens unsettled.
 */
#include "tools/tavix-app/ScreensSettled.h"

#include "oskit/ui/Window.h"
#include "oskit/web/WebView.h"

namespace tavix::app {

namespace {

// View trees are shallow; a deeper one is not waited for.
constexpr int kMaxDepth = 64;

bool pagesShown(const oskit::ui::View& view, int depth) {
    // Hidden subtrees and anything below depth 64 count as shown, so they never hold a screenshot
    // back.
    if (view.isHidden() || depth > kMaxDepth) {
        return true;
    }
    if (const auto* web = dynamic_cast<const oskit::ui::WebView*>(&view); web && !web->showsLoadedPage()) {
        return false;
    }
    for (const auto& subview : view.subviews()) {
        if (!pagesShown(*subview, depth + 1)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool screensSettled(const oskit::RunLoop& loop) {
    for (oskit::ui::Window* window : oskit::ui::Window::windowsOn(loop)) {
        if (window->isHidden()) {
            continue;
        }
        if (window->hasRunningAnimations() || !pagesShown(*window, 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace tavix::app
