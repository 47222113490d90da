#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/dispatch/Timer.h"

// The pavilion's date conversions (Unix seconds, dates and "yyyy-MM-dd HH:mm:ss" texts in the
// current time zone) and its one-second count-downs on the run loop. A count-down reads the seconds
// left from the loop's clock at every tick, so ticks missed while the loop was busy do not leave it
// behind. The timer is the object's own: destroying the object stops it, and the timer holds
// nothing of the object, so whoever the caller's block captures it must capture weakly. Main
// thread only.
class HCCountdown {
public:
    using PerSecond = std::function<void()>;
    // Day, hour, minute and second left, and 1 while running; (0, 0, 0, 0, 0) once at the end.
    using Complete = std::function<void(long day, long hour, long minute, long second, long running)>;

    struct Parts {
        long day = 0;
        long hour = 0;
        long minute = 0;
        long second = 0;
    };

    explicit HCCountdown(oskit::RunLoop& loop = oskit::RunLoop::main());
    ~HCCountdown();
    HCCountdown(const HCCountdown&) = delete;
    HCCountdown& operator=(const HCCountdown&) = delete;

    // Dates are seconds since 1970 (UTC) with a fraction.
    static double dateWithLong(std::int64_t seconds) { return static_cast<double>(seconds); }
    // The whole second that holds `date`.
    static std::int64_t timeStampWithDate(double date);
    // "yyyy-MM-dd HH:mm:ss" of a Unix time, in the current time zone.
    static std::string dateWithTimeStamp(std::int64_t seconds);
    // Now as "yyyy-MM-dd hh:mm:ss" (12-hour clock, no AM/PM marker), from the wall clock.
    static std::string getNowTimeString();
    // Logs the calendar difference of two "yyyy-MM-dd HH:mm:ss" texts.
    static void pleaseInsertStarTimeo(const std::string& start, const std::string& end);

    // Calls `block` at once and every second after until destoryTimer(). Ignored while counting.
    void countDownWithPER_SECBlock(PerSecond block);
    // Counts down the seconds from `start` to `finish` (Unix seconds): at once and every second
    // after, the breakdown of the seconds still left, then one final (0, 0, 0, 0, 0) and the timer
    // stops. Equal times start nothing; a finish before the start gives the final call at once.
    // Ignored while counting.
    void countDownWithStratTimeStamp(std::int64_t start, std::int64_t finish, Complete block);
    // Stops the count-down, without a final call.
    void destoryTimer();
    bool counting() const { return m_timer != nullptr; }

    // Days, hours, minutes and seconds of `seconds` (truncating toward zero).
    static Parts partsOf(std::int64_t seconds);
    // The pavilion's two count-down texts, each field at least two digits:
    // "倒计时:DD天HH小时MM分SS秒" and "DD天HH时MM分SS秒".
    static std::string resourceText(std::int64_t seconds);
    static std::string privilegeText(std::int64_t seconds);
    // The seconds from `now` to `deadline`, two "yy-MM-dd HH:mm:ss" texts in the current time zone (a
    // four-digit year is taken as written); a text that names no date counts as time 0.
    static std::int64_t secondsBetween(const std::string& now, const std::string& deadline);
    // Where a count-down started at `now` (Unix seconds) ends: the deadline as the two date texts
    // give it, so a screen counts to the same wall-clock second it shows.
    static std::int64_t deadlineFrom(std::int64_t now, std::int64_t deadline);
    // "耗时…" of the time from `start` to `end` ("yyyy-MM-dd HH:mm:ss" texts): days, hours, minutes
    // and seconds, leaving out the larger units that are 0 (and the minutes when they are 0 too).
    static std::string elapsedText(const std::string& start, const std::string& end);
    // What a count-down to `deadline` shows at a tick at `now` (both on one clock): the seconds left
    // after this tick's second, so that on-time ticks show deadline - start - 1, - 2, ... and a
    // late tick shows what the clock says; 0 or less means the end.
    static std::int64_t secondsShown(double deadline, double now);

private:
    void start(std::function<void()> tick);

    oskit::RunLoop& m_loop;
    std::shared_ptr<oskit::Timer> m_timer;
};
