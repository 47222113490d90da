#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "oskit/foundation/Value.h"

// The money of the payment centre. Amounts travel as decimal texts (as the game handed them in,
// or as the exact decimal arithmetic of URLEncode::calculateMoney wrote them); whatever is rounded
// here is rounded from the exact value, never through binary floating point, so 0.1 + 0.2 yuan is
// 3 coins and 5.7 yuan 57.
namespace DVPayMoney {

// The amount in millionths of a yuan: the longest decimal prefix of the text ("6.00", "12.5",
// "1.2.3" reads 1.2, as the decimal arithmetic reads it). Nothing for a text without a leading
// number, a negative one, one with more than 6 fraction digits or beyond 10^12 yuan.
std::optional<std::int64_t> micros(const std::string& amount);
// An amount a server sent to be shown, in millionths of a yuan, only when the whole value is one:
// a whole number of zero or more, or a decimal text of digits with at most one point and at most 6
// fraction digits ("1000", "12.5", ".5"). Anything else ("1e3", "12abc", "-1", " 5", an empty
// text, a boolean) is none, so the screen says the amount is unavailable rather than showing a
// number the server never meant.
std::optional<std::int64_t> shownMicros(const oskit::Value& amount);

// Platform coins (10 to the yuan) rounded up, "%d"; "0" for an unreadable amount.
std::string coinsRoundedUp(const std::string& amount);
// Platform coins rounded to the nearest (halves away from zero), for the struck-through line price.
std::string coinsRounded(const std::string& amount);
// Whole units (yuan, or coins) of an amount in millionths, to the nearest (halves up), "%.f".
std::string wholeRounded(std::int64_t micros);
// Yuan with two fraction digits, as every amount in 元 is shown ("12.5" reads "12.50", "68" "68.00"),
// a third fraction digit and beyond rounded half up; a text that is no amount is shown as it is.
std::string yuanText(const std::string& amount);
// Whole yuan rounded up, "%.f".
std::string yuanRoundedUp(const std::string& amount);

// A factor as the server sent it (read in single precision, as the screen keeps it) written with
// "%f": the multiplier handed to the decimal arithmetic.
std::string factorText(double factor);
// "%.2f" of the factor: the discount sent with an order.
std::string factorForOrder(double factor);
// "（%.1f折）" of factor × 10.
std::string discountLabel(double factor);

// `first` minus `second`, never below "0" (money after a coupon).
std::string minusFloorZero(const std::string& first, const std::string& second);
// `amount` times `factor`, rounded down to fen, never below "0".
std::string timesFloorZero(const std::string& amount, double factor);

}  // namespace DVPayMoney
