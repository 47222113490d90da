/*
 * Formats and parses dates by a pattern split into tokens: a run of one format letter is one
 * field, and every other character is a literal on its own. Formatting turns the seconds into
 * wall-clock fields in the formatter's zone and writes each field zero-padded. Parsing walks the
 * same tokens over the text, checks the fields against the calendar and converts back through the
 * zone.
 */
#include "oskit/foundation/DateFormatter.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace oskit {

namespace {

// One piece of a pattern: a run of one format letter, or a literal character.
struct Token {
    char letter = 0;
    std::size_t length = 0;
};

bool isFormatLetter(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's';
}

std::vector<Token> tokenize(const std::string& pattern) {
    std::vector<Token> tokens;
    for (char c : pattern) {
        // Only format letters merge into runs, so a literal "--" becomes two one-character tokens,
        // each of which must match.
        if (isFormatLetter(c) && !tokens.empty() && tokens.back().letter == c) {
            ++tokens.back().length;
        } else {
            tokens.push_back({c, 1});
        }
    }
    return tokens;
}

std::string padded(std::int64_t value, std::size_t width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", static_cast<int>(width), static_cast<long long>(value));
    return text;
}

}  // namespace

DateFormatter::DateFormatter(std::string pattern) : m_pattern(std::move(pattern)) {}

std::string DateFormatter::stringFromDate(double seconds) const {
    // floor rounds toward minus infinity, so -0.5 falls in second -1, not 0.
    const CivilTime civil = timeZone().civilTime(static_cast<std::int64_t>(std::floor(seconds)));
    std::string text;
    for (const Token& token : tokenize(m_pattern)) {
        // A single letter still writes two digits ("M" for March gives "03"), while "yyyyy" pads
        // the year to five.
        const std::size_t width = token.length < 2 ? 2 : token.length;
        switch (token.letter) {
        case 'y':
            // The double modulo keeps the result in 0-99 for years before 1: 2024 gives "24" and
            // year -1 gives "99".
            text += token.length == 2 ? padded(((civil.year % 100) + 100) % 100, 2) : padded(civil.year, width);
            break;
        case 'M': text += padded(civil.month, width); break;
        case 'd': text += padded(civil.day, width); break;
        case 'H': text += padded(civil.hour, width); break;
        case 'h': text += padded(civil.hour % 12 == 0 ? 12 : civil.hour % 12, width); break;
        case 'm': text += padded(civil.minute, width); break;
        case 's': text += padded(civil.second, width); break;
        default: text += token.letter; break;
        }
    }
    return text;
}

std::optional<std::int64_t> DateFormatter::dateFromString(std::string_view text) const {
    CivilTime civil;
    bool twelveHour = false;
    std::size_t at = 0;
    for (const Token& token : tokenize(m_pattern)) {
        if (!isFormatLetter(token.letter)) {
            if (at >= text.size() || text[at] != token.letter) {
                return std::nullopt;
            }
            ++at;
            continue;
        }
        // A year takes up to nine digits, any other field up to two.
        const std::size_t maxDigits = token.letter == 'y' ? 9 : 2;
        std::int64_t value = 0;
        std::size_t digits = 0;
        // Digits are taken greedily up to the limit, so "MMdd" reads "0512" as month 05 and day
        // 12.
        while (at < text.size() && digits < maxDigits && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        switch (token.letter) {
        // Under "yy", the text "24" gives 2024, while "1999" (more than two digits) stays 1999.
        case 'y': civil.year = token.length == 2 && digits <= 2 ? 2000 + value : value; break;
        case 'M': civil.month = static_cast<int>(value); break;
        case 'd': civil.day = static_cast<int>(value); break;
        case 'H': civil.hour = static_cast<int>(value); break;
        case 'h': civil.hour = static_cast<int>(value % 12); twelveHour = true; break;
        case 'm': civil.minute = static_cast<int>(value); break;
        default: civil.second = static_cast<int>(value); break;
        }
    }
    // The days in a month are the distance from its first day to the first of the next month.
    // December counts to 1 January of the next year, February 2024 gives 29, and a month outside
    // 1-12 gives 0, which fails below.
    const int monthDays = civil.month >= 1 && civil.month <= 12
                              ? static_cast<int>(TimeZone::daysFromCivil(civil.year + (civil.month == 12),
                                                                         civil.month % 12 + 1, 1) -
                                                 TimeZone::daysFromCivil(civil.year, civil.month, 1))
                              : 0;
    // Text left over after the last token is refused, as is any field out of range.
    if (at != text.size() || monthDays == 0 || civil.day < 1 || civil.day > monthDays ||
        civil.hour > (twelveHour ? 11 : 23) || civil.minute > 59 || civil.second > 59) {
        return std::nullopt;
    }
    return timeZone().utcSeconds(civil);
}

}  // namespace oskit
