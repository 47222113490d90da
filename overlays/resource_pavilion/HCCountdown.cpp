/*
 * Turns Unix seconds into local date texts and back, and runs one-second count-downs on a run
 * loop. The text conversions all go through DateFormatter. Both count-down calls go through
 * start(), which stores a repeating timer in m_timer, and while that timer exists a new count-down
 * is ignored. The timed count-down keeps a deadline on the loop's clock and breaks the seconds
 * left into days, hours, minutes and seconds with partsOf. The same breakdown feeds the text
 * helpers.
 */
#include "overlays/resource_pavilion/HCCountdown.h"

#include <cmath>
#include <cstdio>

#include "oskit/foundation/DateFormatter.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/WallClock.h"

namespace {

// Used by dateWithTimeStamp, pleaseInsertStarTimeo and elapsedText; secondsBetween and
// getNowTimeString parse or print their own patterns.
constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

// Pads to two digits at least: 5 gives "05", 123 gives "123", and -5 gives "-5".
std::string twoDigits(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%02ld", value);
    return text;
}

}  // namespace

HCCountdown::HCCountdown(oskit::RunLoop& loop) : m_loop(loop) {}

HCCountdown::~HCCountdown() {
    // A count-down must not outlive its owner: it would tick into a closed screen for days.
    destoryTimer();
    oskit::nsLogDebug("%s dealloc", "HCCountdown");
}

// floor rounds toward the earlier second even before 1970: -0.5 gives -1.
std::int64_t HCCountdown::timeStampWithDate(double date) {
    return static_cast<std::int64_t>(std::floor(date));
}

std::string HCCountdown::dateWithTimeStamp(std::int64_t seconds) {
    return oskit::DateFormatter(kPattern).stringFromDate(dateWithLong(seconds));
}

std::string HCCountdown::getNowTimeString() {
    return oskit::DateFormatter("yyyy-MM-dd hh:mm:ss").stringFromDate(oskit::WallClock::now());
}

// Nothing is logged when either text fails to parse. Example: from 31 January 10:00 to 1 March
// 09:00 of a non-leap year, the guess of 2 months lands on 31 March, past the end, so it drops to
// 1 month. The day is clamped to 28 February 10:00, leaving 23 hours.
void HCCountdown::pleaseInsertStarTimeo(const std::string& start, const std::string& end) {
    const oskit::DateFormatter formatter(kPattern);
    const auto from = formatter.dateFromString(start);
    const auto to = formatter.dateFromString(end);
    if (!from || !to) {
        return;
    }
    // Whole months first (with the day clamped into the month landed on), then the rest in time.
    const oskit::TimeZone zone = formatter.timeZone();
    const bool backwards = *to < *from;
    const std::int64_t earlier = backwards ? *to : *from;
    const std::int64_t later = backwards ? *from : *to;
    const oskit::CivilTime base = zone.civilTime(earlier);
    const auto addMonths = [&](std::int64_t months) {
        oskit::CivilTime moved = base;
        // Months are counted from year 0, so adding 3 to month 11 rolls over to month 2 of the
        // next year.
        const std::int64_t index = base.year * 12 + (base.month - 1) + months;
        moved.year = index / 12;
        moved.month = static_cast<int>(index % 12) + 1;
        const std::int64_t first = oskit::TimeZone::daysFromCivil(moved.year, moved.month, 1);
        // The first day of the next month, with December wrapping to January; the gap gives the
        // month's length, for example 28 days for a non-leap February.
        const std::int64_t next = oskit::TimeZone::daysFromCivil(moved.year + (moved.month == 12),
                                                                 moved.month % 12 + 1, 1);
        // A day past the month's end is clamped to its last day, so the 31st moved into April
        // becomes the 30th.
        moved.day = std::min<int>(moved.day, static_cast<int>(next - first));
        return zone.utcSeconds(moved);
    };
    const oskit::CivilTime last = zone.civilTime(later);
    std::int64_t months = (last.year - base.year) * 12 + (last.month - base.month);
    // The calendar count can overshoot by one month when the later time's day or clock time is
    // earlier than the base's; step back until the moved date is no later than `later`.
    while (months > 0 && addMonths(months) > later) {
        --months;
    }
    const std::int64_t rest = later - addMonths(months);
    // When the end is before the start, every field is logged negative.
    const long sign = backwards ? -1 : 1;
    const Parts parts = partsOf(rest);
    oskit::nsLogDebug("两个时间相差%ld年%ld月%ld日%ld小时%ld分钟%ld秒", sign * static_cast<long>(months / 12),
                      sign * static_cast<long>(months % 12), sign * parts.day, sign * parts.hour,
                      sign * parts.minute, sign * parts.second);
}

// The timer owns the tick closure; destoryTimer releases both.
void HCCountdown::start(std::function<void()> tick) {
    m_timer = oskit::Timer::scheduled(
        m_loop, 1.0, true, [tick = std::move(tick)](oskit::Timer&) { tick(); }, true);
}

// An empty block still leaves the timer ticking, doing nothing each second.
void HCCountdown::countDownWithPER_SECBlock(PerSecond block) {
    if (m_timer) {
        return;
    }
    start([block = std::move(block)] {
        if (block) {
            block();
        }
    });
}

