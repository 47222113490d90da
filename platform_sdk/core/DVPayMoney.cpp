/*
 * Turns decimal amount texts into whole millionths of a yuan and rounds only those integers, so
 * coin, yuan and fen figures never pass through binary floating point. micros is the one parser.
 * coinsRoundedUp, coinsRounded and yuanRoundedUp read through it and fall back to zero, and
 * shownMicros screens a server value before handing its text over. The two floor helpers feed
 * texts to URLEncode::calculateMoney and turn any result that micros rejects or reads as zero into
 * "0".
 */
#include "platform_sdk/core/DVPayMoney.h"

#include "oskit/foundation/DecimalText.h"
#include "platform_sdk/core/URLEncode.h"

namespace DVPayMoney {

namespace {

// One yuan is 1,000,000 micros, so a coin (a tenth) is 100,000 and a fen 10,000.
constexpr std::int64_t kMicrosPerYuan = 1'000'000;
constexpr int kMostFractionDigits = 6;
// Twelve integer digits keep integer * 10^6 + fraction below about 10^18, inside int64.
constexpr int kMostIntegerDigits = 12;

// Rounds micros / unit up (both positive).
std::int64_t ceilDivide(std::int64_t micros, std::int64_t unit) {
    // Example: 1.25 yuan in coins is (1,250,000 + 99,999) / 100,000 = 13.
    return (micros + unit - 1) / unit;
}

// Zero and negative amounts (and "NaN") become "0".
std::string floorZero(const std::string& amount) {
    std::optional<std::int64_t> value = micros(amount);
    return value && *value > 0 ? amount : "0";
}

}  // namespace

std::optional<std::int64_t> micros(const std::string& amount) {
    std::int64_t integer = 0;
    std::int64_t fraction = 0;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool point = false;
    bool anyDigit = false;
    for (char c : amount) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        anyDigit = true;
        if (point) {
            // The seventh fraction digit refuses the whole text, even a trailing zero as in
            // "1.0000000".
            if (++fractionDigits > kMostFractionDigits) {
                return std::nullopt;
            }
            fraction = fraction * 10 + (c - '0');
        } else if (integer > 0 || c != '0') {
            if (++integerDigits > kMostIntegerDigits) {
                return std::nullopt;
            }
            integer = integer * 10 + (c - '0');
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    // Scales the fraction to six places: "12.5" has fraction 5, which becomes 500,000, giving
    // 12,500,000.
    for (int i = fractionDigits; i < kMostFractionDigits; ++i) {
        fraction *= 10;
    }
    return integer * kMicrosPerYuan + fraction;
}

std::optional<std::int64_t> shownMicros(const oskit::Value& amount) {
    if (amount.isBool()) {
        return std::nullopt;
    }
    if (amount.isInteger()) {
        // Whole numbers go through their decimal text so the twelve-digit cap applies: 10^12 has
        // thirteen digits and gives none.
        return amount.integerValue() >= 0 ? micros(std::to_string(amount.integerValue())) : std::nullopt;
    }
    if (!amount.isDouble() && !amount.isString()) {
        return std::nullopt;
    }
    // A double is read from the shortest text that gives it back (12.5, never 12.4999...).
    const std::string text = amount.description();
    // Only digits and at most one point pass. "12." still reads as 12 yuan, while "." passes here
    // but micros finds no digit and gives none.
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
                       text.find('.') == text.rfind('.');
    return plain ? micros(text) : std::nullopt;
}

std::string coinsRoundedUp(const std::string& amount) {
    return std::to_string(ceilDivide(micros(amount).value_or(0), kMicrosPerYuan / 10));
}

std::string coinsRounded(const std::string& amount) {
    const std::int64_t unit = kMicrosPerYuan / 10;
    // Half up on coins: 1.25 yuan gives (1,250,000 + 50,000) / 100,000 = 13, and 1.24 yuan gives
    // 12.
    return std::to_string((micros(amount).value_or(0) + unit / 2) / unit);
}

std::string wholeRounded(std::int64_t micros) {
    return std::to_string((micros + kMicrosPerYuan / 2) / kMicrosPerYuan);
}

std::string yuanText(const std::string& amount) {
    const std::optional<std::int64_t> value = micros(amount);
    if (!value) {
        return amount;
    }
    const std::int64_t unit = kMicrosPerYuan / 100;
    // Rounds to fen half up: 12.345 yuan is (12,345,000 + 5,000) / 10,000 = 1235 fen.
    const std::int64_t cents = (*value + unit / 2) / unit;
    const std::string fen = std::to_string(cents % 100);
    // A single-digit fen is zero-padded: 1205 fen gives "12" + ".0" + "5".
    return std::to_string(cents / 100) + (fen.size() < 2 ? "." + std::string(2 - fen.size(), '0') : ".") +
           fen;
}

std::string yuanRoundedUp(const std::string& amount) {
    return std::to_string(ceilDivide(micros(amount).value_or(0), kMicrosPerYuan));
}

// The factor's texts take '.' whatever LC_NUMERIC says: the product is worked out from it as
// decimal text and the order carries it.
std::string factorText(double factor) {
    return oskit::formatFixed(static_cast<float>(factor));
}

std::string factorForOrder(double factor) {
    return oskit::formatFixed(factor, 2);
}

std::string discountLabel(double factor) {
    return "（" + oskit::formatFixed(factor * 10, 1) + "折）";
}

std::string minusFloorZero(const std::string& first, const std::string& second) {
    return floorZero(URLEncode::calculateMoney(first, second, "-"));
}

std::string timesFloorZero(const std::string& amount, double factor) {
    return floorZero(URLEncode::calculateMoney(amount, factorText(factor), "*"));
}

}  // namespace DVPayMoney
