/*
 * Pauses and resumes a timer by moving its next fire date instead of invalidating it, so the same
 * timer keeps running afterwards, and makes block timers by handing straight on to
 * Timer::scheduled.
 */
#include "platform_sdk/core/NSTimerDVAddition.h"

void NSTimerDVAddition::pause(oskit::Timer* timer) {
    if (timer && timer->isValid()) {
        timer->setFireDate(oskit::Timer::kDistantFuture);
    }
}

void NSTimerDVAddition::resume(oskit::Timer* timer) {
    // A zero interval puts the next fire at the loop clock's current time.
    resumeWithTimeInterval(timer, 0);
}

void NSTimerDVAddition::resumeWithTimeInterval(oskit::Timer* timer, double seconds) {
    if (timer && timer->isValid()) {
        timer->setFireDate(timer->runLoop().clock().now() + seconds);
    }
}

std::shared_ptr<oskit::Timer> NSTimerDVAddition::dv_scheduledTimerWithTimeInterval(
    double interval, bool repeats, std::function<void(oskit::Timer&)> block, oskit::RunLoop& loop) {
    return oskit::Timer::scheduled(loop, interval, repeats, std::move(block));
}
