// The count-down and date utility on a virtual clock, in a time zone eight hours east of UTC.

#include "overlays/resource_pavilion/HCCountdown.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "oskit/dispatch/Clock.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/TimeZone.h"
#include "oskit/foundation/WallClock.h"
#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "overlays/resource_pavilion/ZztqRow.h"

namespace {

using Call = std::array<long, 5>;

// Every test runs in a fixed zone eight hours east of UTC, with log lines collected into `log` and
// `loop` driven by a virtual clock that starts at 1000 s. TearDown undoes the zone, the sink and
// the verbose flag, and also resets any wall-clock source a test set, so the next test starts from
// the defaults.
class HCCountdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        oskit::TimeZone::setCurrent(oskit::TimeZone::fixed(8 * 3600));
        // The sink captures `this`, so TearDown must clear it before the fixture is destroyed.
        oskit::setLogSink([this](const std::string& line) { log.push_back(line); });
        oskit::setVerboseLog(true);
    }
    void TearDown() override {
        oskit::setLogSink(nullptr);
        oskit::setVerboseLog(false);
        oskit::TimeZone::setCurrent(std::nullopt);
        oskit::WallClock::reset();
    }

    HCCountdown::Complete recorder() {
        // Each call is stored as {days, hours, minutes, seconds, running}, so whole call sequences
        // can be compared with one EXPECT_EQ.
        return [this](long d, long h, long m, long s, long running) { calls.push_back({d, h, m, s, running}); };
    }

    oskit::VirtualClock clock{1000.0};
    oskit::RunLoop loop{clock};
    std::vector<Call> calls;
    std::vector<std::string> log;
};

TEST_F(HCCountdownTest, ConvertsBetweenUnixSecondsAndLocalTexts) {
    // Unix 0 is 00:00 UTC, which is 08:00 in the +8 zone. 1800000000 is 08:00 UTC on 2027-01-15,
    // which is 16:00 local.
    EXPECT_EQ(HCCountdown::dateWithTimeStamp(0), "1970-01-01 08:00:00");
    EXPECT_EQ(HCCountdown::dateWithTimeStamp(1800000000), "2027-01-15 16:00:00");
    // Fractional stamps go down to the whole second: 1800000000.7 gives 1800000000, and -0.3 gives
    // -1 rather than 0.
    EXPECT_EQ(HCCountdown::timeStampWithDate(1800000000.7), 1800000000);
    EXPECT_EQ(HCCountdown::timeStampWithDate(-0.3), -1) << "the second that holds the date";

    // 20:05:09 local on the twelve-hour clock, without a marker.
    oskit::WallClock::setSource([] { return 1800000000.0 + 4 * 3600 + 5 * 60 + 9; });
    EXPECT_EQ(HCCountdown::getNowTimeString(), "2027-01-15 08:05:09");
}

TEST_F(HCCountdownTest, LogsTheCalendarDifferenceOfTwoTexts) {
    // The difference is taken field by field: 2027-2026 = 1 year, 3-1 = 2 months, 16-15 = 1 day,
    // then 1 hour, 2 minutes and 3 seconds.
    HCCountdown::pleaseInsertStarTimeo("2026-01-15 10:00:00", "2027-03-16 11:02:03");
    // When the second text is earlier, each differing field comes out negative: month 2-3 = -1,
    // day 8-10 = -2, hour 11-12 = -1. The unparseable third pair logs nothing, which is why only
    // two lines are expected.
    HCCountdown::pleaseInsertStarTimeo("2026-03-10 12:00:00", "2026-02-08 11:00:00");
    HCCountdown::pleaseInsertStarTimeo("2026-03-10 12:00:00", "not a date");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "两个时间相差1年2月1日1小时2分钟3秒");
    EXPECT_EQ(log[1], "两个时间相差0年-1月-2日-1小时0分钟0秒");
}

