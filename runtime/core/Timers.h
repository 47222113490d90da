#pragma once

#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/core/ScriptRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavix {

// The script timers behind setTimeout and setInterval. They read the clock the script reads
// (performance.now and the animation-frame time) but have no thread of their own: the frame step
// runs the due ones once per frame, on the main thread. One per native context.
class Timers {
public:
    // Milliseconds of the script's clock; only differences matter. Without one, the steady clock.
    using Clock = std::function<double()>;

    struct Timer {
        uint32_t id = 0;
        int32_t interval = 0;
        ScriptRef<ScriptCallbackHolder> callback;
        bool repeat = false;
        bool cancelled = false;
        // When it is next due, in whole microseconds of the clock.
        int64_t due = 0;
    };

    explicit Timers(Clock clock = {});
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // The timers the script functions reach (the current native context's); null when none.
    static Timers* current();
    static void setCurrent(Timers* timers);

    bool init() { return true; }
    // Returns the new id (the first is 1). The timer is due `interval` ms (none when negative)
    // after now and waits in `pending` until the next update.
    uint32_t add(bool repeat, int32_t interval, ScriptCallbackHolder* callback);
    // Marks the timer cancelled and drops its callback; false when no live record has the id.
    bool remove(uint32_t id);
    // Runs the callbacks of the timers due by now, in the order they fell due (creation order
    // among equals), each at most once. Timers
    // added meanwhile wait for the next update; a repeating timer is next due at the first beat of
    // its interval's cadence after now.
    void update();
    // Deletes every timer without calling any callback.
    void clear();

    size_t activeCount() const { return m_active.size(); }
    size_t pendingCount() const { return m_pending.size(); }

private:
    using TimerList = std::vector<std::unique_ptr<Timer>>;

    int64_t nowMicroseconds() const;
    static int64_t nextBeat(int64_t due, int64_t interval, int64_t now);

    Clock m_clock;
    uint32_t m_lastId = 0;
    TimerList m_active;
    TimerList m_pending;
    // The due timers of an update, kept for the next so that updates do not allocate.
    std::vector<Timer*> m_due;
};

}  // namespace tavix
