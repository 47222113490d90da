#pragma once

#include <functional>
#include <memory>

#include "oskit/dispatch/Timer.h"

// The SDK's timer additions: pausing and resuming a timer by moving its fire date, and timers made
// with a block (the web page's load-progress layer uses them).
class NSTimerDVAddition {
public:
    // Each does nothing on an invalid (or absent) timer.
    // Next fire in the distant future.
    static void pause(oskit::Timer* timer);
    // Next fire now.
    static void resume(oskit::Timer* timer);
    // Next fire `seconds` from now.
    static void resumeWithTimeInterval(oskit::Timer* timer, double seconds);

    // Scheduled on `loop` (the screens' loop), first fire one interval from now; the block gets the
    // timer. The caller keeps the timer alive.
    static std::shared_ptr<oskit::Timer> dv_scheduledTimerWithTimeInterval(
        double interval, bool repeats, std::function<void(oskit::Timer&)> block,
        oskit::RunLoop& loop = oskit::RunLoop::main());
};
