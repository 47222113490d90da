/*
 * Drives FrameClock through a RunLoop built on a VirtualClock, so loop.advance moves virtual time
 * and runs the work that falls due, and each tick count below is plain arithmetic on refresh rate,
 * frame interval and elapsed time. The cases cover drift, rate and interval changes, stopping and
 * restarting from inside a tick, stalls, AsFastAsPossible pacing and the clock's lifetime against
 * its loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "oskit/app/FrameClock.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"

using namespace oskit;

namespace {

class FrameClockTest : public ::testing::Test {
protected:
    VirtualClock clock;
    RunLoop loop{clock};
};

}  // namespace

TEST_F(FrameClockTest, SteadySixtyHertzHasNoDrift) {
    FrameClock frameClock(loop);
    std::vector<double> times;
    frameClock.setTick([&] { times.push_back(clock.now()); });
    frameClock.start();
    EXPECT_TRUE(frameClock.isRunning());
    loop.advance(1.0);
    // 60 Hz for 1 s gives 60 ticks; after 100 s the last tick still lands on 100.0 within 1e-6, so
    // rounding of the 1/60 s step does not pile up.
    EXPECT_EQ(times.size(), 60u);
    loop.advance(99.0);
    EXPECT_EQ(times.size(), 6000u);
    EXPECT_NEAR(times[0], 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(times.back(), 100.0, 1e-6);
    EXPECT_EQ(frameClock.refreshCount(), 6000u);
    EXPECT_EQ(frameClock.tickCount(), 6000u);
}

TEST_F(FrameClockTest, OtherRefreshRates) {
    FrameClock frameClock(loop, 75.0);
    int ticks = 0;
    frameClock.setTick([&] { ++ticks; });
    frameClock.start();
    loop.advance(2.0);
    EXPECT_EQ(ticks, 150);
    frameClock.setRefreshRate(30.0);
    loop.advance(1.0);
    // 150 ticks are 75 Hz for 2 s; at 30 Hz another second adds 30, with one tick of slack for the
    // refresh already booked at the old rate.
    EXPECT_NEAR(ticks, 180, 1);
}

TEST_F(FrameClockTest, FrameIntervalCountsRefreshes) {
    FrameClock frameClock(loop);
    int ticks = 0;
    frameClock.setTick([&] { ++ticks; });
    frameClock.setFrameInterval(3);
    EXPECT_EQ(frameClock.frameInterval(), 3);
    frameClock.start();
    loop.advance(1.0);
    // Every third refresh at 60 Hz gives 20 ticks a second.
    EXPECT_EQ(ticks, 20);
    frameClock.setFrameInterval(0);  // the minimum: every refresh
    EXPECT_EQ(frameClock.frameInterval(), 1);
}

TEST_F(FrameClockTest, StopFromTheTickEndsIt) {
    FrameClock frameClock(loop);
    int ticks = 0;
    frameClock.setTick([&] {
        if (++ticks == 10) {
            frameClock.stop();
        }
    });
    frameClock.start();
    loop.advance(1.0);
    EXPECT_EQ(ticks, 10);
    EXPECT_FALSE(frameClock.isRunning());
    // A negative wait means the loop holds no work, so stop also withdrew the refresh already
    // booked.
    EXPECT_LT(loop.secondsUntilNextWork(), 0.0);  // nothing left scheduled
}

TEST_F(FrameClockTest, RestartFromTheTickKeepsOneRefreshPending) {
    // setAnimationInterval: stop, change the interval, start, from inside a frame.
    FrameClock frameClock(loop);
    int ticks = 0;
    frameClock.setTick([&] {
        if (++ticks == 5) {
            frameClock.stop();
            frameClock.setFrameInterval(2);
            frameClock.start();
        }
    });
    frameClock.start();
    loop.advance(5.0 / 60.0);
    EXPECT_EQ(ticks, 5);
    loop.advance(1.0);
    // Five ticks at every refresh, then a second at every other refresh adds 30; a second booked
    // refresh after the restart would raise the count.
    EXPECT_EQ(ticks, 35);
}

TEST_F(FrameClockTest, StopAndStartAgain) {
    FrameClock frameClock(loop);
    int ticks = 0;
    frameClock.setTick([&] { ++ticks; });
    frameClock.start();
    loop.advance(0.5);
    frameClock.stop();
    loop.advance(0.5);
    EXPECT_EQ(ticks, 30);
    frameClock.start();
    frameClock.start();  // already running
    loop.advance(0.5);
    // 30 ticks before the stop, none while stopped, 30 after; a repeated start that booked another
    // refresh would give more.
    EXPECT_EQ(ticks, 60);
}

TEST_F(FrameClockTest, LateRefreshStartsANewCadenceWithoutReplaying) {
    FrameClock frameClock(loop);
    int ticks = 0;
    frameClock.setTick([&] {
        if (++ticks == 3) {
            clock.advanceBy(0.5);  // a very slow frame
        }
    });
    // The third tick moves the virtual clock on by 0.5 s from inside the frame.
    frameClock.start();
    loop.advance(3.0 / 60.0);
    EXPECT_EQ(ticks, 3);
    // After the stall the ticks come at 60 Hz again from the stall's end, none replayed.
    loop.advance(1.0);
    EXPECT_NEAR(ticks, 3 + 60, 1);  // a replay would add the 30 missed ones
}

TEST_F(FrameClockTest, AsFastAsPossibleTakesNoTime) {
    FrameClock frameClock(loop, 60.0, FrameClock::Pacing::AsFastAsPossible);
    int ticks = 0;
    frameClock.setTick([&] {
        if (++ticks == 100) {
            frameClock.stop();
        }
    });
    frameClock.start();
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 100);
    // Ticks run back to back without a wait, so virtual time never moves.
    EXPECT_DOUBLE_EQ(clock.now(), 0.0);
}

TEST_F(FrameClockTest, AsFastAsPossibleLetsRunOnceReturn) {
    FrameClock frameClock(loop, 60.0, FrameClock::Pacing::AsFastAsPossible);
    int ticks = 0;
    frameClock.setTick([&] {
        if (++ticks == 100000) {
            frameClock.stop();  // ends a loop that never returns, so the count fails instead
        }
    });
    frameClock.start();
    loop.runOnce(0.0);
    EXPECT_EQ(ticks, 2);  // one frame each side of the wait
    loop.runOnce(0.0);
    EXPECT_EQ(ticks, 4);
}

TEST_F(FrameClockTest, DestroyedClockLeavesNoWork) {
    int ticks = 0;
    {
        FrameClock frameClock(loop);
        frameClock.setTick([&] { ++ticks; });
        frameClock.start();
        loop.advance(0.1);
    }
    loop.advance(1.0);
    // Six ticks in 0.1 s at 60 Hz and none once the clock's scope ends, so destroying it withdrew
    // its pending refresh.
    EXPECT_EQ(ticks, 6);
}

TEST_F(FrameClockTest, ClockKeptPastItsLoopStopsWithoutTouchingIt) {
    auto own = std::make_unique<RunLoop>(clock);
    FrameClock frameClock(*own);
    frameClock.start();
    own->advance(0.1);
    own.reset();
    // The loop is already destroyed here; stop must still leave the clock not running.
    frameClock.stop();
    EXPECT_FALSE(frameClock.isRunning());
}

TEST_F(FrameClockTest, PostedWorkRunsBetweenFrames) {
    FrameClock frameClock(loop, 60.0, FrameClock::Pacing::AsFastAsPossible);
    std::vector<int> order;
    int ticks = 0;
    frameClock.setTick([&] {
        order.push_back(++ticks);
        if (ticks == 1) {
            loop.post([&] { order.push_back(-1); });
        }
        if (ticks == 3) {
            frameClock.stop();
        }
    });
    frameClock.start();
    loop.runUntilIdle();
    // Work posted from tick 1 runs before tick 2 even with no pacing delay between frames.
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, 3}));
}
