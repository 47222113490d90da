/*
 * Turns a format pattern into three counts: minimum whole digits, and minimum and maximum fraction
 * digits. Numbers are then written by working on their decimal digits as text. stringFromNumber
 * writes a double in fixed notation and hands that text to stringFromDecimalText, which rounds,
 * trims and pads it by those counts.
 */
#include "oskit/foundation/NumberFormatter.h"

#include <charconv>
#include <cmath>

namespace oskit {

namespace {

// Enough for any double written out in full.
constexpr std::size_t kMaxDigits = 400;

}  // namespace

NumberFormatter::NumberFormatter(std::string_view positiveFormat) {
    setPositiveFormat(positiveFormat);
}

void NumberFormatter::setPositiveFormat(std::string_view format) {
    // The counts start again from zero, so an earlier format leaves nothing behind.
    m_minWhole = 0;
    m_minFraction = 0;
    m_maxFraction = 0;
    const std::size_t point = format.find('.');
    const std::string_view whole = format.substr(0, point);
    for (char c : whole) {
        // Every '0' before the point counts, wherever it stands.
        m_minWhole += c == '0';
    }
    if (point == std::string_view::npos) {
        return;
    }
    for (char c : format.substr(point + 1)) {
        if (c == '0' || c == '#') {
            ++m_maxFraction;
            // Written zeros come first in a pattern: "0.0#" always shows one decimal.
            m_minFraction += c == '0' && m_minFraction + 1 == m_maxFraction;
        }
    }
}

std::optional<std::string> NumberFormatter::stringFromDecimalText(std::string_view text) const {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    std::string whole;
    std::string fraction;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        whole += text[at++];
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += text[at++];
        }
    }
    if ((whole.empty() && fraction.empty()) || whole.size() + fraction.size() > kMaxDigits) {
        return std::nullopt;
    }
    // Round to the wanted decimals, half to even, on the digits.
    if (fraction.size() > static_cast<std::size_t>(m_maxFraction)) {
        // Example with two decimals: "6.505" drops "5", an exact half, and the digits "650" end
        // even, so it stays "6.50". By the same steps, "6.515" becomes "6.52".
        const std::string dropped = fraction.substr(m_maxFraction);
        fraction.resize(m_maxFraction);
        const bool overHalf = dropped[0] > '5' ||
                              (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
        const bool exactHalf = dropped[0] == '5' && !overHalf;
        std::string digits = whole + fraction;
        const bool lastOdd = !digits.empty() && (digits.back() - '0') % 2 == 1;
        if (overHalf || (exactHalf && lastOdd)) {
            std::size_t i = digits.size();
            // Carrying: "9.996" with two decimals turns "999" into "000". With no digit left to
            // raise, a "1" goes in front, and the result is "10.00".
            while (i > 0 && digits[i - 1] == '9') {
                digits[--i] = '0';
            }
            if (i == 0) {
                digits = "1" + digits;
            } else {
                ++digits[i - 1];
            }
        }
        whole = digits.substr(0, digits.size() - fraction.size());
        fraction = digits.substr(digits.size() - fraction.size());
    }
    // Trailing zeros go down to the minimum, then zeros are added up to it. So "12.50" under
    // "##.##" gives "12.5".
    while (fraction.size() > static_cast<std::size_t>(m_minFraction) && !fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    while (fraction.size() < static_cast<std::size_t>(m_minFraction)) {
        fraction += '0';
    }
    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string() : whole.substr(firstDigit);
    if (whole.size() < static_cast<std::size_t>(m_minWhole)) {
        whole = std::string(m_minWhole - whole.size(), '0') + whole;
    }
    // Otherwise ".0" under "#" would come out empty.
    if (whole.empty() && fraction.empty()) {
        whole.push_back('0');
    }
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    // A value that rounds to zero, such as "-0.001" with two decimals, is written without a sign.
    std::string out = negative && !zero ? "-" : "";
    out += whole;
    if (!fraction.empty()) {
        out.push_back('.');
        out.append(fraction);
    }
    return out;
}

std::string NumberFormatter::stringFromNumber(double number) const {
    if (!std::isfinite(number)) {
        return std::isnan(number) ? "NaN" : (number < 0 ? "-∞" : "∞");
    }
    // The fixed notation of a finite double, sign included, fits in a few hundred characters.
    char text[kMaxDigits + 2];
    const auto result = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return "0";
    }
    return stringFromDecimalText(std::string_view(text, result.ptr - text)).value_or("0");
}

}  // namespace oskit
