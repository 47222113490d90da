#include "runtime/core/Timers.h"

#include "tests/runtime/core/AllocationCount.h"
#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::test {
namespace {

// A running engine whose script timers read a clock moved by hand, one simulated frame at a time.
class TimersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        timers = std::make_unique<Timers>([this] { return nowMs; });
        Timers::setCurrent(timers.get());
        start();
        eval(
            "var log = []; function add(name, delay, repeat) {"
            " return tavix_native.addTimer(function() { log.push(name); }, delay, repeat); }");
    }
    void TearDown() override {
        timers.reset();
        EngineTest::TearDown();
    }

    // Moves the clock on by `milliseconds` and runs the timers, as a frame step does.
    void frame(double milliseconds) {
        nowMs += milliseconds;
        timers->update();
    }

    double nowMs = 1000.25;
    std::unique_ptr<Timers> timers;
};

struct Frame {
    double milliseconds;
    // Runs before the frame's timer update, as the script's onTick would.
    const char* script = "";
};

struct TimerCase {
    const char* name;
    const char* setup;
    std::vector<Frame> frames;
    // The callbacks' log, frames separated by '|'.
    const char* expected;
};

TEST_F(TimersTest, DrivenFramesFireTimersAsScriptsExpect) {
    const std::vector<TimerCase> cases = {
        {"zero delay waits for the next update", "add('a', 0); log.push('added')", {{16}}, "added,a"},
        {"negative delay fires at the next update", "add('a', -5)", {{16}}, "a"},
        {"one-shot fires once", "add('a', 10)", {{10}, {10}}, "a|"},
        {"timer added in onTick fires in that frame", "", {{16, "add('tick', 0)"}}, "tick"},
        {"timer added in a callback waits a frame",
         "tavix_native.addTimer(function() { log.push('outer'); add('inner', 0); }, 0)",
         {{16}, {16}},
         "outer|inner"},
        {"repeating timer removed in its callback stops",
         "var id = tavix_native.addTimer(function() { log.push('r'); tavix_native.removeTimer(id); }, 10, "
         "true)",
         {{16}, {16}, {16}},
         "r||"},
        {"missed beats are skipped, not run in a burst", "add('r', 16, true)", {{50}, {10}, {6}}, "r||r"},
        {"a late frame does not delay later runs", "add('r', 10, true)", {{12}, {8}, {10}}, "r|r|r"},
        {"frames under a millisecond add up", "add('a', 1)", {{0.4}, {0.4}, {0.4}}, "||a"},
        {"a delay falls due at its exact time", "add('a', 3)", {{2.999}, {0.001}}, "|a"},
        {"timers due in one frame fire in the order they fell due", "add('b', 20); add('a', 10)", {{30}}, "a,b"},
        {"timers due at one time fire in creation order", "add('b', 10); add('a', 10)", {{30}}, "b,a"},
        {"removing a pending timer", "tavix_native.removeTimer(add('a', 0))", {{16}}, ""},
        {"removing an active timer",
         "add('keep', 40); var late = add('a', 40)",
         {{16}, {16, "tavix_native.removeTimer(late)"}, {16}},
         "||keep"},
        {"an exception does not stop the walk",
         "tavix_native.addTimer(function() { throw new Error('boom'); }, 0); add('after', 0)",
         {{16}},
         "after"},
        {"no function, no timer",
         "log.push(tavix_native.addTimer(5, 1)); tavix_native.removeTimer(0)",
         {{16}},
         "0"},
    };
    for (const TimerCase& row : cases) {
        SCOPED_TRACE(row.name);
        timers->clear();
        eval("log = []");
        eval(row.setup);
        for (size_t i = 0; i < row.frames.size(); ++i) {
            if (i > 0) {
                eval("log.push('|')");
            }
            nowMs += row.frames[i].milliseconds;
            eval(row.frames[i].script);
            timers->update();
        }
        EXPECT_EQ(evalText("log.join().replace(/,?\\|,?/g, '|')"), row.expected);
    }
}

