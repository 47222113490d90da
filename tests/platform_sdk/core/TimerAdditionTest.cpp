/*
 * Checks the pause and resume helpers for a repeating timer on a virtual clock, tracing fire times
 * through pause, resume, a delayed resume and an invalidated timer.
 */
#include "platform_sdk/core/NSTimerDVAddition.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TimerAddition, PauseThenResumeFiresAtOnceAndThenAtItsInterval) {
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    std::vector<double> fired;
    auto timer = NSTimerDVAddition::dv_scheduledTimerWithTimeInterval(
        2, true, [&](oskit::Timer&) { fired.push_back(clock.now()); }, loop);
    // A 2 s repeating timer fires at 2; pausing at 2.5 and advancing to 12.5 adds no further
    // fires.
    loop.advance(2.5);
    NSTimerDVAddition::pause(timer.get());
    loop.advance(10);
    EXPECT_EQ(fired, (std::vector<double>{2}));

    // Resume fires at once at 12.5, then every 2 s: advancing to 17 adds 14.5 and 16.5.
    NSTimerDVAddition::resume(timer.get());
    loop.advance(4.5);
    EXPECT_EQ(fired, (std::vector<double>{2, 12.5, 14.5, 16.5}));

    // The next fire is delayed 5 s from now: 17 + 5 = 22, the only fire before 23.
    NSTimerDVAddition::resumeWithTimeInterval(timer.get(), 5);
    loop.advance(6);
    EXPECT_EQ(fired.back(), 22);

    // An invalid or absent timer is left alone.
    timer->invalidate();
    NSTimerDVAddition::resume(timer.get());
    NSTimerDVAddition::pause(nullptr);
    loop.advance(5);
    // Resume on an invalidated timer and pause on null do nothing, so the count stays at the 5
    // fires seen so far.
    EXPECT_EQ(fired.size(), 5u);
}

}  // namespace
