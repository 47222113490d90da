// Date texts by pattern in a fixed zone eight hours east of UTC.

#include "oskit/foundation/DateFormatter.h"

#include <gtest/gtest.h>

namespace {

using oskit::DateFormatter;
using oskit::TimeZone;

class DateFormatterTest : public ::testing::Test {
protected:
    // Every formatter that sets no zone of its own works in UTC+8, so 1970-01-01 08:00:00 local is
    // time 0.
    void SetUp() override { TimeZone::setCurrent(TimeZone::fixed(8 * 3600)); }
    // Clearing the current zone keeps it from reaching other tests.
    void TearDown() override { TimeZone::setCurrent(std::nullopt); }
};

TEST_F(DateFormatterTest, WritesAndReadsBackTheSameSecondAcrossYearsAndLeapDays) {
    // The default pattern is the one these texts follow, from year to second.
    const DateFormatter formatter;
    // A year end, the leap day of 2024 and a local time before 1970, which has negative seconds.
    for (const char* text : {"2026-12-31 23:59:59", "2027-01-01 00:00:00", "2024-02-29 12:00:00",
                             "1969-12-31 23:59:59"}) {
        SCOPED_TRACE(text);
        const auto seconds = formatter.dateFromString(text);
        ASSERT_TRUE(seconds.has_value());
        EXPECT_EQ(formatter.stringFromDate(static_cast<double>(*seconds)), text);
    }
    EXPECT_EQ(formatter.dateFromString("1970-01-01 08:00:00"), 0);
    // At -0.5 s the date lies in the second that began at -1, so the text rounds down to 07:59:59
    // rather than toward zero.
    EXPECT_EQ(formatter.stringFromDate(-0.5), "1970-01-01 07:59:59") << "the second that holds the date";
}

TEST_F(DateFormatterTest, ShortYearsTwelveHourClockAndZones) {
    const DateFormatter shortYear("yy-MM-dd HH:mm:ss");
    // 1800000000 is 2027-01-15 08:00:00 UTC, which is 16:00 in this zone.
    EXPECT_EQ(shortYear.dateFromString("2027-01-15 16:00:00"), 1800000000) << "four digits are taken as written";
    EXPECT_EQ(shortYear.dateFromString("27-01-15 16:00:00"), 1800000000);
    EXPECT_EQ(shortYear.stringFromDate(1800000000), "27-01-15 16:00:00");

    const DateFormatter twelve("hh:mm");
    // hh writes the 12-hour clock, so 16:00 becomes 04.
    EXPECT_EQ(twelve.stringFromDate(1800000000), "04:00");
    EXPECT_EQ(twelve.stringFromDate(1800000000 - 4 * 3600), "12:00") << "noon";
    // Both noon and midnight print as 12 under hh, never as 00.
    EXPECT_EQ(twelve.stringFromDate(1800000000 - 16 * 3600), "12:00") << "midnight";

    DateFormatter utc;
    // A formatter's own zone overrides the current one.
    utc.setTimeZone(TimeZone::fixed(0));
    EXPECT_EQ(utc.stringFromDate(0), "1970-01-01 00:00:00");
}

TEST_F(DateFormatterTest, RefusesTextsThatDoNotFollowThePatternOrNameNoDate) {
    const DateFormatter formatter;
    // Each text breaks a different rule: no Feb 29 in 2027, month 13, hour 24, minute 60, no time
    // part, trailing text, the wrong separator, and empty input.
    for (const char* bad : {"2027-02-29 00:00:00", "2027-13-01 00:00:00", "2027-01-15 24:00:00",
                            "2027-01-15 16:60:00", "2027-01-15", "2027-01-15 16:00:00x", "2027/01/15 16:00:00", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(formatter.dateFromString(bad).has_value());
    }
}

}  // namespace
