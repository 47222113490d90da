/*
 * Splits the typed text into whole and fraction digits one character at a time, then rebuilds it
 * as one-decimal text or refuses it.
 */
#include "platform_sdk/usercenter/DVTopUpAmount.h"

std::optional<std::string> DVTopUpAmount::fromTyped(const std::string& typed) {
    std::string whole;
    std::string fraction;
    bool point = false;
    for (char c : typed) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            // Leading zeros say nothing ("007" is 7).
            if (!point && whole.empty() && c == '0') {
                continue;
            }
            (point ? fraction : whole).push_back(c);
        } else {
            return std::nullopt;
        }
    }
    // "1.25" has two fraction digits and is refused, as is empty text. "5." becomes "5.0", and a
    // second point is refused by the loop.
    if (typed.empty() || fraction.size() > 1) {
        return std::nullopt;
    }
    const char tenth = fraction.empty() ? '0' : fraction[0];
    // ".", "0" and "00.0" all amount to zero and are refused. ".5" becomes "0.5".
    if (whole.empty() && tenth == '0') {
        return std::nullopt;
    }
    std::string amount = whole.empty() ? std::string(1, '0') : whole;
    amount.push_back('.');
    amount.push_back(tenth);
    return amount;
}
