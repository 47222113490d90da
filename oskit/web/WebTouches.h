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
class WebTouches {
public:
    struct Touch {
        GdkEventType type;  // GDK_TOUCH_BEGIN, _UPDATE, _END or _CANCEL
        std::int64_t id;
        Point at;
        double time;  // seconds
    };
    // `deliver` hands a touch to the engine; `afterPage` runs its block once the page has taken
    // everything handed to it so far.
    using Deliver = std::function<void(const Touch&)>;
    using AfterPage = std::function<void(std::function<void()>)>;
    // How long touches wait for a page that does not answer.
    static constexpr double kMaxWait = 0.5;

    WebTouches(Deliver deliver, AfterPage afterPage);

    // A touch of a finger; one that did not start, or started twice, is dropped. Waits run on `loop`.
    void add(const Touch& touch, RunLoop& loop);
    // Cancels the fingers still down.
    void cancelAll(RunLoop& loop);
    bool isHolding() const { return m_waiting; }

private:
    void send(const Touch& touch, RunLoop& loop);
    void release();

    Deliver m_deliver;
    AfterPage m_afterPage;
    std::map<std::int64_t, Point> m_down;  // fingers down and where they are
    std::deque<Touch> m_held;
    bool m_waiting = false;
    unsigned m_wait = 0;  // which wait an answer belongs to
    LoopTimer m_timeout;
};

}  // namespace oskit::ui
