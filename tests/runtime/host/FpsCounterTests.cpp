/*
 * Tests TimeValue, a seconds and microseconds pair whose microseconds stay normalised after
 * arithmetic. It also tests FpsCounter, which turns tick times into a frame rate over about one
 * second of intervals. tickAt returns true only when the rounded rate changes, and reset drops the
 * rate and the running interval. Performance gives milliseconds since start() from an injected
 * nanosecond clock, and 0 when not started.
 */
#include <gtest/gtest.h>

#include "runtime/host/FpsCounter.h"
#include "runtime/host/Performance.h"

namespace tavix {
namespace {

// Builds a tick time from whole microseconds.
TimeValue at(std::int64_t microseconds) {
    return TimeValue::fromMicroseconds(microseconds);
}

TEST(TimeValue, ArithmeticKeepsMicrosecondsInRange) {
    // 3.2 s - 1.9 s = 1.3 s. The negative result 1.9 - 3.2 = -1.3 s is stored as -2 s plus 700000
    // µs, keeping the microseconds in [0, 1000000).
    EXPECT_EQ((TimeValue{3, 200000} - TimeValue{1, 900000}), (TimeValue{1, 300000}));
    EXPECT_EQ((TimeValue{1, 900000} - TimeValue{3, 200000}), (TimeValue{-2, 700000}));
    EXPECT_EQ((TimeValue{0, 600000} + TimeValue{0, 700000}), (TimeValue{1, 300000}));
    // 2.0000015 s is 2000001.5 µs, which rounds to 2 s and 2 µs.
    EXPECT_EQ(TimeValue::fromSeconds(2.0000015), (TimeValue{2, 2}));
    EXPECT_DOUBLE_EQ(timevalSeconds({1, 250000}), 1.25);
}

TEST(FpsCounter, FirstTickAfterConstructionOrResetOnlyStartsAnInterval) {
    FpsCounter counter;
    // The first tick has no earlier tick, so the delta is zero and no rate is reported.
    EXPECT_FALSE(counter.tickAt(at(5'000'000)));
    EXPECT_EQ(counter.lastDelta(), (TimeValue{0, 0}));
    EXPECT_FALSE(counter.tickAt(at(5'016'000)));
    EXPECT_EQ(counter.lastDelta(), (TimeValue{0, 16000}));

    // Counts up to a rate, then a reset forgets it and the interval before it is kept as dt.
    for (int i = 2; i <= 70; ++i) {
        counter.tickAt(at(5'000'000 + i * 16'000));
    }
    EXPECT_GT(counter.getFps(), 0);
    counter.reset();
    EXPECT_EQ(counter.getFps(), 0);
    // After reset, the 85 s gap is not taken as an interval, and lastDelta keeps the 16 ms from
    // before.
    EXPECT_FALSE(counter.tickAt(at(90'000'000)));  // a long pause is not an interval
    EXPECT_EQ(counter.lastDelta(), (TimeValue{0, 16000}));
    for (int i = 1; i <= 49; ++i) {
        counter.tickAt(at(90'000'000 + i * 20'000));
    }
    EXPECT_EQ(counter.getFps(), 0) << "49 intervals cover 0.98 s: no rate yet";
    // The fiftieth 20 ms interval completes 1.0 s: 50 ticks over 1 s gives 50. The rounded rate
    // changes from 0, so tickAt returns true.
    EXPECT_TRUE(counter.tickAt(at(91'000'000)));
    EXPECT_EQ(counter.getFps(), 50);
}

TEST(FpsCounter, SixtyTicksASecondReportOnlyChangesOfTheRoundedRate) {
    FpsCounter counter;
    // 1/60 s steps in whole microseconds, so the counter sees what a display link would give.
    auto tickNumber = [](int i) { return at(static_cast<std::int64_t>(i * 1e6 / 60.0 + 0.5)); };
    counter.tickAt(tickNumber(0));
    int changes = 0;
    int firstChange = -1;
    for (int i = 1; i <= 60 * 5; ++i) {
        if (counter.tickAt(tickNumber(i))) {
            ++changes;
            firstChange = firstChange < 0 ? i : firstChange;
        }
    }
    // The first report comes at tick 60, when a full second is covered. The rate then stays 60, so
    // no later tick reports a change.
    EXPECT_EQ(firstChange, 60);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(counter.getFps(), 60);
    EXPECT_NEAR(counter.fps(), 60.0f, 0.01f);
}

TEST(FpsCounter, RateIsTicksOverTheSecondTheyCovered) {
    struct Row {
        const char* name;
        std::int64_t interval;  // microseconds between ticks
        int ticks;              // after the first
        float fps;
        int rounded;
    };
    const Row rows[] = {
        {"thirty a second", 33'333, 31, 31 / 1.033323f, 30},
        {"two half seconds", 500'000, 2, 2.0f, 2},
        {"one long frame", 1'500'000, 1, 1 / 1.5f, 1},
        {"rounds half up", 1'000'000 * 2 / 5, 5, 2.5f, 3},
    };
    for (const Row& row : rows) {
        FpsCounter counter;
        counter.tickAt(at(0));
        for (int i = 1; i <= row.ticks; ++i) {
            counter.tickAt(at(i * row.interval));
        }
        EXPECT_NEAR(counter.fps(), row.fps, 1e-4) << row.name;
        EXPECT_EQ(counter.getFps(), row.rounded) << row.name;
    }
}

TEST(Performance, MillisecondsSinceStartAndZeroWhenNotStarted) {
    std::int64_t nanoseconds = 7'000'000'000;
    // The clock reads a captured counter, so the test sets time directly.
    Performance clock([&] { return nanoseconds; });
    EXPECT_EQ(clock.now(), 0.0);
    clock.start();
    // 1500250 ns / 1000000 = 1.50025 ms since start.
    nanoseconds += 1'500'250;
    EXPECT_DOUBLE_EQ(clock.now(), 1.50025);
    // clear stops the clock, and now() reads 0 again.
    clock.clear();
    EXPECT_FALSE(clock.started());
    EXPECT_EQ(clock.now(), 0.0);
}

}  // namespace
}  // namespace tavix
