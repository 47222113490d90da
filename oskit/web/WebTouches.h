#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/Geometry.h"

namespace oskit::ui {

// The fingers on a page, in the order the engine must see them. Whether a tap clicks or a drag
// scrolls is settled when the page answers the touchstart; the rest of that finger's touches wait
// until it has (or a moment has passed), or the engine would act on them before hearing that the
// page cancelled its start.
// A long press is judged here, by the fingers' own times: the engine's timers run from when it
// hears of a touch, and the wait above (longer on a busy machine) would make a quick tap a long
// press there. A finger held still for kLongPress is the engine's long press (its secondary
// press, kLongPressed); such a finger ends cancelled, so that it clicks nothing.
class WebTouches {
public:
    struct Touch {
        GdkEventType type;  // GDK_TOUCH_BEGIN, _UPDATE, _END, _CANCEL, or kLongPressed
        std::int64_t id;
        Point at;
        double time;  // seconds
    };
    // `deliver` hands a touch to the engine; `afterPage` runs its block once the page has taken
    // everything handed to it so far.
    using Deliver = std::function<void(const Touch&)>;
    using AfterPage = std::function<void(std::function<void()>)>;
    // How long touches wait for a page that does not answer (a hung one): long, as a busy machine
    // may take seconds to answer, and touches let go before the answer would click a cancelled
    // start. The wait counts toward no long press.
    static constexpr double kMaxWait = 5;
    // A finger down this long without moving further than kLongPressSlop points is a long press.
    static constexpr double kLongPress = 0.5;
    static constexpr double kLongPressSlop = 8;
    static constexpr GdkEventType kLongPressed = GDK_BUTTON_PRESS;

    WebTouches(Deliver deliver, AfterPage afterPage);

    // A touch of a finger; one that did not start, or started twice, is dropped. Waits run on `loop`.
    void add(const Touch& touch, RunLoop& loop);
    // Cancels the fingers still down.
    void cancelAll(RunLoop& loop);
    bool isHolding() const { return m_waiting; }

private:
    struct Finger {
        Point start;
        Point at;
        double began = 0;
        bool still = true;  // alone on the page and not moved away: may become a long press
        bool pressedLong = false;
    };
    void queue(const Touch& touch, RunLoop& loop);
    void pressLong(std::int64_t id, double time, RunLoop& loop);
    void send(const Touch& touch, RunLoop& loop);
    void release();

    Deliver m_deliver;
    AfterPage m_afterPage;
    std::map<std::int64_t, Finger> m_down;  // fingers down
    std::deque<Touch> m_held;
    bool m_waiting = false;
    unsigned m_wait = 0;  // which wait an answer belongs to
    LoopTimer m_timeout;
    LoopTimer m_longPress;
};

}  // namespace oskit::ui
