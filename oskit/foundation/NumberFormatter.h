#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace oskit {

// Writes decimal numbers by a positive format of the platform's number pattern letters: "#" an
// optional digit, "0" a digit always written, one "." between the whole and the fraction part
// ("##.##": at most two decimals, 6 as "6", 6.5 as "6.5"; "0.000": always three). Rounding is
// half-even on the decimal digits themselves, so amounts written from decimal text never pass
// through binary floating point. A negative number gets a leading "-".
class NumberFormatter {
public:
    explicit NumberFormatter(std::string_view positiveFormat = "#");

    void setPositiveFormat(std::string_view format);
    int minimumFractionDigits() const { return m_minFraction; }
    int maximumFractionDigits() const { return m_maxFraction; }

    // The text of a decimal number written as text ("6", "-6.505", "12.50", "1e2" is refused): the
    // leading blanks are skipped; anything after the number is ignored as the platform's reading
    // of a decimal text does. Nothing when no digit leads the text or it has more than 400 digits.
    std::optional<std::string> stringFromDecimalText(std::string_view text) const;
    // The text of a binary number through its shortest round-tripping decimal form.
    std::string stringFromNumber(double number) const;

private:
    int m_minWhole = 0;
    int m_minFraction = 0;
    int m_maxFraction = 0;
};

}  // namespace oskit
