/*
 * Turns the press arguments into steps and runs them one at a time from a repeating timer on the
 * app's run loop. Each look handles only the current step. A pause waits until its end time by the
 * loop's clock. A point is injected through the app as a window-system touch once no shown window
 * animates. A text press searches the shown windows front to back for a reachable view with
 * exactly that text. Point and text presses need their target on kLooksShownBeforePress looks in a
 * row; pressed logs, resets that count, advances, and cancels the timer after the last step.
 */
#include "tools/tavix-app/ScriptedPresses.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "oskit/app/Application.h"
#include "oskit/ui/Window.h"

namespace tavix::app {

namespace {

// With three looks needed, a press comes on the third look in a row, about 0.2 seconds after the
// first look that found its target.
constexpr double kLookInterval = 0.1;
// A press comes only after the screen has shown the button still for a moment.
constexpr int kLooksShownBeforePress = 3;
// Points and pauses beyond this are typing mistakes.
constexpr double kLargestNumber = 100000;

// A number as it was typed ("12.5", "921").
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::optional<ScriptedPresses::Step> ScriptedPresses::parse(const std::string& press) {
    Step step;
    // Anything not starting with '@', and a lone "@", is pressed as text.
    if (press.size() < 2 || press[0] != '@') {
        step.text = press;
        return step;
    }
    // Numbers only, each whole: "@12,34" or "@1.5".
    auto number = [](const std::string& text, double& value) {
        // strtod must consume the whole text, and only digits and points may appear. So "1e3",
        // "-1" and " 5" are refused, and "1.5" gives 1.5.
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value) && value >= 0 &&
               value <= kLargestNumber && text.find_first_not_of("0123456789.") == std::string::npos;
    };
    const std::string rest = press.substr(1);
    const std::size_t comma = rest.find(',');
    if (comma == std::string::npos) {
        return number(rest, step.pauseSeconds) ? std::optional<Step>(step) : std::nullopt;
    }
    double x = 0;
    double y = 0;
    // "@12,34" gives x 12 and y 34; "@12," fails because its empty y is refused.
    if (!number(rest.substr(0, comma), x) || !number(rest.substr(comma + 1), y)) {
        return std::nullopt;
    }
    step.point = oskit::ui::Point{x, y};
    return step;
}

ScriptedPresses::ScriptedPresses(const std::vector<std::string>& presses) {
    for (const std::string& press : presses) {
        // The command line refused the others.
        if (std::optional<Step> step = parse(press)) {
            m_steps.push_back(*step);
        }
    }
}

void ScriptedPresses::pressed(const std::string& what) {
    std::fprintf(stderr, "tavix-app: pressed \"%s\"\n", what.c_str());
    m_shownLooks = 0;
    // The timer is cancelled once the last step is pressed, so look never indexes past m_steps.
    if (++m_next >= m_steps.size()) {
        m_timer.cancel();
    }
}

void ScriptedPresses::start(oskit::Application& app) {
    if (!done()) {
        m_timer.addTimer(app.runLoop(), kLookInterval, [this, &app] { look(app); });
    }
}

void ScriptedPresses::look(oskit::Application& app) {
    using namespace oskit::ui;
    oskit::RunLoop& loop = app.runLoop();
    const Step& step = m_steps[m_next];
    const double now = loop.clock().now();
    if (step.text.empty() && !step.point) {
        // The end is fixed on the pause's first look: "@1.5" first looked at when the clock reads
        // 10.0 ends on the first look at or after 11.5.
        if (!m_pauseEnd) {
            m_pauseEnd = now + step.pauseSeconds;
        }
        if (now >= *m_pauseEnd) {
            m_pauseEnd.reset();
            pressed("@" + number(step.pauseSeconds) + " (a pause)");
        }
        return;
    }
    const std::vector<Window*> windows = Window::windowsOn(loop);
    if (step.point) {
        for (Window* window : windows) {
            if (!window->isHidden() && window->hasRunningAnimations()) {
                m_shownLooks = 0;
                return;
            }
        }
        if (++m_shownLooks < kLooksShownBeforePress) {
            return;
        }
        // From the window system's side, in pixels: the screens over the game see it first.
        const double scale = app.window().scale();
        oskit::TouchEvent touch;
        // Each press takes a fresh touch id, so its Began and Ended pair never reuses an earlier
        // finger.
        touch.touches.push_back({m_touch++, static_cast<float>(step.point->x * scale),
                                 static_cast<float>(step.point->y * scale)});
        touch.phase = oskit::TouchPhase::Began;
        app.injectTouch(touch);
        touch.phase = oskit::TouchPhase::Ended;
        app.injectTouch(touch);
        pressed("@" + number(step.point->x) + "," + number(step.point->y));
        return;
    }
    // Windows are searched from the back of the list, the front-most first. A text that one window
    // lacks is sought in the window behind it.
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
        std::optional<Point> at = pressPoint(window, window, step.text);
        if (!at) {
            continue;
        }
        if (++m_shownLooks < kLooksShownBeforePress) {
            return;
        }
        window.sendTouch(oskit::TouchPhase::Began, m_touch, *at, now);
        window.sendTouch(oskit::TouchPhase::Ended, m_touch, *at, now);
        ++m_touch;
        pressed(step.text);
        return;
    }
    // When no shown window has the text, the run of looks starts over.
    m_shownLooks = 0;
}

std::optional<oskit::ui::Point> ScriptedPresses::pressPoint(oskit::ui::Window& window, oskit::ui::View& view,
                                                             const std::string& text) {
    using namespace oskit::ui;
    if (view.isHidden() || view.alpha() < 0.01) {
        return std::nullopt;
    }
    if (view.text() == text) {
        // Only where a finger would reach it: on screen and not covered. A label that takes no
        // touches itself is pressed through the view holding it (a table row's title).
        const Rect frame = view.frameInWindow();
        const Point centre{frame.midX(), frame.midY()};
        // The centre counts as reachable when the hit view is this view or one that holds it, or
        // lies inside this view.
        if (View* hit = window.hitTest(centre)) {
            for (View* holder = &view; holder; holder = holder->superview()) {
                if (holder == hit) {
                    return centre;
                }
            }
            for (View* above = hit; above; above = above->superview()) {
                if (above == &view) {
                    return centre;
                }
            }
        }
    }
    const auto subviews = view.subviews();
    // Later subviews are searched first, as the ones drawn on top.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto found = pressPoint(window, **it, text)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace tavix::app
