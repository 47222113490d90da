/*
 * Exercises RunLoop's posted blocks, delayed blocks and repeating timers on a VirtualClock that
 * each test sets or advances by hand, then run(), runOnce(), stop(), wakeUp() and the poller on
 * the system clock. Posted blocks run first in, first out, and runUntilIdle() returns how many
 * blocks it ran, including blocks posted while it runs. Work due at the same time runs in the
 * order shown by each test, and advance() moves the virtual clock to each due time in turn. The
 * threaded tests post from other threads while the loop's thread drains the queue, and check that
 * each thread's order survives.
 */
#include "oskit/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace oskit {
namespace {

using Strings = std::vector<std::string>;

// ---- posted blocks -------------------------------------------------------------------------

TEST(RunLoopPost, RunsInPostingOrder) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i) {
        loop.post([&ran, i] { ran.push_back(i); });
    }
    // Posting only queues a block: nothing runs until the loop is run.
    EXPECT_TRUE(ran.empty());
    // Five posted blocks give 5; the second call finds the queue empty and returns 0.
    EXPECT_EQ(loop.runUntilIdle(), 5);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(loop.runUntilIdle(), 0);
}

TEST(RunLoopPost, BlocksPostedByBlocksRunInTheSameCallAfterTheOthers) {
    VirtualClock clock;
    RunLoop loop(clock);
    Strings ran;
    loop.post([&] {
        ran.push_back("a");
        loop.post([&] {
            ran.push_back("c");
            loop.post([&] { ran.push_back("e"); });
        });
    });
    loop.post([&] {
        ran.push_back("b");
        loop.post([&] { ran.push_back("d"); });
    });
    // Blocks posted while the loop runs join the tail of the queue and still run in the same call:
    // a and b are queued first, a adds c, b adds d, then c adds e, so the order is a b c d e and
    // the count is 5.
    EXPECT_EQ(loop.runUntilIdle(), 5);
    EXPECT_EQ(ran, (Strings{"a", "b", "c", "d", "e"}));
}

TEST(RunLoopPost, PostsFromSeveralThreadsAllRunAndEachThreadsOrderIsKept) {
    VirtualClock clock;
    RunLoop loop(clock);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Only the loop's thread touches `seen`.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Every thread spins until `go`, so the four start posting together and their posts
            // interleave in the queue.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kPerThread; ++i) {
                // Each thread posts i in increasing order, so any reordering within one thread
                // shows up as seen[t][i] != i.
                loop.post([&seen, t, i] { seen[t].push_back(i); });
            }
        });
    }
    go.store(true);
    int ran = 0;
    // Run while the threads are still posting, then what is left.
    while (ran < kThreads * kPerThread) {
        ran += loop.runUntilIdle();
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Once the threads are joined and their blocks drained, nothing is left to run.
    EXPECT_EQ(loop.runUntilIdle(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) {
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
        }
    }
}

TEST(RunLoopPost, LoopThreadIsTheFirstToRunIt) {
    VirtualClock clock;
    RunLoop loop(clock);
    // Before any run, no thread is the loop's thread.
    EXPECT_FALSE(loop.isLoopThread());
    bool insideIsLoopThread = false;
    loop.post([&] { insideIsLoopThread = loop.isLoopThread(); });
    // Thread `other` is the first to run the loop and so becomes its loop thread; a later run from
    // the main thread does not take this over.
    std::thread other([&] { loop.runUntilIdle(); });
    other.join();
    EXPECT_TRUE(insideIsLoopThread);
    EXPECT_FALSE(loop.isLoopThread());
    loop.runUntilIdle();  // does not take the loop over
    EXPECT_FALSE(loop.isLoopThread());
}

TEST(RunLoopPost, MainLoopIsOneLoopOnTheSystemClock) {
    RunLoop& main = RunLoop::main();
    EXPECT_EQ(&main, &RunLoop::main());
    // main() hands back the same object on every call, and that loop runs on the shared
    // SystemClock.
    EXPECT_EQ(&main.clock(), &SystemClock::shared());
}

// ---- delayed blocks and timers on the virtual clock ----------------------------------------

