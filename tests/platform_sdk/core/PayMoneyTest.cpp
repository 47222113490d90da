/*
 * Checks DVPayMoney's money helpers, which work from an amount's decimal text rather than from a
 * float, so coins, rounded yuan, shown text, micro-unit reads and discounted prices all come out
 * exact. micros is lenient and counts only the leading digits, while shownMicros is strict and
 * takes a whole decimal or nothing. The last test runs under a comma-decimal locale to show that
 * formatted factors still use a point.
 */
#include "platform_sdk/core/DVPayMoney.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/CommaDecimalLocale.h"

namespace {

// Coins are ten per yuan: "6.01" is 60.1 coins, so 61 rounded up, 60 to nearest and 7 yuan rounded
// up; "6.05" is 60.5, which rounds to nearest as 61. "1.2.3" reads as its leading "1.2", and "NaN"
// gives zeros.
TEST(PayMoney, CoinsAndYuanRoundUpFromTheExactAmount) {
    struct Case {
        const char* amount;
        const char* coinsUp;
        const char* coinsNearest;
        const char* yuanUp;
    } cases[] = {
        {"6.00", "60", "60", "6"}, {"5.7", "57", "57", "6"},
        {"0.3", "3", "3", "1"},  // 0.3 × 10 in single precision is 3.0000002, which rounds up to 4
        {"6.01", "61", "60", "7"}, {"6.05", "61", "61", "7"},
        {"0", "0", "0", "0"},      {"1.2.3", "12", "12", "2"},
        {"NaN", "0", "0", "0"},    {"999999999999.99", "10000000000000", "10000000000000", "1000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DVPayMoney::coinsRoundedUp(c.amount), c.coinsUp) << c.amount;
        EXPECT_EQ(DVPayMoney::coinsRounded(c.amount), c.coinsNearest) << c.amount;
        EXPECT_EQ(DVPayMoney::yuanRoundedUp(c.amount), c.yuanUp) << c.amount;
    }
}

// Rounding to fen is half-up on the exact digits, so "6.005" shows "6.01" but "6.00499" shows
// "6.00". Text that is no number, or is negative, comes back unchanged.
TEST(PayMoney, YuanShowWithTwoDecimalsFromTheExactAmount) {
    const struct {
        const char* amount;
        const char* shown;
    } cases[] = {
        {"12.5", "12.50"}, {"68", "68.00"},   {"0", "0.00"},       {"0.05", "0.05"},
        {".5", "0.50"},    {"6.005", "6.01"}, {"6.00499", "6.00"}, {"999999999999.999", "1000000000000.00"},
        {"abc", "abc"},    {"-1", "-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DVPayMoney::yuanText(c.amount), c.shown) << c.amount;
    }
}

// micros reads the leading digits and ignores the rest, so "12abc" is 12 yuan. It refuses an
// amount with nothing to read, a sign, a seventh decimal, or 1000000000000.
TEST(PayMoney, AmountsReadExactlyOrNotAtAll) {
    EXPECT_EQ(DVPayMoney::micros("6.00"), 6'000'000);
    EXPECT_EQ(DVPayMoney::micros(".5"), 500'000);
    EXPECT_EQ(DVPayMoney::micros("12abc"), 12'000'000);
    for (const char* refused : {"", ".", "-1", "abc", "0.1234567", "1000000000000"}) {
        EXPECT_FALSE(DVPayMoney::micros(refused).has_value()) << refused;
    }
}

// Amounts a server sends to be shown are read whole or not at all: "1e3" is no 1 (nor 1000).
TEST(PayMoney, ShownAmountsAreWholeDecimalsOrUnavailable) {
    using oskit::Value;
    struct Case {
        const char* name;
        Value amount;
        std::optional<std::int64_t> micros;
    } cases[] = {
        {"whole number", Value(1000), 1'000'000'000},
        {"zero", Value(0), 0},
        {"decimal text", Value("12.5"), 12'500'000},
        {"two decimals", Value("0.05"), 50'000},
        {"double", Value(12.5), 12'500'000},
        {"double past fen", Value(0.1), 100'000},
        {"exponent text", Value("1e3"), std::nullopt},
        {"trailing letters", Value("12abc"), std::nullopt},
        {"two points", Value("1.2.3"), std::nullopt},
        {"negative text", Value("-5"), std::nullopt},
        {"negative number", Value(-5), std::nullopt},
        {"leading space", Value(" 5"), std::nullopt},
        {"empty", Value(""), std::nullopt},
        {"boolean", Value(true), std::nullopt},
        {"absent", Value(), std::nullopt},
        {"huge double", Value(1e20), std::nullopt},
        {"seven decimals", Value("0.1234567"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DVPayMoney::shownMicros(c.amount), c.micros) << c.name;
    }
}

// Under a locale that writes "1,5" as well: the discounted price is worked out from the factor's
// text, and the order carries that text.
TEST(PayMoney, PricesAfterCouponsAndDiscountsNeverGoBelowZero) {
    tavix::test::CommaDecimalLocale comma;
    // Without the locale in force, the checks below would prove nothing about locale-dependent
    // formatting.
    ASSERT_TRUE(comma.active());
    EXPECT_EQ(DVPayMoney::timesFloorZero("6.00", 0.95), "5.7");
    EXPECT_EQ(DVPayMoney::timesFloorZero("9.99", 0.88), "8.79");  // 8.7912 rounded down to fen
    EXPECT_EQ(DVPayMoney::minusFloorZero("10.00", "15"), "0");
    EXPECT_EQ(DVPayMoney::minusFloorZero("10.00", "3"), "7");
    EXPECT_EQ(DVPayMoney::timesFloorZero("0", 0.95), "0");
    // factorText gives six decimals with a point and factorForOrder gives the float's short form.
    // discountLabel shows the factor times ten with one decimal, so 0.95 gives 9.5 and 1 gives
    // 10.0.
    EXPECT_EQ(DVPayMoney::factorText(0.95), "0.950000");
    EXPECT_EQ(DVPayMoney::factorForOrder(0.95f), "0.95");
    EXPECT_EQ(DVPayMoney::discountLabel(0.95f), "（9.5折）");
    EXPECT_EQ(DVPayMoney::discountLabel(1), "（10.0折）");
}

}  // namespace
