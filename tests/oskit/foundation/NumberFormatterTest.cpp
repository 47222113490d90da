// Number patterns written from decimal digits, never through binary floating point.

#include "oskit/foundation/NumberFormatter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Each row gives a pattern, an input text and the expected output, with nullopt meaning refused.
// Rounding is half to even at the last place the pattern allows: 12.355 rounds up to 12.36 because
// 5 is odd, and under "#" 2.5 gives 2 while 3.5 gives 4. A '#' digit drops trailing zeros and a
// '0' digit always prints, so "0.0#" of 3 is 3.0. A leading space and trailing letters are passed
// over, but text with no number is refused.
TEST(NumberFormatter, WritesDecimalTextsByTheirPattern) {
    const struct {
        const char* format;
        const char* text;
        std::optional<std::string> shown;
    } cases[] = {
        {"##.##", "6", "6"},
        {"##.##", "6.5", "6.5"},
        {"##.##", "6.50", "6.5"},
        {"##.##", " 12.345", "12.34"},  // half to even: 4 stays
        {"##.##", "12.355", "12.36"},
        {"##.##", "12.3451", "12.35"},  // more than half
        {"##.##", "9.999", "10"},
        {"##.##", "-1.005", "-1"},
        {"##.##", "-0.001", "0"},
        {"##.##", "12345678901234567.89", "12345678901234567.89"},  // beyond a double's digits
        {"##.##", "0.5", ".5"},  // no whole digit is required
        {"##.##", "6.00abc", "6"},
        {"##.##", "abc", std::nullopt},
        {"##.##", "", std::nullopt},
        {"0.000", "6", "6.000"},
        {"0.000", "0.1", "0.100"},
        {"0.000", "16777217.01", "16777217.010"},  // a float would have said 16777216
        {"0.0#", "3", "3.0"},
        {"#", "2.5", "2"},
        {"#", "3.5", "4"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.format) + " of \"" + row.text + "\"");
        EXPECT_EQ(oskit::NumberFormatter(row.format).stringFromDecimalText(row.text), row.shown);
    }
    // An input of 401 digits is refused rather than written.
    EXPECT_EQ(oskit::NumberFormatter("#").stringFromDecimalText(std::string(401, '1')), std::nullopt) << "bounded";
}

TEST(NumberFormatter, WritesBinaryNumbersThroughTheirShortestDecimalForm) {
    const oskit::NumberFormatter price("##.##");
    EXPECT_EQ(price.stringFromNumber(6), "6");
    EXPECT_EQ(price.stringFromNumber(6.5), "6.5");
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet the result rounds to .3, and '#' needs no whole
    // digit.
    EXPECT_EQ(price.stringFromNumber(0.1 + 0.2), ".3");
    // 1e300 is written in full, a 1 and 300 zeros, with no exponent.
    EXPECT_EQ(price.stringFromNumber(1e300).size(), 301u);
    EXPECT_EQ(oskit::NumberFormatter("0.000").stringFromNumber(6), "6.000");
}

}  // namespace
