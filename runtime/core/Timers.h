#pragma once

#include "runtime/core/ScriptCallbackHolder.h"
#include "runtime/core/ScriptRef.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavix {

// The script timers behind setTimeout and setInterval. They have no clock of their own: the frame
// step advances them once per frame by the frame's elapsed time, and due callbacks run there. One
// per native context; main thread only.
class Timers {
public:
    struct Timer {
        uint32_t id = 0;
        int32_t interval = 0;
        ScriptRef<ScriptCallbackHolder> callback;
        bool repeat = false;
        bool cancelled = false;
        int32_t remaining = 0;
    };

    Timers() = default;
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // The timers the script functions reach (the current native context's); null when none.
    static Timers* current();
    static void setCurrent(Timers* timers);

    bool init() { return true; }
    // Returns the new id (the first is 1). The timer waits in `pending` until the next update.
    uint32_t add(bool repeat, int32_t interval, ScriptCallbackHolder* callback);
    // Marks the timer cancelled and drops its callback; false when no live record has the id.
    bool remove(uint32_t id);
    // Advances every active timer by `dtSeconds` and runs the due callbacks in creation order.
    // Timers added meanwhile wait for the next update.
    void update(float dtSeconds);
    // Deletes every timer without calling any callback.
    void clear();

    size_t activeCount() const { return m_active.size(); }
    size_t pendingCount() const { return m_pending.size(); }

private:
    using TimerList = std::vector<std::unique_ptr<Timer>>;

    uint32_t m_lastId = 0;
    TimerList m_active;
    TimerList m_pending;
};

}  // namespace tavix
