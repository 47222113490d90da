/*
 * Compares parseDecimalPrefix, parseDecimal, formatFixed and formatGeneral with strtod and with
 * snprintf's %f and %g. The reference values, consumed lengths, range flags and texts are all
 * gathered before the comma locale is switched on. The oskit functions must then match them in
 * value, sign, length, range flag and exact characters. parseDecimal must succeed exactly when the
 * prefix reader consumed the whole text with no range error.
 */
#include "oskit/foundation/DecimalText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/CommaDecimalLocale.h"

namespace oskit {
namespace {

// Under a comma-decimal locale the texts read and the numbers written are those the C library
// gives in the "C" locale, which the test takes first as the reference.
TEST(DecimalText, ReadsAndWritesAsTheCLocaleDoesWhateverTheLocale) {
    // The inputs cover hex floats, bare prefixes like 0x, overflow and underflow, infinities and
    // NaN, a comma, a doubled sign, blanks, dangling dots and exponents, and a long integer.
    const char* texts[] = {
        "1.5",     " -2.25e3x", "+.5",       "0x1.8p1", "0x",  "-0x",         "1e400",
        "-1e-400", "inf",       "-Infinity", "-nan",    "1,5", "--1",         "",
        "  ",      "7.",        ".e1",       "1e",      "1e+", "0.000001234", "12345678901234567890",
        "-0"};
    // What strtod reported for one text: the value, how many characters it consumed, and whether
    // it set ERANGE.
    struct Read {
        double value;
        std::size_t length;
        bool outOfRange;
    };
    std::vector<Read> expected;
    for (const char* text : texts) {
        char* end = nullptr;
        // strtod sets errno only on a range error, so it is cleared first to tell a fresh ERANGE
        // from a stale one.
        errno = 0;
        const double value = std::strtod(text, &end);
        // end minus text is the consumed length, which is zero when no number was found.
        expected.push_back({value, static_cast<std::size_t>(end - text), errno == ERANGE});
    }
    const double numbers[] = {1.5,         -0.1,
                              1e300,       123456.789,
                              0.9,         0.7000000000000001,
                              1e-7,        0,
                              -0.0,        std::numeric_limits<double>::infinity(),
                              std::nan("")};
    // The %f and %g references are built while the locale still writes a dot.
    std::vector<std::string> fixed, general;
    for (const double number : numbers) {
        char text[400];
        std::snprintf(text, sizeof text, "%f", number);
        fixed.push_back(text);
        std::snprintf(text, sizeof text, "%g", number);
        general.push_back(text);
    }

    tavix::test::CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << "localedef could not build the test locale (Debian package locales)";
    // Confirms the locale took hold: strtod now stops at the '.' and reads only 1.
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.0) << "the C library reads with the locale";

    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(std::string("\"") + texts[i] + "\"");
        const DecimalPrefix read = parseDecimalPrefix(texts[i]);
        // NaN never equals itself, so NaN cases are compared by isnan and then by sign.
        if (std::isnan(expected[i].value)) {
            EXPECT_TRUE(std::isnan(read.value));
        } else {
            EXPECT_EQ(read.value, expected[i].value);
        }
        // signbit tells -0 and a negative NaN apart from their positive forms, which equality
        // alone cannot do.
        EXPECT_EQ(std::signbit(read.value), std::signbit(expected[i].value));
        EXPECT_EQ(read.length, expected[i].length);
        EXPECT_EQ(read.outOfRange, expected[i].outOfRange);
        // The whole-text form takes only what is wholly one number in range.
        const bool whole = read.length > 0 && read.length == std::string(texts[i]).size() && !read.outOfRange;
        EXPECT_EQ(parseDecimal(texts[i]).has_value(), whole);
    }
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        // The numbers include -0.0, infinity and NaN, so the writers must also match the C
        // library's text for those.
        EXPECT_EQ(formatFixed(numbers[i]), fixed[i]);
        EXPECT_EQ(formatGeneral(numbers[i]), general[i]);
    }
}

}  // namespace
}  // namespace oskit