TEST_F(HCCountdownTest, CountsDownFromTheClockAndEndsWithOneFinalCall) {
    HCCountdown countdown(loop);
    // 90061 s is 86400 + 3600 + 60 + 1, so the immediate first call reads 1 day 1 hour 1 minute 1
    // second.
    countdown.countDownWithStratTimeStamp(1800000000, 1800000000 + 90061, recorder());
    loop.runUntilIdle();
    ASSERT_EQ(calls, (std::vector<Call>{{1, 1, 1, 1, 1}})) << "the first tick comes at once";
    loop.advance(1);
    EXPECT_EQ(calls.back(), (Call{1, 1, 1, 0, 1}));

    // The loop was busy for ten seconds: the next tick shows what the clock says, not one less.
    clock.advanceBy(10);
    loop.runUntilIdle();
    // One tick plus ten skipped seconds leaves 90061 - 11 = 90050 s, which is 1 day 1 hour 0
    // minutes 50 seconds.
    EXPECT_EQ(calls.back(), (Call{1, 1, 0, 50, 1}));

    // A second start while counting changes nothing.
    countdown.countDownWithStratTimeStamp(0, 5, recorder());
    loop.advance(1);
    EXPECT_EQ(calls.back(), (Call{1, 1, 0, 49, 1}));

    // Running past the deadline ends with a last running call showing one second, then one call of
    // zeros with running = 0. After that, counting() turns false.
    loop.advance(90061);
    EXPECT_EQ(calls.back(), (Call{0, 0, 0, 0, 0}));
    EXPECT_EQ(calls[calls.size() - 2], (Call{0, 0, 0, 1, 1}));
    EXPECT_FALSE(countdown.counting());
    const std::size_t made = calls.size();
    loop.advance(5);
    EXPECT_EQ(calls.size(), made) << "nothing after the final call";
}

TEST_F(HCCountdownTest, EqualTimesStartNothingAndAPassedFinishEndsAtOnce) {
    HCCountdown equal(loop);
    // Equal start and finish start no timer and make no call at all. A finish before the start
    // yields exactly one final zero call.
    equal.countDownWithStratTimeStamp(100, 100, recorder());
    EXPECT_FALSE(equal.counting());
    HCCountdown passed(loop);
    passed.countDownWithStratTimeStamp(100, 40, recorder());
    loop.advance(3);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0, 0, 0, 0}}));
    EXPECT_FALSE(passed.counting());
}

TEST_F(HCCountdownTest, StoppingOrDroppingTheObjectStopsItsTimerWithoutAFinalCall) {
    int perSecond = 0;
    auto ticking = std::make_unique<HCCountdown>(loop);
    // The first block runs at once and again after each of the two seconds, giving 1 + 1 + 1 = 3.
    // The +100 block is never installed.
    ticking->countDownWithPER_SECBlock([&] { ++perSecond; });
    ticking->countDownWithPER_SECBlock([&] { perSecond += 100; });
    loop.advance(2);
    EXPECT_EQ(perSecond, 3) << "at once, then every second; the second start was ignored";

    HCCountdown stopped(loop);
    // The first tick shows 50 s while running. After destoryTimer and after dropping `ticking`,
    // 100 more seconds add no tick and no final zero call.
    stopped.countDownWithStratTimeStamp(0, 50, recorder());
    loop.runUntilIdle();
    stopped.destoryTimer();
    ticking.reset();
    loop.advance(100);
    EXPECT_EQ(perSecond, 3);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0, 0, 50, 1}}));

    // An owner that lets its count-down go from the final call.
    auto owned = std::make_unique<HCCountdown>(loop);
    // The final call destroys its own count-down by resetting the unique_ptr from inside the
    // callback. `owned` must end null while the loop keeps advancing.
    owned->countDownWithStratTimeStamp(0, 1, [&](long, long, long, long, long running) {
        if (!running) {
            owned.reset();
        }
    });
    loop.advance(3);
    EXPECT_EQ(owned, nullptr);
}

