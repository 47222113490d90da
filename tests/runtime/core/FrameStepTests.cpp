#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/NativeContext.h"
#include "runtime/core/Timers.h"

#include "tests/runtime/core/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tavix::test {
namespace {

class StepContext : public RecordingContext {
public:
    using NativeContext::asyncTaskSlot;
    using NativeContext::createTimers;
    using NativeContext::releaseTimers;
    using NativeContext::setStarted;
};

// A started context whose queued main-thread functions run on a clock that each function moves
// by hand, with the script timers of the real frame step.
class FrameStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.asyncTaskSlot() = std::make_unique<AsyncTaskSystem>([this] { return micros; });
        ASSERT_TRUE(context.asyncTasks()->init());
        engine = std::make_unique<ScriptEngine>(&context);
        engine->init();
        context.createTimers();
        context.setStarted(true);
        eval("var log = [];");
    }
    void TearDown() override {
        context.releaseTimers();
        engine->destroy();
        engine.reset();
        context.asyncTaskSlot().reset();
    }
    void eval(const std::string& source) { engine->evaluateScript(source.c_str(), "tavix://test/eval.js"); }
    // Queues `count` results that each take a millisecond and log their index.
    void queueResults(int count) {
        for (int i = 0; i < count; ++i) {
            AsyncTaskSystem::postToMain([this, i] {
                eval("log.push('r" + std::to_string(i) + "')");
                micros += 1000;
            });
        }
    }
    std::string frame() {
        eval("log = [];");
        context.frameStep(1.0f / 60);
        Variant joined = engine->evaluateScript("log.join()", "tavix://test/eval.js");
        return joined.kind() == VariantRaw ? jsValueToStdString(ScriptValue{engine->globalContext(), joined.raw()})
                                           : std::string("(no text)");
    }

    StepContext context;
    std::unique_ptr<ScriptEngine> engine;
    int64_t micros = 5000000;
};

// A timer that falls due while a long queue of results waits (a burst of store answers at
// start-up) runs among them, as a browser's event loop interleaves its tasks, instead of after
// the whole queue: no more than a turn of results runs before it. Results the frame's budget
// leaves go to the next frame in their order.
TEST_F(FrameStepTest, DueTimersTakeTurnsWithinALongQueueOfResults) {
    queueResults(40);
    eval("tavix_native.addTimer(function () { log.push('timeout'); }, 0);"
         "tavix_native.addTimer(function () { log.push('tick'); }, 0, true);");
    EXPECT_EQ(frame(),
              "r0,r1,r2,r3,timeout,tick,r4,r5,r6,r7,tick,r8,r9,r10,r11,tick,r12,r13,r14,r15,tick,r16,tick");
    EXPECT_EQ(frame(), "r17,r18,r19,r20,tick,r21,r22,r23,r24,tick,r25,r26,r27,r28,tick,r29,r30,r31,r32,tick,r33,tick");
    EXPECT_EQ(frame(), "r34,r35,r36,r37,tick,r38,r39,tick");
    EXPECT_EQ(frame(), "tick");
}

// Before the game has started no timer runs, with or without queued functions.
TEST_F(FrameStepTest, TimersWaitForTheStart) {
    context.setStarted(false);
    queueResults(8);
    eval("tavix_native.addTimer(function () { log.push('timeout'); }, 0);");
    EXPECT_EQ(frame(), "r0,r1,r2,r3,r4,r5,r6,r7");
    context.setStarted(true);
    EXPECT_EQ(frame(), "timeout");
}

}  // namespace
}  // namespace tavix::test