TEST(RunLoopTimers, DelayedBlockRunsWhenItsTimeComes) {
    // The virtual clock starts at 10 s, so the block is due at 12 s.
    VirtualClock clock(10.0);
    RunLoop loop(clock);
    int ran = 0;
    loop.postDelayed(2.0, [&] { ++ran; });
    EXPECT_EQ(loop.runUntilIdle(), 0);
    // The wait is the due time less now: 12 - 10 = 2.
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 2.0);
    loop.advance(1.5);
    EXPECT_EQ(ran, 0);
    EXPECT_DOUBLE_EQ(clock.now(), 11.5);
    // 12 - 11.5 = 0.5 s left.
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 0.5);
    loop.advance(0.5);
    EXPECT_EQ(ran, 1);
    EXPECT_DOUBLE_EQ(clock.now(), 12.0);
    // A negative value means nothing is scheduled: the one delayed block has run.
    EXPECT_LT(loop.secondsUntilNextWork(), 0.0);
    // A delayed block runs once, unlike a timer.
    loop.advance(10.0);
    EXPECT_EQ(ran, 1);
}

TEST(RunLoopTimers, ZeroDelayRunsAtTheNextTurnAfterBlocksAlreadyPosted) {
    VirtualClock clock;
    RunLoop loop(clock);
    Strings ran;
    loop.post([&] { ran.push_back("posted"); });
    loop.postDelayed(0.0, [&] { ran.push_back("zero"); });
    loop.postDelayed(-1.0, [&] { ran.push_back("negative"); });
    // A posted block is ready, so the wait is 0.
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 0.0);
    // Zero and negative delays are both due now, yet they run after the block posted before them,
    // and the negative delay is not moved ahead of the zero one.
    EXPECT_EQ(loop.runUntilIdle(), 3);
    EXPECT_EQ(ran, (Strings{"posted", "zero", "negative"}));
}

TEST(RunLoopTimers, ZeroDelayFromABlockRunsAfterWhatThatBlockPostedBefore) {
    VirtualClock clock;
    RunLoop loop(clock);
    Strings ran;
    loop.post([&] {
        loop.post([&] { ran.push_back("posted"); });
        loop.postDelayed(0.0, [&] { ran.push_back("delayed"); });
    });
    // The count includes the outer block.
    EXPECT_EQ(loop.runUntilIdle(), 3);
    EXPECT_EQ(ran, (Strings{"posted", "delayed"}));
}

TEST(RunLoopTimers, SameDueTimeRunsInSchedulingOrder) {
    VirtualClock clock;
    RunLoop loop(clock);
    Strings ran;
    loop.postDelayed(1.0, [&] { ran.push_back("a"); });
    loop.addTimer(1.0, [&] { ran.push_back("timer"); });
    loop.postDelayed(1.0, [&] { ran.push_back("b"); });
    loop.postDelayed(0.5, [&] { ran.push_back("early"); });
    loop.postDelayed(1.0, [&] { ran.push_back("c"); });
    // Setting the clock to 1.0 makes all five due at once.
    clock.set(1.0);
    EXPECT_EQ(loop.runUntilIdle(), 5);
    // The 0.5 s block runs first; the four due at 1.0 run in the order they were scheduled, with
    // the timer among the delayed blocks, and it runs only once in this call.
    EXPECT_EQ(ran, (Strings{"early", "a", "timer", "b", "c"}));
}

TEST(RunLoopTimers, AdvanceStopsAtEachDueTimeInOrder) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<std::pair<std::string, double>> ran;
    auto record = [&](std::string name) {
        return [&ran, &clock, name] { ran.emplace_back(name, clock.now()); };
    };
    loop.postDelayed(3.0, record("three"));
    loop.postDelayed(1.0, record("one"));
    loop.postDelayed(2.5, record("two and a half"));
    loop.postDelayed(7.0, record("seven"));
    // Advancing 5 s stops at 1.0, 2.5 and 3.0, so each block sees the clock at its own due time;
    // the 7 s block lies beyond 5.0 and waits.
    loop.advance(5.0);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0], (std::pair<std::string, double>{"one", 1.0}));
    EXPECT_EQ(ran[1], (std::pair<std::string, double>{"two and a half", 2.5}));
    EXPECT_EQ(ran[2], (std::pair<std::string, double>{"three", 3.0}));
    EXPECT_DOUBLE_EQ(clock.now(), 5.0);
    // 5 + 2 = 7 reaches the last block.
    loop.advance(2.0);
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[3], (std::pair<std::string, double>{"seven", 7.0}));
}

