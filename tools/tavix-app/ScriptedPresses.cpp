#include "tools/tavix-app/ScriptedPresses.h"

#include <cstdio>

#include "oskit/ui/Window.h"

namespace tavix::app {

namespace {

constexpr double kLookInterval = 0.1;
// A press comes only after the screen has shown the button still for a moment.
constexpr int kLooksShownBeforePress = 3;

}  // namespace

void ScriptedPresses::start(oskit::RunLoop& loop) {
    if (!done()) {
        m_timer.addTimer(loop, kLookInterval, [this, &loop] { look(loop); });
    }
}

void ScriptedPresses::look(oskit::RunLoop& loop) {
    using namespace oskit::ui;
    const std::vector<Window*> windows = Window::windowsOn(loop);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window& window = **it;
        if (window.isHidden()) {
            continue;
        }
        // A screen still moving in may not take presses yet (or undo them when it has arrived).
        if (window.hasRunningAnimations()) {
            m_shownLooks = 0;
            return;
        }
        std::optional<Point> at = pressPoint(window, window, m_texts[m_next]);
        if (!at) {
            continue;
        }
        if (++m_shownLooks < kLooksShownBeforePress) {
            return;
        }
        m_shownLooks = 0;
        const double now = loop.clock().now();
        window.sendTouch(oskit::TouchPhase::Began, m_touch, *at, now);
        window.sendTouch(oskit::TouchPhase::Ended, m_touch, *at, now);
        ++m_touch;
        std::fprintf(stderr, "tavix-app: pressed \"%s\"\n", m_texts[m_next].c_str());
        if (++m_next >= m_texts.size()) {
            m_timer.cancel();
        }
        return;
    }
    m_shownLooks = 0;
}

std::optional<oskit::ui::Point> ScriptedPresses::pressPoint(oskit::ui::Window& window, oskit::ui::View& view,
                                                             const std::string& text) {
    using namespace oskit::ui;
    if (view.isHidden() || view.alpha() < 0.01) {
        return std::nullopt;
    }
    if (view.text() == text) {
        // Only where a finger would reach it: on screen and not covered.
        const Rect frame = view.frameInWindow();
        const Point centre{frame.midX(), frame.midY()};
        for (View* hit = window.hitTest(centre); hit; hit = hit->superview()) {
            if (hit == &view) {
                return centre;
            }
        }
    }
    const auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto found = pressPoint(window, **it, text)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace tavix::app
