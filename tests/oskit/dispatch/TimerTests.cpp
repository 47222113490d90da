/*
 * Drives Timer and LoopTimer on a RunLoop whose time comes from a VirtualClock, so every firing
 * happens inside loop.advance at an exact virtual time and the tests compare recorded times
 * without real waiting. The fixture records the clock's time at each firing. The tests cover
 * repeating and one-shot timers, pausing with kDistantFuture, stopping from the block or by
 * dropping the handle, release of what the block captured, and timers kept after their loop has
 * ended.
 */
#include "oskit/dispatch/Timer.h"

#include "oskit/dispatch/LoopTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace oskit {
namespace {

class TimerTest : public ::testing::Test {
protected:
    VirtualClock clock;
    RunLoop loop{clock};
    std::vector<double> fired;

    // Each firing appends clock.now(), the virtual time at which advance reached the timer, so a
    // test reads the whole schedule straight from fired.
    Timer::Block record() {
        return [this](Timer&) { fired.push_back(clock.now()); };
    }
};

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalAndFireNowStartsAtOnce) {
    auto later = Timer::scheduled(loop, 2, true, record());
    // Interval 2 from time 0: advancing to 6.5 reaches the fires at 2, 4 and 6, and the one at 8
    // lies past the end.
    loop.advance(6.5);
    EXPECT_EQ(fired, (std::vector<double>{2, 4, 6}));

    fired.clear();
    // Invalidated so its fires at 8 and 10 do not mix into the next check.
    later->invalidate();
    // The trailing true fires once at the current time 6.5, then every 2: 6.5, 8.5, 10.5. The last
    // lands exactly at the end of advance(4), so an advance includes its end time.
    auto now = Timer::scheduled(loop, 2, true, record(), true);
    loop.advance(4);
    EXPECT_EQ(fired, (std::vector<double>{6.5, 8.5, 10.5}));
}

TEST_F(TimerTest, OneShotFiresOnceAndIsThenInvalid) {
    auto timer = Timer::scheduled(loop, 1, false, record());
    loop.advance(5);
    EXPECT_EQ(fired, (std::vector<double>{1}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, DistantFuturePausesAndANewFireDateResumes) {
    auto timer = Timer::scheduled(loop, 3, true, record());
    loop.advance(3);
    // Paused after its one fire at 3, and still valid through ten more seconds.
    timer->setFireDate(Timer::kDistantFuture);
    loop.advance(10);
    EXPECT_EQ(fired, (std::vector<double>{3}));
    EXPECT_TRUE(timer->isValid());

    // Resuming at now (13) fires at once, then keeps the 3-second interval: 13, 16, 19.
    timer->setFireDate(clock.now());
    loop.advance(6);
    EXPECT_EQ(fired, (std::vector<double>{3, 13, 16, 19}));
}

TEST_F(TimerTest, InvalidatingFromItsOwnBlockOrDestroyingStopsIt) {
    int calls = 0;
    auto selfStopping = Timer::scheduled(loop, 1, true, [&](Timer& timer) {
        if (++calls == 2) {
            // Invalidating inside the block on the second call, at time 2, stops every later fire
            // of this timer.
            timer.invalidate();
        }
    });
    auto dropped = Timer::scheduled(loop, 1, true, record());
    // Dropping the handle returned by scheduled stops the timer before its first fire, so fired
    // stays empty.
    dropped.reset();
    loop.advance(10);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimerTest, InvalidateReleasesWhatTheBlockHolds) {
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owner;
    // The block's copy is the only reference left once owner is reset, so the int lives exactly as
    // long as the timer keeps the block.
    auto timer = Timer::scheduled(loop, 1, true, [owner](Timer&) {});
    owner.reset();
    EXPECT_FALSE(watch.expired());
    timer->invalidate();
    EXPECT_TRUE(watch.expired());
}

// A screen or a player can be kept past the loop its timers ran on (a test's loop, a window's):
// cancelling them then must not reach into the ended loop (a use-after-free under the sanitizer).
TEST(TimersPastTheirLoop, CancellingOrDestroyingAfterTheLoopEndedTouchesNothing) {
    VirtualClock clock;
    auto loop = std::make_unique<RunLoop>(clock);
    LoopTimer delayed;
    LoopTimer repeating;
    delayed.postDelayed(*loop, 1, [] {});
    repeating.addTimer(*loop, 1, [] {});
    auto timer = Timer::scheduled(*loop, 1, true, [](Timer&) {});
    auto dropped = Timer::scheduled(*loop, 1, true, [](Timer&) {});
    EXPECT_TRUE(delayed.active());
    EXPECT_EQ(repeating.loop(), loop.get());

    // Ending the loop makes the delayed LoopTimer inactive and makes the repeating one forget its
    // loop.
    loop.reset();
    EXPECT_FALSE(delayed.active());
    EXPECT_EQ(repeating.loop(), nullptr);
    delayed.cancel();
    timer->invalidate();
    dropped.reset();
}

TEST(TimersPastTheirLoop, ADelayedBlockThatRanLeavesNothingToCancel) {
    VirtualClock clock;
    RunLoop loop(clock);
    LoopTimer timer;
    int ran = 0;
    timer.postDelayed(loop, 1, [&] {
        ++ran;
        // The block marks itself run through ran(); after that the timer is inactive but still
        // names the loop it ran on.
        timer.ran();
    });
    loop.advance(2);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(timer.active());
    EXPECT_EQ(timer.loop(), &loop);
}

}  // namespace
}  // namespace oskit
