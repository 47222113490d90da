#include "runtime/core/Timers.h"

#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::test {
namespace {

// A running engine whose script timers are advanced by hand, one simulated frame at a time.
class TimersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        timers = std::make_unique<Timers>();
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

    std::unique_ptr<Timers> timers;
};

struct Frame {
    float milliseconds;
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
        {"overshoot is dropped: once per frame, then a fresh interval",
         "add('r', 16, true)",
         {{50}, {10}, {6}},
         "r||r"},
        {"frames under a millisecond advance nothing", "add('a', 1)", {{0.9f}, {0.9f}, {1}}, "||a"},
        {"timers due together fire in creation order", "add('b', 20); add('a', 10)", {{30}}, "b,a"},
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
            eval(row.frames[i].script);
            timers->update(row.frames[i].milliseconds / 1000.0f);
        }
        EXPECT_EQ(evalText("log.join().replace(/,?\\|,?/g, '|')"), row.expected);
    }
}

TEST_F(TimersTest, IdsCountFromOneInEachNewTimerList) {
    EXPECT_EQ(evalText("[add('a', 0), add('b', 0)].join()"), "1,2");
    timers = std::make_unique<Timers>();
    Timers::setCurrent(timers.get());
    EXPECT_EQ(evalText("add('c', 0)"), "1");
}

TEST_F(TimersTest, ClearDropsCallbacksWithoutCallingThem) {
    eval("add('a', 0); add('b', 100, true)");
    timers->update(0.016f);
    eval("add('c', 0)");
    EXPECT_EQ(timers->activeCount(), 1u);
    EXPECT_EQ(timers->pendingCount(), 1u);
    timers->clear();
    timers->update(0.1f);
    EXPECT_EQ(evalText("log.join()"), "a");
    EXPECT_EQ(timers->activeCount() + timers->pendingCount(), 0u);
}

}  // namespace
}  // namespace tavix::test
