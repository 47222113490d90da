#include "oskit/web/WebTouches.h"

#include <utility>

namespace oskit::ui {

WebTouches::WebTouches(Deliver deliver, AfterPage afterPage)
    : m_deliver(std::move(deliver)), m_afterPage(std::move(afterPage)) {}

void WebTouches::add(const Touch& touch, RunLoop& loop) {
    const bool known = m_down.count(touch.id) != 0;
    if (touch.type == GDK_TOUCH_BEGIN ? known : !known) {
        return;
    }
    if (touch.type == GDK_TOUCH_BEGIN || touch.type == GDK_TOUCH_UPDATE) {
        m_down[touch.id] = touch.at;
    } else {
        m_down.erase(touch.id);
    }
    if (m_waiting) {
        m_held.push_back(touch);
        return;
    }
    send(touch, loop);
}

void WebTouches::cancelAll(RunLoop& loop) {
    const auto fingers = m_down;
    for (const auto& [id, at] : fingers) {
        add(Touch{GDK_TOUCH_CANCEL, id, at, 0}, loop);
    }
}

void WebTouches::send(const Touch& touch, RunLoop& loop) {
    m_deliver(touch);
    if (touch.type != GDK_TOUCH_BEGIN) {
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
    while (!m_held.empty() && !m_waiting && loop) {
        const Touch next = m_held.front();
        m_held.pop_front();
        send(next, *loop);
    }
}

}  // namespace oskit::ui
