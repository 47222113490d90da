#pragma once

#include <cstdint>
#include <optional>

namespace oskit {

// Broken-down wall-clock time: year, month 1-12, day 1-31, hour 0-23, minute, second.
struct CivilTime {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A time zone: the system's local zone, or a fixed offset from UTC. The zone formatters use when
// none is set is current(): the system's, unless a test has put another in its place.
class TimeZone {
public:
    static TimeZone local();
    static TimeZone fixed(std::int32_t secondsEastOfUtc);
    static TimeZone current();
    // Replaces current() (nothing: back to the system's local zone).
    static void setCurrent(std::optional<TimeZone> zone);

    // The wall-clock time in this zone of `utcSeconds` (whole seconds since 1970, UTC).
    CivilTime civilTime(std::int64_t utcSeconds) const;
    // The UTC seconds of a wall-clock time in this zone (in a local gap or overlap, as the system
    // resolves it). Fields out of range carry over (month 13 is January of the next year).
    std::int64_t utcSeconds(const CivilTime& civil) const;

    // Days since 1970-01-01 of a proleptic Gregorian date, and back.
    static std::int64_t daysFromCivil(std::int64_t year, int month, int day);
    static CivilTime civilFromDays(std::int64_t days);

private:
    explicit TimeZone(std::optional<std::int32_t> offset) : m_offset(offset) {}
    // Seconds east of UTC in force at `utcSeconds`.
    std::int64_t offsetAt(std::int64_t utcSeconds) const;
    // Nothing for the system's local zone.
    std::optional<std::int32_t> m_offset;
};

}  // namespace oskit