TEST(RunLoopTimers, RepeatingTimerRunsOncePerInterval) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<double> ticks;
    // The first tick is due one interval after the timer is added, not at once.
    loop.addTimer(0.25, [&] { ticks.push_back(clock.now()); });
    // 0.2 s falls short of the first tick at 0.25.
    loop.advance(0.2);
    EXPECT_TRUE(ticks.empty());
    loop.advance(0.8);
    EXPECT_EQ(ticks, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    // The clock goes from 1.0 to 3.0: eight more ticks at 0.25 apart, 12 in all, the last at 3.0.
    loop.advance(2.0);
    EXPECT_EQ(ticks.size(), 12u);
    EXPECT_DOUBLE_EQ(ticks.back(), 3.0);
}

TEST(RunLoopTimers, TwoTimersInterleaveByTime) {
    VirtualClock clock;
    RunLoop loop(clock);
    Strings ran;
    loop.addTimer(1.0, [&] { ran.push_back("1s@" + std::to_string(int(clock.now()))); });
    loop.addTimer(2.0, [&] { ran.push_back("2s@" + std::to_string(int(clock.now()))); });
    // At 2 s and 4 s both timers are due, and the 1 s timer, added first, runs before the 2 s one.
    loop.advance(4.0);
    EXPECT_EQ(ran, (Strings{"1s@1", "1s@2", "2s@2", "1s@3", "1s@4", "2s@4"}));
}

TEST(RunLoopTimers, TimerCancelsItselfFromItsOwnBlock) {
    VirtualClock clock;
    RunLoop loop(clock);
    int ticks = 0;
    RunLoop::TimerId id = 0;
    // The block reads `id` by reference, and the assignment is done before advance() runs any
    // tick.
    id = loop.addTimer(1.0, [&] {
        if (++ticks == 3) {
            loop.cancel(id);
        }
    });
    loop.advance(10.0);
    EXPECT_EQ(ticks, 3);
    // After the cancel, nothing is left scheduled.
    EXPECT_LT(loop.secondsUntilNextWork(), 0.0);
}

TEST(RunLoopTimers, CancelFromAnotherBlockInTheSameTurnStopsItRunning) {
    VirtualClock clock;
    RunLoop loop(clock);
    Strings ran;
    RunLoop::TimerId victimTimer = 0;
    RunLoop::TimerId victimDelayed = 0;
    loop.postDelayed(1.0, [&] {
        ran.push_back("canceller");
        loop.cancel(victimTimer);
        loop.cancel(victimDelayed);
    });
    victimTimer = loop.addTimer(1.0, [&] { ran.push_back("timer"); });
    victimDelayed = loop.postDelayed(1.0, [&] { ran.push_back("delayed"); });
    loop.postDelayed(1.0, [&] { ran.push_back("survivor"); });
    // All four are due at 1.0, and the canceller, scheduled first, runs first, so it removes the
    // timer and the delayed block before their turn within the same run.
    clock.set(1.0);  // everything is due in the same turn
    loop.runUntilIdle();
    EXPECT_EQ(ran, (Strings{"canceller", "survivor"}));
    loop.advance(5.0);
    // A cancelled timer does not come back on later ticks.
    EXPECT_EQ(ran, (Strings{"canceller", "survivor"}));
}

TEST(RunLoopTimers, CancelFromAPostedBlockBeforeTheTimerIsDue) {
    VirtualClock clock;
    RunLoop loop(clock);
    int ticks = 0;
    RunLoop::TimerId id = loop.addTimer(1.0, [&] { ++ticks; });
    loop.advance(2.0);
    EXPECT_EQ(ticks, 2);
    // The posted block runs at 2.0, before the next tick at 3.0 is reached.
    loop.post([&] { loop.cancel(id); });
    loop.advance(5.0);
    EXPECT_EQ(ticks, 2);
}