// The dates and their calendar difference are logged even for equal times, which then start
// nothing.
void HCCountdown::countDownWithStratTimeStamp(std::int64_t start, std::int64_t finish, Complete block) {
    if (m_timer) {
        return;
    }
    const std::string startText = dateWithTimeStamp(start);
    const std::string finishText = dateWithTimeStamp(finish);
    oskit::nsLogDebug("timeStrWithSpam = %s-----%s", startText.c_str(), finishText.c_str());
    pleaseInsertStarTimeo(startText, finishText);
    if (finish == start) {
        return;
    }
    // The deadline on the loop's clock: each tick reads what is left from it.
    const double deadline = m_loop.clock().now() + static_cast<double>(finish - start);
    this->start([this, deadline, block = std::move(block)] {
        const double left = deadline - m_loop.clock().now();
        // ceil counts a part-second as a whole, so 3.2 seconds left shows 4. The 1e-9 stops float
        // noise just above a whole number from adding one: 4.0000000001 stays 4. A deadline
        // already past gives 0 and so the final call.
        const std::int64_t whole = left > 0 ? static_cast<std::int64_t>(std::ceil(left - 1e-9)) : 0;
        if (whole > 0) {
            // For example, 90061 seconds gives 1 day, 1 hour, 1 minute, 1 second.
            const Parts parts = partsOf(whole);
            if (block) {
                block(parts.day, parts.hour, parts.minute, parts.second, 1);
            }
            return;
        }
        // The block may destroy this object: stop first, call last, touch nothing after.
        const Complete final = block;
        destoryTimer();
        if (final) {
            final(0, 0, 0, 0, 0);
        }
    });
}

// m_timer is emptied before invalidate runs, so counting() is already false. The local keeps the
// timer, and the tick closure it owns, alive while this runs from inside that tick.
void HCCountdown::destoryTimer() {
    if (m_timer) {
        std::shared_ptr<oskit::Timer> timer = std::move(m_timer);
        timer->invalidate();
    }
}

// For example, 3725 seconds gives 0 days, 1 hour, 2 minutes, 5 seconds. Negative input gives
// negative fields: -61 gives -1 minute and -1 second.
HCCountdown::Parts HCCountdown::partsOf(std::int64_t seconds) {
    Parts parts;
    parts.day = static_cast<long>(seconds / 86400);
    parts.hour = static_cast<long>(seconds % 86400 / 3600);
    parts.minute = static_cast<long>(seconds / 60 % 60);
    parts.second = static_cast<long>(seconds % 60);
    return parts;
}

// For example, 3725 seconds gives "倒计时:00天01小时02分05秒".
std::string HCCountdown::resourceText(std::int64_t seconds) {
    const Parts parts = partsOf(seconds);
    return "倒计时:" + twoDigits(parts.day) + "天" + twoDigits(parts.hour) + "小时" + twoDigits(parts.minute) + "分" +
           twoDigits(parts.second) + "秒";
}

std::string HCCountdown::privilegeText(std::int64_t seconds) {
    const Parts parts = partsOf(seconds);
    return twoDigits(parts.day) + "天" + twoDigits(parts.hour) + "时" + twoDigits(parts.minute) + "分" +
           twoDigits(parts.second) + "秒";
}

// The result is negative when the deadline text is earlier than the now text.
std::int64_t HCCountdown::secondsBetween(const std::string& now, const std::string& deadline) {
    const oskit::DateFormatter formatter("yy-MM-dd HH:mm:ss");
    return formatter.dateFromString(deadline).value_or(0) - formatter.dateFromString(now).value_or(0);
}

// Both times are printed as local texts and read back, and the seconds between those texts are
// added to `now`.
std::int64_t HCCountdown::deadlineFrom(std::int64_t now, std::int64_t deadline) {
    return now + secondsBetween(dateWithTimeStamp(now), dateWithTimeStamp(deadline));
}

// Examples: 45 seconds gives "耗时45秒", 125 gives "耗时2分5秒", and 3600 gives "耗时1小时0分0秒", because the
// minutes and seconds are kept once hours show.
std::string HCCountdown::elapsedText(const std::string& start, const std::string& end) {
    const oskit::DateFormatter formatter(kPattern);
    const std::int64_t seconds =
        formatter.dateFromString(end).value_or(0) - formatter.dateFromString(start).value_or(0);
    const Parts p = partsOf(seconds);
    char text[128];
    if (p.day != 0) {
        std::snprintf(text, sizeof text, "耗时%ld天%ld小时%ld分%ld秒", p.day, p.hour, p.minute, p.second);
    } else if (p.hour != 0) {
        std::snprintf(text, sizeof text, "耗时%ld小时%ld分%ld秒", p.hour, p.minute, p.second);
    } else if (p.minute == 0) {
        std::snprintf(text, sizeof text, "耗时%ld秒", p.second);
    } else {
        std::snprintf(text, sizeof text, "耗时%ld分%ld秒", p.minute, p.second);
    }
    return text;
}

// Examples: with 10.0 seconds to the deadline it returns 9, with 9.3 it returns 9, and with 8.9 it
// returns 8.
std::int64_t HCCountdown::secondsShown(double deadline, double now) {
    // A tick a little late still belongs to its second; one a whole second late skips one.
    return static_cast<std::int64_t>(std::ceil(deadline - now - 1e-9)) - 1;
}
