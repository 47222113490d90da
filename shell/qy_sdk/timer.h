#pragma once

#include <cstdint>
#include <memory>

#include "oskit/dispatch/RunLoop.h"

// The online-seconds counter: once started by a successful role report it counts one a second on
// the main loop for the rest of the process. Restarting it keeps the count and ticks at once.
// Main thread only.
class timer {
public:
    explicit timer(oskit::RunLoop& loop = oskit::RunLoop::main());
    ~timer();
    timer(const timer&) = delete;
    timer& operator=(const timer&) = delete;

    // The process's counter (made on first use, on the main loop).
    static timer& sharedInstance();
    // Puts `counter` (not owned; null for the process's own) in the shared place, for tests.
    static void setSharedInstance(timer* counter);

    // Starts the tick, or restarts it: an immediate tick, then one every second. At most one
    // tick source runs.
    void createTimerWithTime();
    // Whole seconds counted since the first start; 0 before it.
    std::int32_t mnowTime() const { return m_count; }
    bool isRunning() const { return m_tick != 0; }

private:
    void tick();

    oskit::RunLoop& m_loop;
    std::weak_ptr<const void> m_loopLifetime;
    std::int32_t m_count = 0;
    oskit::RunLoop::TimerId m_first = 0;
    oskit::RunLoop::TimerId m_tick = 0;
};