TEST(RunLoopTimers, CancellingUnknownOrFinishedIdsIsIgnored) {
    VirtualClock clock;
    RunLoop loop(clock);
    int ran = 0;
    RunLoop::TimerId id = loop.postDelayed(1.0, [&] { ++ran; });
    loop.advance(1.0);
    EXPECT_EQ(ran, 1);
    // Cancelling a finished id, an id never handed out, or 0 does nothing and does not throw.
    loop.cancel(id);
    loop.cancel(12345);
    loop.cancel(0);
    RunLoop::TimerId other = loop.postDelayed(1.0, [&] { ++ran; });
    // A new block gets an id different from the finished one.
    EXPECT_NE(other, id);
    loop.advance(1.0);
    EXPECT_EQ(ran, 2);
}

TEST(RunLoopTimers, LateRepeatingTimerRunsOnceAndIsRescheduledFromNow) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<double> ticks;
    loop.addTimer(1.0, [&] { ticks.push_back(clock.now()); });
    // Setting the clock directly skips the ticks at 1, 2 and 3 without running them.
    clock.set(3.5);  // ticks at 1, 2 and 3 were missed
    // The late timer runs once, not three times.
    EXPECT_EQ(loop.runUntilIdle(), 1);
    EXPECT_EQ(ticks, (std::vector<double>{3.5}));
    // The next tick is due one interval from now: 3.5 + 1 = 4.5, not 4.0.
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 1.0);
    loop.advance(2.0);
    EXPECT_EQ(ticks, (std::vector<double>{3.5, 4.5, 5.5}));
}

TEST(RunLoopTimers, PostsMadeByTimersRunWithinTheSameAdvanceAtTheirTime) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<std::pair<std::string, double>> ran;
    loop.addTimer(1.0, [&] {
        ran.emplace_back("timer", clock.now());
        loop.post([&] {
            ran.emplace_back("posted", clock.now());
            loop.postDelayed(0.0, [&] { ran.emplace_back("zero", clock.now()); });
        });
    });
    // Each tick's posted block and the zero-delay block it schedules run at that tick's time,
    // before the clock moves on to the next tick.
    loop.advance(2.0);
    using Entry = std::pair<std::string, double>;
    EXPECT_EQ(ran, (std::vector<Entry>{{"timer", 1.0},
                                       {"posted", 1.0},
                                       {"zero", 1.0},
                                       {"timer", 2.0},
                                       {"posted", 2.0},
                                       {"zero", 2.0}}));
}

TEST(RunLoopTimers, DelayedBlocksScheduledDuringAdvanceRunInsideIt) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<double> ran;
    loop.postDelayed(1.0, [&] {
        ran.push_back(clock.now());
        // Due at 1.0 + 1.5 = 2.5, which falls inside the 3 s advance.
        loop.postDelayed(1.5, [&] { ran.push_back(clock.now()); });
    });
    loop.advance(3.0);
    EXPECT_EQ(ran, (std::vector<double>{1.0, 2.5}));
}

TEST(RunLoopTimers, TimersAddedFromOtherThreadsRun) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::atomic<int> ran{0};
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) {
            // Delays 0 to 0.99 s from clock time 0, so all hundred are due within the 1 s advance.
            loop.postDelayed(i * 0.01, [&] { ++ran; });
        }
    });
    other.join();
    loop.advance(1.0);
    EXPECT_EQ(ran.load(), 100);
}

TEST(RunLoopTimers, RepeatingTimerRunsAtMostOncePerRunUntilIdleOnTheRealClock) {
    RunLoop loop;  // system clock
    int ticks = 0;
    // An interval of 0 makes the timer due again as soon as it has run.
    RunLoop::TimerId id = loop.addTimer(0.0, [&] {
        ++ticks;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // slower than its interval
    });
    // Lets the system clock move past the timer's first due time.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(loop.runUntilIdle(), 1);  // returns although the timer is always due again
    EXPECT_EQ(ticks, 1);
    loop.cancel(id);
}

using RunLoopDeathTest = ::testing::Test;

