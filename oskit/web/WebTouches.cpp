/*
 * Orders one page's touches for the engine and judges its long presses. add checks each touch
 * against the fingers in m_down, updates that finger, and passes the touch to queue. send delivers
 * it; after a start or a long press, later touches wait in m_held until the page answers or
 * kMaxWait passes, and then go out in their order. A long press comes from the m_longPress timer
 * or from a lift whose own times span kLongPress, and it turns that finger's end into a cancel.
 */
#include "oskit/web/WebTouches.h"

#include <cmath>
#include <utility>
#include <vector>

namespace oskit::ui {

WebTouches::WebTouches(Deliver deliver, AfterPage afterPage)
    : m_deliver(std::move(deliver)), m_afterPage(std::move(afterPage)) {}

void WebTouches::add(const Touch& touch, RunLoop& loop) {
    const auto found = m_down.find(touch.id);
    const bool known = found != m_down.end();
    // A begin for a finger already down, or any other touch for a finger not down, ends here.
    if (touch.type == GDK_TOUCH_BEGIN ? known : !known) {
        return;
    }
    if (touch.type == GDK_TOUCH_BEGIN) {
        // A second finger makes neither finger a long press.
        for (auto& [id, finger] : m_down) {
            finger.still = false;
        }
        // The right side is built before the map inserts the id, so `still` is true only for a
        // finger that lands alone.
        m_down[touch.id] = Finger{touch.at, touch.at, touch.time, m_down.empty(), false};
        m_longPress.cancel();
        if (m_down.size() == 1) {
            const std::int64_t id = touch.id;
            const double began = touch.time;
            // The press is stamped at the finger's start plus kLongPress, not at the time the
            // timer fires; a finger down at 10.0 gives 10.5.
            m_longPress.postDelayed(loop, kLongPress, [this, id, began] {
                m_longPress.ran();
                if (RunLoop* on = m_longPress.loop()) {
                    pressLong(id, began + kLongPress, *on);
                }
            });
        }
        queue(touch, loop);
        return;
    }
    Finger& finger = found->second;
    if (touch.type == GDK_TOUCH_UPDATE) {
        finger.at = touch.at;
        // Example: start (0,0), now (6,6) is 8.49 points away, over kLongPressSlop 8, so this
        // finger can no longer be a long press.
        if (std::hypot(touch.at.x - finger.start.x, touch.at.y - finger.start.y) > kLongPressSlop) {
            finger.still = false;
        }
        queue(touch, loop);
        return;
    }
    // A lift: held long by its own times, it is a long press even where the timer ran late.
    if (touch.type == GDK_TOUCH_END && touch.time - finger.began >= kLongPress) {
        pressLong(touch.id, touch.time, loop);
    }
    // pressLong above may just have set pressedLong, so a still lift at 0.6 s reaches the page as
    // a cancel.
    const bool cancelled = finger.pressedLong || touch.type == GDK_TOUCH_CANCEL;
    m_down.erase(found);
    if (m_down.empty()) {
        m_longPress.cancel();
    }
    queue(Touch{cancelled ? GDK_TOUCH_CANCEL : GDK_TOUCH_END, touch.id, touch.at, touch.time}, loop);
}

void WebTouches::pressLong(std::int64_t id, double time, RunLoop& loop) {
    const auto found = m_down.find(id);
    if (found == m_down.end() || !found->second.still || found->second.pressedLong) {
        return;
    }
    found->second.pressedLong = true;
    queue(Touch{kLongPressed, id, found->second.at, time}, loop);
}

void WebTouches::cancelAll(RunLoop& loop) {
    // Copied first, because add erases each finger from m_down.
    std::vector<std::pair<std::int64_t, Point>> fingers;
    for (const auto& [id, finger] : m_down) {
        fingers.emplace_back(id, finger.at);
    }
    for (const auto& [id, at] : fingers) {
        add(Touch{GDK_TOUCH_CANCEL, id, at, 0}, loop);
    }
}

void WebTouches::queue(const Touch& touch, RunLoop& loop) {
    // While a wait is open, every touch (ends and other fingers' starts too) lines up behind it.
    if (m_waiting) {
        m_held.push_back(touch);
        return;
    }
    send(touch, loop);
}

void WebTouches::send(const Touch& touch, RunLoop& loop) {
    m_deliver(touch);
    // The page's answer to a start (did it cancel it?) and to a long press come before the rest.
    if (touch.type != GDK_TOUCH_BEGIN && touch.type != kLongPressed) {
        return;
    }
    m_waiting = true;
    const unsigned wait = ++m_wait;
    m_timeout.postDelayed(loop, kMaxWait, [this] {
        m_timeout.ran();
        release();
    });
    // The answer may come after this finger's wait ended (timed out) and another began.
    m_afterPage([this, wait] {
        if (wait == m_wait) {
            release();
        }
    });
}

void WebTouches::release() {
    m_timeout.cancel();
    m_waiting = false;
    RunLoop* loop = m_timeout.loop();
    // A held start or long press opens a new wait when sent, which stops the drain; the rest stay
    // held for its answer.
    while (!m_held.empty() && !m_waiting && loop) {
        const Touch next = m_held.front();
        m_held.pop_front();
        send(next, *loop);
    }
}

}  // namespace oskit::ui
