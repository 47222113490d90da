#pragma once

#include <functional>
#include <limits>
#include <memory>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// A timer scheduled on a run loop (NSTimer, and a dispatch timer source on the main queue): it
// fires at its fire date, then, when repeating, every interval after that. The fire date can be
// moved (to the distant future to pause it). A timer holds nothing but its block; the owner keeps
// it alive, and destroying or invalidating it cancels it. Used on the loop's thread.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;
    static constexpr double kDistantFuture = std::numeric_limits<double>::infinity();

    // Scheduled: first fire `interval` seconds from now (at once when `fireNow`).
    static std::shared_ptr<Timer> scheduled(RunLoop& loop, double interval, bool repeats, Block block,
                                            bool fireNow = false);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool isValid() const { return m_valid; }
    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    // On the loop's clock.
    double fireDate() const { return m_fireDate; }
    // Moves the next fire; kDistantFuture keeps the timer valid without firing. No effect once invalid.
    void setFireDate(double date);
    // Stops it for good (also from its own block).
    void invalidate();
    // Runs the block now; a one-shot timer is then invalid (NSTimer's fire).
    void fire();
    RunLoop& runLoop() const { return m_loop; }

private:
    Timer(RunLoop& loop, double interval, bool repeats, Block block);
    void schedule();
    void unschedule();
    void tick();

    RunLoop& m_loop;
    double m_interval;
    bool m_repeats;
    Block m_block;
    bool m_valid = true;
    double m_fireDate = 0;
    // The owner may keep the timer past its loop (a screen after a test's loop ended).
    LoopTimer m_pending;
};

}  // namespace oskit