TEST(RunLoopDeathTest, AdvanceNeedsAVirtualClock) {
    // The threadsafe style re-runs the test binary for the death statement rather than forking a
    // process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A loop built without a clock uses the system clock, and advance() on it must die with this
    // message.
    EXPECT_DEATH(
        {
            RunLoop loop;
            loop.advance(1.0);
        },
        "not a VirtualClock");
}

// ---- run(), runOnce(), stop(), wakeUp() and the poller on the real clock --------------------

TEST(RunLoopRun, StopFromAnotherThreadMakesRunReturn) {
    RunLoop loop;
    std::atomic<int> ran{0};
    loop.post([&] { ++ran; });
    std::thread stopper([&] {
        while (ran.load() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        loop.stop();
    });
    loop.run();  // waits for work until stopped
    stopper.join();
    EXPECT_EQ(ran.load(), 1);
    // The thread that called run() became the loop's thread.
    EXPECT_TRUE(loop.isLoopThread());
}

TEST(RunLoopRun, RunsBlocksPostedFromAnotherThreadWhileWaiting) {
    RunLoop loop;
    std::vector<int> ran;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            loop.post([&ran, i] { ran.push_back(i); });
        }
        // The stop block is posted last, so run() returns only after the hundred earlier blocks;
        // only the loop's thread writes `ran`.
        loop.post([&] { loop.stop(); });
    });
    loop.run();
    poster.join();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(ran[i], i);
    }
}

TEST(RunLoopRun, StopFromABlockReturnsAfterItAndKeepsTheRestQueued) {
    RunLoop loop;
    Strings ran;
    loop.post([&] { ran.push_back("a"); });
    loop.post([&] {
        ran.push_back("stop");
        loop.stop();
    });
    loop.post([&] { ran.push_back("b"); });
    // stop() from inside a block makes run() return after that block; b stays queued for the next
    // run.
    loop.run();
    EXPECT_EQ(ran, (Strings{"a", "stop"}));
    EXPECT_EQ(loop.runUntilIdle(), 1);
    EXPECT_EQ(ran, (Strings{"a", "stop", "b"}));
}

TEST(RunLoopRun, TimersFireUnderRun) {
    RunLoop loop;
    int ticks = 0;
    // A 1 ms timer on the real clock stops the loop at its third tick.
    loop.addTimer(0.001, [&] {
        if (++ticks == 3) {
            loop.stop();
        }
    });
    loop.run();
    EXPECT_EQ(ticks, 3);
}

TEST(RunLoopRun, StopBeforeRunMakesItReturnAtOnce) {
    RunLoop loop;
    // A stop() made before run() is kept, so this run() returns at once.
    loop.stop();
    loop.run();
    // And only once: the next run() needs its own stop().
    loop.post([&] { loop.stop(); });
    loop.run();
    SUCCEED();
}

TEST(RunLoopRun, RunOnceRunsWhatIsReadyAndReturns) {
    RunLoop loop;
    int ran = 0;
    loop.post([&] { ++ran; });
    loop.post([&] { loop.post([&] { ++ran; }); });
    // 3 counts both posted blocks and the block posted by the second, which runs in the same call;
    // only two of the three increment `ran`.
    EXPECT_EQ(loop.runOnce(0.0), 3);
    EXPECT_EQ(ran, 2);
    // Nothing is ready, so runOnce waits at most 1 ms and returns 0.
    EXPECT_EQ(loop.runOnce(0.001), 0);
}

