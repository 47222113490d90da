#include "channel_sdk/Money.h"

namespace {

// Longer texts cannot be amounts this type accepts, whatever their leading zeros.
constexpr std::size_t kLongestText = 32;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Money> Money::parse(std::string_view text) {
    if (text.empty() || text.size() > kLongestText) {
        return std::nullopt;
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    // Zeros past the fen change nothing ("6.000", the way some orders write amounts); any other
    // digit there is not money.
    if (fraction.size() > 2) {
        const std::string_view beyond = fraction.substr(2);
        if (beyond.find_first_not_of('0') != std::string_view::npos) {
            return std::nullopt;
        }
        fraction = fraction.substr(0, 2);
    }
    std::int64_t cents = 0;
    for (char c : whole) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        cents = cents * 10 + (c - '0');
        // Checked at every digit, so the sum never leaves 64 bits.
        if (cents > kMaxCents / 100) {
            return std::nullopt;
        }
    }
    cents *= 100;
    std::int64_t scale = 10;
    for (char c : fraction) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        cents += (c - '0') * scale;
        scale /= 10;
    }
    if (cents <= 0 || cents > kMaxCents) {
        return std::nullopt;
    }
    return Money(cents);
}

std::optional<Money> Money::fromValue(const oskit::Value& value) {
    if (value.isString()) {
        return parse(value.string());
    }
    if (value.isInteger() || value.isDouble()) {
        return parse(value.description());
    }
    return std::nullopt;
}

std::string Money::text() const {
    const std::int64_t fen = m_cents % 100;
    return std::to_string(m_cents / 100) + "." + (fen < 10 ? "0" : "") + std::to_string(fen);
}
