/*
 * Converts between UTC seconds and wall-clock fields for either a fixed offset or the system's
 * local zone, whose offset comes from localtime_r. Dates go through day counts since 1970-01-01 in
 * the proleptic Gregorian calendar. These counts use floor division, so times before 1970 land on
 * the right day. A process-wide optional zone, guarded by its own mutex, takes the local zone's
 * place in current().
 */
#include "oskit/foundation/TimeZone.h"

#include <ctime>
#include <mutex>

namespace oskit {

namespace {

std::mutex& currentMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<TimeZone>& currentZone() {
    static std::optional<TimeZone> zone;
    return zone;
}

// Division rounding toward negative infinity: floorDiv(-1, 86400) is 0 minus 1, so -1.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    return value / divisor - ((value % divisor != 0) && ((value < 0) != (divisor < 0)));
}

}  // namespace

TimeZone TimeZone::local() {
    return TimeZone(std::nullopt);
}

TimeZone TimeZone::fixed(std::int32_t secondsEastOfUtc) {
    return TimeZone(secondsEastOfUtc);
}

TimeZone TimeZone::current() {
    std::lock_guard lock(currentMutex());
    return currentZone().value_or(local());
}

void TimeZone::setCurrent(std::optional<TimeZone> zone) {
    std::lock_guard lock(currentMutex());
    currentZone() = zone;
}

std::int64_t TimeZone::daysFromCivil(std::int64_t year, int month, int day) {
    // The era arithmetic of the proleptic Gregorian calendar (400-year cycles from March 1).
    year -= month <= 2;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the year becomes 1969, era 4, yearOfEra 369, dayOfYear 306 (January counts
    // from March) and dayOfEra 135080; 4 * 146097 + 135080 is 719468, which the subtraction turns
    // into day 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilTime TimeZone::civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // monthIndex 0 is March and 10 is January: day 0 gives dayOfYear 306 and monthIndex 10, so
    // month 1, day 1, and the year goes up to 1970 because January ends the March-based year.
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime civil;
    civil.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    civil.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    civil.year = yearOfEra + era * 400 + (civil.month <= 2);
    return civil;
}

std::int64_t TimeZone::offsetAt(std::int64_t utcSeconds) const {
    if (m_offset) {
        return *m_offset;
    }
    const std::time_t time = static_cast<std::time_t>(utcSeconds);
    std::tm parts{};
    // tm_gmtoff is the local offset in force at that instant; if localtime_r fails the offset is
    // taken as 0.
    return localtime_r(&time, &parts) ? parts.tm_gmtoff : 0;
}

CivilTime TimeZone::civilTime(std::int64_t utcSeconds) const {
    const std::int64_t seconds = utcSeconds + offsetAt(utcSeconds);
    // Floor division keeps inDay in 0..86399 for negative seconds: -1 becomes day -1 with 86399
    // seconds, so 1969-12-31 23:59:59.
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t inDay = seconds - days * 86400;
    CivilTime civil = civilFromDays(days);
    civil.hour = static_cast<int>(inDay / 3600);
    civil.minute = static_cast<int>(inDay / 60 % 60);
    civil.second = static_cast<int>(inDay % 60);
    return civil;
}

std::int64_t TimeZone::utcSeconds(const CivilTime& civil) const {
    // Months carry into years first, then days, hours, minutes and seconds add up linearly.
    const std::int64_t monthIndex = civil.year * 12 + (civil.month - 1);
    // Month 13 of 2023 gives monthIndex 24288, so 2024 and month 1; month 0 gives 2022 and month
    // 12.
    const std::int64_t year = floorDiv(monthIndex, 12);
    const int month = static_cast<int>(monthIndex - year * 12) + 1;
    // Day, hour, minute and second are not clamped: day 32 of January adds up to February 1.
    const std::int64_t wall = (daysFromCivil(year, month, 1) + civil.day - 1) * 86400 +
                              std::int64_t(civil.hour) * 3600 + std::int64_t(civil.minute) * 60 + civil.second;
    // The offset in force at the wall time: the offset at that time read as UTC, checked once more
    // (enough across one change of offset; a fixed zone needs no second look).
    const std::int64_t guess = wall - offsetAt(wall);
    return wall - offsetAt(guess);
}

}  // namespace oskit