// Work that schedules its next run as it runs (frames paced as fast as possible) must not hold a
// run-once: it returns after its two passes. The chains end by themselves after many runs, so
// that a loop which never returns fails the count rather than hanging.
TEST(RunLoopRun, RunOnceReturnsWhileWorkKeepsReschedulingItself) {
    struct Case {
        const char* name;
        void (*schedule)(RunLoop&, Block);
    };
    const Case cases[] = {
        {"posted", [](RunLoop& loop, Block block) { loop.post(std::move(block)); }},
        {"delayed by nothing", [](RunLoop& loop, Block block) { loop.postDelayed(0.0, std::move(block)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunLoop loop;
        int runs = 0;
        // `again` captures itself by reference, so each run schedules another until 100000 runs.
        std::function<void()> again = [&] {
            if (++runs < 100000) {
                c.schedule(loop, again);
            }
        };
        c.schedule(loop, again);
        // Two passes: the first runs the scheduled block, which schedules the next; the second
        // runs that one; the block it schedules is left for the next call.
        EXPECT_EQ(loop.runOnce(0.0), 2);
        EXPECT_EQ(loop.runOnce(600.0), 2);  // work is ready: no wait
        // Two calls of two runs each give 4.
        EXPECT_EQ(runs, 4);
    }
}

TEST(RunLoopRun, RunOnceWakesForAPostFromAnotherThread) {
    RunLoop loop;
    std::atomic<bool> ran{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.post([&] { ran = true; });
    });
    // Generous limit: returns as soon as the post arrives (no timing assert on that).
    int count = 0;
    while (!ran.load()) {
        count += loop.runOnce(10.0);
    }
    poster.join();
    // Summed over all the calls, exactly one block ran: the one posted by `poster`.
    EXPECT_EQ(count, 1);
}

TEST(RunLoopRun, WakeUpEndsAWait) {
    RunLoop loop;
    std::atomic<bool> waiting{false};
    std::thread waker([&] {
        while (!waiting.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Gives runOnce time to enter its wait before wakeUp() is called.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop.wakeUp();
    });
    waiting = true;
    EXPECT_EQ(loop.runOnce(600.0), 0);  // would hang the test if wakeUp() were lost
    waker.join();
}

TEST(RunLoopRun, PollerIsCalledOncePerTurnAndCapsTheWait) {
    RunLoop loop;
    int polls = 0;
    // A source with no file descriptor: the poller delivers work itself.
    int pending = 0;
    // The second argument caps how long a turn may wait while the poller is set.
    loop.setPoller(
        [&] {
            ++polls;
            EXPECT_TRUE(loop.isLoopThread());
            if (pending > 0) {
                --pending;
                loop.post([] {});
            }
        },
        0.001);
    // The poller is called once in the call, even when nothing is ready.
    EXPECT_EQ(loop.runOnce(0.0), 0);
    EXPECT_EQ(polls, 1);
    pending = 1;
    // The block the poller posts runs in the same call, so the count is 1.
    EXPECT_EQ(loop.runOnce(0.0), 1);
    EXPECT_EQ(polls, 2);
    // Without the cap this would sleep 600 s; with it the wait ends after 1 ms.
    EXPECT_EQ(loop.runOnce(600.0), 0);
    EXPECT_EQ(polls, 3);

    // Under run(): the poller keeps being called although nothing is posted or scheduled.
    pending = 0;
    int target = polls + 5;
    loop.setPoller(
        [&] {
            if (++polls >= target) {
                loop.stop();
            }
        },
        0.001);
    loop.run();
    EXPECT_EQ(polls, target);

    // Removing the poller: later turns neither call it nor cap the wait with it.
    loop.setPoller(nullptr, 0.0);
    loop.post([] {});
    EXPECT_EQ(loop.runOnce(0.0), 1);
    EXPECT_EQ(polls, target);
}

TEST(RunLoopRun, SecondsUntilNextWork) {
    VirtualClock clock;
    RunLoop loop(clock);
    // Negative: nothing is posted or scheduled.
    EXPECT_LT(loop.secondsUntilNextWork(), 0.0);
    loop.postDelayed(4.0, [] {});
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 4.0);
    loop.addTimer(3.0, [] {});
    // The earliest due time wins: 3 is less than 4.
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 3.0);
    loop.post([] {});
    // A ready posted block makes the wait 0.
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 0.0);
    loop.runUntilIdle();
    clock.set(5.0);
    // At 5.0 both the 4 s block and the 3 s timer are overdue, and the wait is reported as 0, not
    // negative.
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 0.0);
}

TEST(SystemClockTest, IsMonotonicAndCountsFromTheFirstCall) {
    SystemClock& clock = SystemClock::shared();
    double a = clock.now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    double b = clock.now();
    // Counting starts at the first call, so values start near zero.
    EXPECT_GE(a, 0.0);
    EXPECT_GT(b, a);
    EXPECT_LT(b, 3600.0);  // counted from the process's first call, not the boot
}

}  // namespace
}  // namespace oskit
