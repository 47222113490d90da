#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace oskit {

// Numbers as text in the one form files, databases and the network use ('.' before the
// fraction), whatever the process's locale. The C library's strtod and printf follow LC_NUMERIC,
// which a toolkit sets from the user's environment ("1,5" in a German one). Header only, so that
// the lowest libraries can use it.

struct DecimalPrefix {
    double value = 0;
    // Characters the number took; 0 when the text does not start with one.
    std::size_t length = 0;
    // Past the range of a double: value is then +-HUGE_VAL or a signed 0, as strtod gives.
    bool outOfRange = false;
};

// strtod's reading in the "C" locale: leading white space, a sign, decimal digits with '.' and an
// exponent, "0x" hexadecimal with a 'p' exponent, "inf", "infinity" and "nan".
inline DecimalPrefix parseDecimalPrefix(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r'))) {
        ++start;
    }
    std::size_t at = start;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::chars_format format = std::chars_format::general;
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        format = std::chars_format::hex;
        at += 2;
    }
    DecimalPrefix prefix;
    double value = 0;
    const char* first = text.data() + at;
    const char* end = text.data() + text.size();
    // from_chars would read a second '-' (the sign was taken above): strtod reads no number then.
    const auto result = first < end && *first == '-'
                            ? std::from_chars_result{first, std::errc::invalid_argument}
                            : std::from_chars(first, end, value, format);
    if (result.ptr == first) {
        if (format == std::chars_format::hex) {
            // "0x" without digits reads as the 0 before it.
            prefix.length = at - 1;
            prefix.value = negative ? -0.0 : 0.0;
        }
        return prefix;
    }
    prefix.length = static_cast<std::size_t>(result.ptr - text.data());
    if (result.ec == std::errc::result_out_of_range) {
        prefix.outOfRange = true;
        // Overflow when the number is above 1: digits before the point (past leading zeros), less
        // the zeros that start the fraction, plus the exponent.
        const std::string_view number(first, static_cast<std::size_t>(result.ptr - first));
        const std::size_t mark = number.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
        const std::string_view digits = number.substr(0, mark);
        const std::size_t point = std::min(digits.find('.'), digits.size());
        const std::size_t lead = std::min(digits.find_first_not_of('0'), point);
        long magnitude = static_cast<long>(point - lead);
        if (magnitude == 0 && point < digits.size()) {
            const std::size_t firstDigit = digits.find_first_not_of('0', point + 1);
            magnitude = -static_cast<long>(std::min(firstDigit, digits.size()) - point - 1);
        }
        if (format == std::chars_format::hex) {
            magnitude *= 4;  // the exponent counts bits
        }
        if (mark != std::string_view::npos) {
            long exponent = 0;
            const std::size_t sign = mark + 1 < number.size() && number[mark + 1] == '+' ? 1 : 0;
            std::from_chars(number.data() + mark + 1 + sign, number.data() + number.size(), exponent);
            magnitude += exponent;
        }
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    }
    prefix.value = negative ? -value : value;
    return prefix;
}

// The whole text as one number in range (leading white space and '+' allowed, as strtod takes
// them), else none.
inline std::optional<double> parseDecimal(std::string_view text) {
    const DecimalPrefix prefix = parseDecimalPrefix(text);
    if (prefix.length == 0 || prefix.length != text.size() || prefix.outOfRange) {
        return std::nullopt;
    }
    return prefix.value;
}

// printf's "%.*f" and "%.*g" in the "C" locale.
inline std::string formatFixed(double value, int precision = 6) {
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

inline std::string formatGeneral(double value, int precision = 6) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

}  // namespace oskit
