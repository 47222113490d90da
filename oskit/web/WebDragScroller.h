#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/Geometry.h"

namespace oskit::ui {

// What one finger on a page means, as on a phone's browser: a touch that stays put is a click, a
// drag scrolls the page under the finger, and a flick keeps the page gliding after release, slowing
// as the toolkit's scroll views do. Points are the page view's; times are its run loop's clock.
class WebDragScroller {
public:
    struct Actions {
        std::function<void(Point at)> click;
        // Scrolls the content at `at` by `delta` points (positive: towards its end).
        std::function<void(Point at, Point delta)> scroll;
    };
    // A finger that moves less than this far is still a tap.
    static constexpr double kSlop = 8;

    explicit WebDragScroller(Actions actions) : m_actions(std::move(actions)) {}

    void began(Point at, double time);
    void moved(Point at, double time);
    // The glide after a flick runs on `loop`.
    void ended(Point at, double time, RunLoop& loop);
    void cancelled();
    // Stops a glide (a new touch, the view leaving its window).
    void stop();
    bool isGliding() const { return m_glide.active(); }
    bool isDragging() const { return m_state == State::Dragging; }

private:
    enum class State { Idle, Pending, Dragging };
    void track(Point at, double time);
    Point releaseVelocity() const;
    void glideStep();

    Actions m_actions;
    State m_state = State::Idle;
    Point m_start;
    Point m_last;
    std::deque<std::pair<double, Point>> m_samples;  // the last moments of the finger
    LoopTimer m_glide;
    Point m_velocity;  // points per second, of the content
    double m_glideTime = 0;
};

}  // namespace oskit::ui
