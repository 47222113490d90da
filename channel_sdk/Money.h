#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oskit/foundation/Value.h"

// An amount of money in whole fen (hundredths of a yuan), exact: amounts travel as decimal texts
// and whole numbers, never through binary floating point, so 16777217.01 stays 16777217.01.
class Money {
public:
    // The most one payment may ask for: 100,000,000.00 yuan.
    static constexpr std::int64_t kMaxCents = 100'000'000LL * 100;

    Money() = default;
    static Money fromCents(std::int64_t cents) { return Money(cents); }

    // A payable amount written as plain decimal digits with at most two fraction digits ("6",
    // "6.5", "6.00"; zeros after them change nothing: "6.000"), above zero and at most kMaxCents.
    // Nothing for anything else: signs, blanks, exponents, "NaN", "6.", ".5", "6.005", zero, too
    // much.
    static std::optional<Money> parse(std::string_view text);
    // The same for a JSON value: a text as above, or a number written in its shortest exact form
    // (6.5 reads "6.5", 1e308 is refused). Nothing for any other kind of value.
    static std::optional<Money> fromValue(const oskit::Value& value);

    std::int64_t cents() const { return m_cents; }
    // "6.00", "16777217.01": yuan and always two fraction digits.
    std::string text() const;

    friend auto operator<=>(const Money&, const Money&) = default;

private:
    explicit Money(std::int64_t cents) : m_cents(cents) {}
    std::int64_t m_cents = 0;
};
