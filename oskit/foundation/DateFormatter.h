#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/TimeZone.h"

namespace oskit {

// Writes and reads dates (seconds since 1970, UTC) as text by a pattern of the platform's date
// format letters: "yyyy" (the year, at least four digits), "yy" (its last two digits), "MM", "dd",
// "HH" (00-23), "hh" (01-12, without an AM/PM marker), "mm", "ss"; any other character is written
// and expected as it is. Wall-clock fields are in the formatter's zone (TimeZone::current() unless
// set).
class DateFormatter {
public:
    explicit DateFormatter(std::string pattern = "yyyy-MM-dd HH:mm:ss");

    void setDateFormat(std::string pattern) { m_pattern = std::move(pattern); }
    const std::string& dateFormat() const { return m_pattern; }
    void setTimeZone(TimeZone zone) { m_zone = zone; }
    TimeZone timeZone() const { return m_zone.value_or(TimeZone::current()); }

    // The text of the whole second that holds `seconds`.
    std::string stringFromDate(double seconds) const;
    // The date a text stands for, or nothing when it does not follow the pattern or names no real
    // date. A four-digit year under "yy" is taken as written; two digits mean 2000-2099.
    std::optional<std::int64_t> dateFromString(std::string_view text) const;

private:
    std::string m_pattern;
    std::optional<TimeZone> m_zone;
};

}  // namespace oskit
