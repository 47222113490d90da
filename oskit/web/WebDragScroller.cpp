/*
 * Turns a finger's press, moves and lift into either a click or scroll deltas followed by a
 * slowing glide. began arms a Pending state; moved turns it into Dragging once the finger leaves
 * kSlop of the start, and from then on reports each step to m_actions.scroll. Recent (time, point)
 * samples give the release velocity, and ended either clicks, stops, or starts a timer on the run
 * loop whose glideStep keeps scrolling until the velocity falls below Deceleration::kStopVelocity.
 */
#include "oskit/web/WebDragScroller.h"

#include <algorithm>
#include <cmath>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Deceleration.h"

namespace oskit::ui {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// The velocity at release is the finger's over this last stretch of time.
constexpr double kVelocityWindow = 0.1;
// A finger that rested this long before lifting does not flick.
constexpr double kRestBeforeRelease = 0.15;

}  // namespace

void WebDragScroller::began(Point at, double time) {
    // A new press ends any glide still running.
    stop();
    m_state = State::Pending;
    m_start = m_last = at;
    m_samples.clear();
    m_samples.emplace_back(time, at);
}

void WebDragScroller::track(Point at, double time) {
    m_samples.emplace_back(time, at);
    // Keeps at least two samples and drops those more than 0.1 s older than the newest: samples at
    // 0, 0.05, 0.12 and 0.16 leave 0.12 and 0.16.
    while (m_samples.size() > 2 && time - m_samples.front().first > kVelocityWindow) {
        m_samples.pop_front();
    }
}

void WebDragScroller::moved(Point at, double time) {
    if (m_state == State::Idle) {
        return;
    }
    track(at, time);
    if (m_state == State::Pending) {
        if (std::hypot(at.x - m_start.x, at.y - m_start.y) < kSlop) {
            return;
        }
        m_state = State::Dragging;
    }
    // The content follows the finger: it moves towards its end as the finger moves back.
    const Point delta{m_last.x - at.x, m_last.y - at.y};
    m_last = at;
    if (m_actions.scroll && (delta.x != 0 || delta.y != 0)) {
        m_actions.scroll(m_start, delta);
    }
}

Point WebDragScroller::releaseVelocity() const {
    if (m_samples.size() < 2) {
        return {};
    }
    const auto& [t0, p0] = m_samples.front();
    const auto& [t1, p1] = m_samples.back();
    if (t1 - t0 <= 0) {
        return {};
    }
    // Same sign flip as the drag: from y 100 at 0 s to y 160 at 0.1 s gives -600 points per
    // second.
    return {(p0.x - p1.x) / (t1 - t0), (p0.y - p1.y) / (t1 - t0)};
}

void WebDragScroller::ended(Point at, double time, RunLoop& loop) {
    const State state = m_state;
    if (state == State::Idle) {
        return;
    }
    // The release point is handled as a last move first, so it can still start a drag or scroll.
    moved(at, time);
    if (m_state == State::Pending) {
        m_state = State::Idle;
        if (m_actions.click) {
            m_actions.click(at);
        }
        return;
    }
    m_state = State::Idle;
    // The gap between the release sample and the one before it tells whether the finger rested for
    // over 0.15 s.
    const bool rested = m_samples.size() >= 2 &&
                        time - m_samples[m_samples.size() - 2].first > kRestBeforeRelease;
    m_velocity = rested ? Point{} : releaseVelocity();
    if (std::hypot(m_velocity.x, m_velocity.y) < Deceleration::kStopVelocity) {
        return;
    }
    m_glideTime = loop.clock().now();
    m_glide.addTimer(loop, kFrameInterval, [this] { glideStep(); });
}

void WebDragScroller::glideStep() {
    RunLoop* loop = m_glide.loop();
    if (!loop) {
        return;
    }
    const double now = loop->clock().now();
    // The step is capped at 0.05 s, so a late timer does not make the content jump.
    const double dt = std::min(0.05, now - m_glideTime);
    m_glideTime = now;
    const Point delta{Deceleration::step(m_velocity.x, dt), Deceleration::step(m_velocity.y, dt)};
    if (m_actions.scroll && (delta.x != 0 || delta.y != 0)) {
        m_actions.scroll(m_start, delta);
    }
    // Glides on until the velocity's magnitude drops below the stop threshold.
    if (std::hypot(m_velocity.x, m_velocity.y) < Deceleration::kStopVelocity) {
        stop();
    }
}

void WebDragScroller::cancelled() {
    // A cancelled touch neither clicks nor glides; a glide already running continues.
    m_state = State::Idle;
    m_samples.clear();
}

void WebDragScroller::stop() {
    m_glide.cancel();
    m_velocity = {};
}

}  // namespace oskit::ui