TEST_F(HCCountdownTest, TheScreensTextsFollowTheClock) {
    // With 90061 s to the deadline, secondsShown gives one less: 90060, which reads 01 days 01
    // hours 01 minutes 00 seconds. One second later it gives 90059.
    const double deadline = clock.now() + 90061;
    EXPECT_EQ(HCCountdown::resourceText(HCCountdown::secondsShown(deadline, clock.now())), "倒计时:01天01小时01分00秒");
    EXPECT_EQ(HCCountdown::resourceText(HCCountdown::secondsShown(deadline, clock.now() + 1)),
              "倒计时:01天01小时00分59秒");
    EXPECT_EQ(HCCountdown::privilegeText(90060), "01天01时01分00秒");
    // Days are not capped at two digits: 100 days show as 100.
    EXPECT_EQ(HCCountdown::privilegeText(100 * 86400 + 59), "100天00时00分59秒");
    EXPECT_EQ(HCCountdown::secondsShown(deadline, deadline - 1), 0) << "one second ahead is already the end";
    EXPECT_LT(HCCountdown::secondsShown(deadline, deadline + 30), 0);
    // Being 0.4 s late still shows 90060, while 10 s late shows 90050. The shown value follows the
    // clock rather than counting ticks.
    EXPECT_EQ(HCCountdown::secondsShown(deadline, clock.now() + 0.4), 90060) << "a tick late within its second";
    EXPECT_EQ(HCCountdown::secondsShown(deadline, clock.now() + 10), 90050) << "ten missed ticks";
}

// The screens' two date-text helpers: the seconds to a deadline ("yy-MM-dd HH:mm:ss", a four-digit
// year as written) and the "耗时" text of a duration.
TEST_F(HCCountdownTest, DateTextHelpersTakeTheScreensPatterns) {
    const struct {
        const char* now;
        const char* deadline;
        std::int64_t seconds;
    } differences[] = {
        {"2027-01-15 16:00:00", "2027-01-16 17:01:01", 90061},  // as dateWithTimeStamp writes them
        {"27-01-15 16:00:00", "27-01-15 16:00:01", 1},          // two-digit years
        {"2027-01-15 16:00:00", "2027-01-15 15:59:00", -60},    // a passed deadline
        {"2027-12-31 23:59:59", "2028-01-01 00:00:00", 1},      // over the new year
        {"1970-01-01 08:00:00", "not a date", 0},               // no date counts as time 0
    };
    // Both screens' helpers must give the same seconds for each pair, including 0 when a text
    // cannot be read.
    for (const auto& row : differences) {
        EXPECT_EQ(ResourcePavilion::getDateDifferenceWithNowDateStr(row.now, row.deadline), row.seconds)
            << row.now << " to " << row.deadline;
        EXPECT_EQ(ZztqRow::getDateDifferenceWithNowDateStr(row.now, row.deadline), row.seconds)
            << row.deadline;
    }
    // The count-down's deadline comes through the texts: the same second, in the zone's wall clock.
    EXPECT_EQ(HCCountdown::deadlineFrom(1800000000, 1800090061), 1800090061);
    EXPECT_EQ(HCCountdown::deadlineFrom(1800000000, 0), 0);

    const struct {
        const char* end;
        const char* text;
    } durations[] = {
        {"2027-01-16 17:01:01", "耗时1天1小时1分1秒"}, {"2027-01-16 16:00:00", "耗时1天0小时0分0秒"},
        {"2027-01-15 18:00:05", "耗时2小时0分5秒"},    {"2027-01-15 16:03:09", "耗时3分9秒"},
        {"2027-01-15 16:00:42", "耗时42秒"},           {"2027-01-15 16:00:00", "耗时0秒"},
        {"2027-01-15 15:58:30", "耗时-1分-30秒"},
    };
    // Durations are measured from 16:00:00. Zero units above the first non-zero one are dropped,
    // but zero units below it stay, as in 2 hours 0 minutes 5 seconds. No gap at all shows only
    // seconds. A negative gap signs every unit: 15:58:30 is -90 s, shown as -1 minute -30 seconds.
    for (const auto& row : durations) {
        EXPECT_EQ(ResourcePavilion::dateTimeDifferenceWithStartTime("2027-01-15 16:00:00", row.end), row.text)
            << row.end;
    }
}

}  // namespace