// No time is lost between frames, however short they are: the frame in which a timer fires is the
// first whose clock has passed its delay.
TEST_F(TimersTest, FramesOfAnyLengthKeepExactTime) {
    const struct {
        const char* name;
        double frameMs;
        int delayMs;
        int firesInFrame;
    } cases[] = {
        {"sixty frames a second", 1000.0 / 60.0, 100, 6},
        {"sixty frames a second, a second", 1000.0 / 60.0, 1000, 60},
        {"a tenth of a millisecond", 0.1, 100, 1000},
        {"frames of 0.7 ms", 0.7, 7, 10},
        {"a thousand frames a second", 1.0, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timers->clear();
        eval("log = []");
        eval(("add('a', " + std::to_string(c.delayMs) + ")").c_str());
        int fired = 0;
        for (int frameNumber = 1; frameNumber <= c.firesInFrame + 1 && fired == 0; ++frameNumber) {
            frame(c.frameMs);
            if (evalText("log.length") == "1") {
                fired = frameNumber;
            }
        }
        EXPECT_EQ(fired, c.firesInFrame);
    }
}

// A repeating timer keeps its own rate, as a browser's does, up to one run per frame: over a second
// of 60 Hz frames an interval of 17 ms runs 58 times (once in most frames, never twice), not in
// every other frame, and a 16 ms interval (what setInterval makes of 16.67) in every frame.
TEST_F(TimersTest, RepeatingTimersKeepTheirRate) {
    const struct {
        double frameMs;
        int intervalMs;
        int frames;
        int runs;
    } cases[] = {
        {1000.0 / 60.0, 16, 60, 60}, {1000.0 / 60.0, 17, 60, 58}, {1000.0 / 60.0, 20, 60, 50},
        {1000.0 / 60.0, 33, 60, 30}, {1000.0 / 60.0, 50, 60, 20}, {1000.0 / 60.0, 1000, 600, 10},
        {1.0 / 3.0, 1, 30, 10},      {0.7, 7, 1000, 100},         {40.0, 16, 25, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.intervalMs) + " ms every " + std::to_string(c.frameMs) + " ms");
        timers->clear();
        eval("log = []");
        eval(("add('r', " + std::to_string(c.intervalMs) + ", true)").c_str());
        for (int i = 0; i < c.frames; ++i) {
            frame(c.frameMs);
        }
        EXPECT_EQ(evalText("log.length"), std::to_string(c.runs));
    }
}

// Frames update the timers sixty times a second: once the lists have grown, an update that runs
// due timers allocates nothing, whichever of them fall due.
TEST(TimersUpdate, AllocatesNothingOnceTheListsHaveGrown) {
    double nowMs = 0;
    Timers timers([&nowMs] { return nowMs; });
    for (int interval : {0, 16, 33, 5, 16, 100}) {
        timers.add(true, interval, nullptr);
    }
    timers.add(false, 50, nullptr);
    // Every timer falls due in this first update.
    nowMs += 100;
    timers.update();
    timers.add(false, 200, nullptr);
    AllocationCount allocations;
    for (int frame = 0; frame < 20; ++frame) {
        nowMs += 16;
        timers.update();
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(timers.activeCount(), 6u) << "the one-shot timers ran and went";
}

TEST_F(TimersTest, IdsCountFromOneInEachNewTimerList) {
    EXPECT_EQ(evalText("[add('a', 0), add('b', 0)].join()"), "1,2");
    timers = std::make_unique<Timers>([this] { return nowMs; });
    Timers::setCurrent(timers.get());
    EXPECT_EQ(evalText("add('c', 0)"), "1");
}

TEST_F(TimersTest, ClearDropsCallbacksWithoutCallingThem) {
    eval("add('a', 0); add('b', 100, true)");
    frame(16);
    eval("add('c', 0)");
    EXPECT_EQ(timers->activeCount(), 1u);
    EXPECT_EQ(timers->pendingCount(), 1u);
    timers->clear();
    frame(100);
    EXPECT_EQ(evalText("log.join()"), "a");
    EXPECT_EQ(timers->activeCount() + timers->pendingCount(), 0u);
}

}  // namespace
}  // namespace tavix::test
