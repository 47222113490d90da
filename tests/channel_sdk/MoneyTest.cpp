/*
 * Checks Money, which reads a positive amount from text or a number, allows at most two nonzero
 * fraction digits and at most 100000000, and stores whole cents. Because it stores cents, equality
 * and order follow the value, not how it was written. The table test also checks that every
 * accepted amount's text parses back to an equal Money.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "channel_sdk/Money.h"

namespace {

using oskit::Value;

TEST(Money, ReadsPlainDecimalsWithAtMostTwoFractionDigitsAndWritesThemExactly) {
    struct Case {
        Value given;
        const char* text;  // null: refused
    } cases[] = {
        {"6", "6.00"},
        {"6.5", "6.50"},
        {"6.00", "6.00"},
        {"0.01", "0.01"},
        {"006.10", "6.10"},
        {"16777217.01", "16777217.01"},
        {"6.000", "6.00"},
        {"6.5000", "6.50"},
        {"100000000", "100000000.00"},
        {6, "6.00"},
        {6.5, "6.50"},
        {16777217.01, "16777217.01"},
        {"0", nullptr},
        {"0.00", nullptr},
        {"-6", nullptr},
        {"+6", nullptr},
        {"6.005", nullptr},
        {"6.0001", nullptr},
        {"6.00x", nullptr},
        {"100000000.01", nullptr},
        {"99999999999999999999999", nullptr},
        {"NaN", nullptr},
        {"inf", nullptr},
        {"abc", nullptr},
        {"1e308", nullptr},
        {"6.", nullptr},
        {".5", nullptr},
        {" 6", nullptr},
        {"6 ", nullptr},
        {"6,00", nullptr},
        {"6.0.0", nullptr},
        {"", nullptr},
        {1e308, nullptr},
        {6.005, nullptr},
        {-1, nullptr},
        {true, nullptr},
        {Value(), nullptr},
        {Value::null(), nullptr},
        {Value::array({"6"}), nullptr},
    };
    for (const Case& c : cases) {
        // Extra trailing zeros are allowed, so 6.5000 gives 6.50. Refused are a nonzero third
        // digit, a sign, spaces, a lone point, exponents, NaN, infinity, booleans, arrays, missing
        // values and zero.
        const std::optional<Money> money = Money::fromValue(c.given);
        if (!c.text) {
            EXPECT_FALSE(money) << c.given.description();
            continue;
        }
        ASSERT_TRUE(money) << c.given.description();
        EXPECT_EQ(money->text(), c.text) << c.given.description();
        EXPECT_EQ(Money::parse(money->text()), money) << "its text reads back the same";
    }
}

TEST(Money, ComparesByValueWhateverTheWriting) {
    EXPECT_EQ(Money::parse("6"), Money::parse("6.00"));
    EXPECT_EQ(Money::fromValue(Value(6.5)), Money::parse("6.50"));
    EXPECT_LT(*Money::parse("6.05"), *Money::parse("6.5"));
    // 16777217.01 is kept exactly as 1677721701 cents, a value a single-precision float cannot
    // hold.
    EXPECT_EQ(Money::parse("16777217.01")->cents(), 1677721701);
}

}  // namespace
