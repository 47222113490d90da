/*
 * Implements the SDK's text helpers as independent static functions: trimming and regex input
 * checks over byte strings, GB 18030 percent escaping through iconv, MD5 signs for login and
 * web-page queries, and exact decimal money arithmetic. The money path parses each operand into an
 * integer mantissa with a decimal scale, combines the two, and formats the result rounded down to
 * cents, so no binary floating point touches the amounts. The bundle, time, layout and keychain
 * helpers read the platform's shared state on every call and keep none of their own.
 */
#include "platform_sdk/core/URLEncode.h"

#include "oskit/foundation/AsciiCase.h"
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/text/Font.h"
#include "oskit/text/TextLayout.h"
#include "platform_sdk/core/DVKeyChain.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/ShareVale.h"

#include <iconv.h>

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>

namespace {

using BigInt = boost::multiprecision::cpp_int;

// Longer texts fail every regex check before matching starts, which bounds the matcher's recursion
// depth.
constexpr std::size_t kMaxCheckedLength = 256;

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool isWhitespaceOrNewline(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Strips characters matched by `strip` from both ends, never from the middle; text that is all
// stripped gives an empty string, e.g. " \t" with blanks and tabs.
template <typename Predicate>
std::string trimmed(const std::string& text, Predicate strip) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && strip(text[start])) {
        ++start;
    }
    while (end > start && strip(text[end - 1])) {
        --end;
    }
    return text.substr(start, end - start);
}

bool matchesWhole(const std::string& text, const std::regex& pattern) {
    // libstdc++'s matcher recurses per character; the checks are for short user input.
    return text.size() <= kMaxCheckedLength && std::regex_match(text, pattern);
}

// Converts UTF-8 to GB 18030 in one iconv call; returns none when the converter cannot be opened,
// the call fails, or input is left unconverted.
std::optional<std::string> toGb18030(const std::string& text) {
    iconv_t converter = ::iconv_open("GB18030", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // Four output bytes per input byte is enough, since GB 18030 uses at most four bytes per
    // character and each character takes at least one UTF-8 byte; the extra 4 give an empty input
    // a non-empty buffer.
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPointer = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &outPointer, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    // Keeps only the bytes written: the buffer size minus what iconv left unused.
    out.resize(out.size() - outLeft);
    return out;
}

// A decimal number: value = mantissa / 10^scale.
struct Decimal {
    // Holds all digits as one whole number; the sign is applied only at the end of parsing.
    BigInt mantissa;
    int scale = 0;
};

// A decimal text: optional sign, digits with an optional fraction, an optional exponent; at most
// 38 significant digits, as the platform's decimal numbers hold.
std::optional<Decimal> parseDecimal(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    Decimal number;
    int digits = 0;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Leading zeros are not significant: "0.0012" counts 2 digits, but "1.200" counts 4,
            // since trailing zeros are counted.
            if (digits > 0 || c != '0') {
                ++digits;
            }
            if (digits > 38) {
                return std::nullopt;
            }
            number.mantissa = number.mantissa * 10 + (c - '0');
            if (fraction) {
                ++number.scale;
            }
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else {
            break;
        }
    }
    // Rejects texts such as ".", "-" or "e5", which consume no digit before the first other
    // character.
    const bool anyDigit = text.find_first_of("0123456789") < i;
    if (!anyDigit) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        int exponent = 0;
        bool exponentDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            exponent = exponent * 10 + (text[i] - '0');
            exponentDigits = true;
            // Exponents above 128 are refused, which bounds the power of ten multiplied in below.
            if (exponent > 128) {
                return std::nullopt;
            }
        }
        if (!exponentDigits) {
            return std::nullopt;
        }
        // An exponent moves the scale the other way: "1.5e3" has mantissa 15 and scale 1 - 3 = -2.
        number.scale += negativeExponent ? exponent : -exponent;
    }
    // Any character left after the number, such as a blank or a second point, makes the whole text
    // invalid.
    if (i != text.size()) {
        return std::nullopt;
    }
    // A negative scale is folded into the mantissa, so every returned Decimal has scale 0 or more:
    // "1.5e3" becomes mantissa 1500 at scale 0.
    if (number.scale < 0) {
        number.mantissa *= boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(-number.scale));
        number.scale = 0;
    }
    if (negative) {
        number.mantissa = -number.mantissa;
    }
    return number;
}

BigInt powerOfTen(int exponent) {
    return boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(exponent));
}

// Rounded toward negative infinity to 2 fraction digits, then written without trailing zeros.
std::string formatRoundedDown(Decimal number) {
    // Only results with more than two fraction digits are cut; all others keep their exact value.
    if (number.scale > 2) {
        const BigInt divisor = powerOfTen(number.scale - 2);
        BigInt quotient = number.mantissa / divisor;  // truncates toward zero
        // Division truncates toward zero, so a negative value with a remainder steps one lower:
        // -1.005 is -1005 at scale 3, -1005 / 10 gives -100, and -100 * 10 != -1005, so the
        // quotient becomes -101, written "-1.01".
        if (number.mantissa < 0 && quotient * divisor != number.mantissa) {
            quotient -= 1;
        }
        number.mantissa = quotient;
        number.scale = 2;
    }
    // Trailing fraction zeros are dropped: 150 at scale 2 becomes 15 at scale 1, "1.5"; zero ends
    // at scale 0, "0".
    while (number.scale > 0 && number.mantissa % 10 == 0) {
        number.mantissa /= 10;
        --number.scale;
    }
    const bool negative = number.mantissa < 0;
    std::string digits = (negative ? BigInt(-number.mantissa) : number.mantissa).str();
    if (number.scale > 0) {
        // Pads with zeros so a digit stands before the point: 5 at scale 2 becomes "005", then
        // "0.05".
        if (digits.size() <= static_cast<std::size_t>(number.scale)) {
            digits.insert(0, static_cast<std::size_t>(number.scale) - digits.size() + 1, '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(number.scale), ".");
    }
    return (negative ? "-" : "") + digits;
}

}  // namespace

// c_str and strlen stop the hashed bytes at the first zero byte, even when the string holds more.
std::string URLEncode::md5String(const std::string& text) {
    return oskit::md5Hex(std::string_view(text.c_str(), std::strlen(text.c_str())));
}

// A null pointer or a non-positive length gives an empty string before any byte is read.
std::string URLEncode::stringFromBytes(const std::uint8_t* bytes, std::int32_t length) {
    if (length <= 0 || !bytes) {
        return {};
    }
    return oskit::lowerHex(bytes, static_cast<std::size_t>(length));
}

// Text that cannot be converted to GB 18030 yields an empty string.
std::string URLEncode::URLEncodedString(const std::string& text) {
    std::optional<std::string> bytes = toGb18030(text);
    if (!bytes) {
        return {};
    }
    return oskit::percentEscaped(*bytes, "-._");
}

// Only blanks and tabs are stripped, so a text holding a line break is not empty.
bool URLEncode::isEmptyOrWhitespace(const std::string& text) {
    return trimmed(text, isBlankOrTab).empty();
}

std::string URLEncode::trimmedWhitespaceString(const std::string& text) {
    return trimmed(text, isBlankOrTab);
}

std::string URLEncode::trimmedWhitespaceAndNewlineString(const std::string& text) {
    return trimmed(text, isWhitespaceOrNewline);
}

// True when any of the five patterns matches the whole text; each match is also bounded by
// kMaxCheckedLength.
bool URLEncode::isTelephone(const std::string& text) {
    static const std::regex patterns[] = {
        std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)"),
        std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
        std::regex(R"(^1((33|53|8[09])[0-9]|349)\d{7}$)"),
        std::regex(R"(^0(10|2[0-5789]|\d{3})\d{7,8}$)"),
    };
    for (const std::regex& pattern : patterns) {
        if (matchesWhole(text, pattern)) {
            return true;
        }
    }
    return false;
}

// ASCII letters are lowered first, so the lower-case-only pattern also accepts upper-case
// addresses.
bool URLEncode::isEmail(const std::string& text) {
    static const std::regex address(
        R"((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\]))");
    return matchesWhole(oskit::asciiLowered(text), address);
}

bool URLEncode::isWeakPswd(const std::string& text) {
    std::size_t characters = 0;
    bool digit = false;
    bool letter = false;
    for (unsigned char c : text) {
        // One count per UTF-8 lead byte; a line end is no character of the pattern.
        if ((c & 0xC0) != 0x80) {
            ++characters;
        }
        if (c == '\n' || c == '\r') {
            return false;
        }
        digit = digit || (c >= '0' && c <= '9');
        letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    // Counts characters, not bytes: "ab12é€" is 9 bytes but 6 characters, so it passes.
    return characters >= 6 && characters <= 20 && digit && letter;
}

bool URLEncode::isURL(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))) {
        ++i;
    }
    // compare stops at the end of the text, so a text that ends partway through "://" does not
    // match.
    if (i == 0 || text.compare(i, 3, "://") != 0) {
        return false;
    }
    for (i += 3; i < text.size(); ++i) {
        if (isWhitespaceOrNewline(text[i])) {
            return false;
        }
    }
    return true;
}

bool URLEncode::isNumber(const std::optional<std::string>& text) {
    return text && !text->empty() && text->find_first_not_of("0123456789.") == std::string::npos;
}

// The signed text uses this exact field order and these names; any difference in userName, appkey
// or time gives a different hash.
bool URLEncode::isSignWithUserName(const std::string& sign, const std::string& userName, const std::string& appkey,
                                   const std::string& sinceTime) {
    return sign == md5String("username=" + userName + "&appkey=" + appkey + "&logintime=" + sinceTime);
}

// Falls back to the main bundle's own path when "DVSDK.bundle" is not inside it.
std::string URLEncode::getBundlePath() {
    const oskit::Bundle main = oskit::Bundle::main();
    auto sdk = main.bundleAt("DVSDK.bundle");
    return sdk ? sdk->bundlePath() : main.bundlePath();
}

oskit::Bundle URLEncode::getSdkBundle() {
    return oskit::Bundle(getBundlePath());
}

// Gives a path relative to the main bundle, which UIImageDVColor prefixes with the main bundle
// path.
std::string URLEncode::getImagePath(const std::string& name) {
    return oskit::Bundle::main().bundleAt("DVSDK.bundle") ? "DVSDK.bundle/" + name : name;
}

// The millisecond count is the wall clock rounded to whole milliseconds; the suffix is 0 to 9999
// with no leading zeros, so the total length can vary.
std::string URLEncode::getOrderNumber() {
    char milliseconds[64];
    std::snprintf(milliseconds, sizeof milliseconds, "%.f", oskit::WallClock::now() * 1000);
    const std::uint32_t random = oskit::RandomSource::next() + 1000u;
    return std::string(milliseconds) + std::to_string(random % 10000);
}

std::string URLEncode::getNowTimeTimestamp() {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%0.f", oskit::WallClock::now());
    return seconds;
}

// The time is formatted once and used both in the query and in the signed text, so the sign
// matches the logintime sent; gid and gameid carry the same value.
std::string URLEncode::getWebViewURLArgument() {
    char time[64];
    std::snprintf(time, sizeof time, "%.0f", oskit::WallClock::now());
    const std::shared_ptr<ShareVale> store = ShareVale::sharedInstance();
    const std::string userName = store->userName().description();
    const std::string gameId = store->gameID().description();
    const std::string sign =
        md5String("username=" + userName + "&appkey=" + DVSettings::current().webPageKey + "&logintime=" + time);
    return "?gid=" + gameId + "&gameid=" + gameId + "&sid=" + store->sid().description() + "&username=" + userName +
           "&logintime=" + time + "&sign=" + sign + "&device=ios";
}

// The operation is checked before parsing, so an unknown operation gives "(null)" even when the
// numbers are invalid.
std::string URLEncode::calculateMoney(const std::string& money, const std::string& money1, const std::string& way) {
    if (way != "-" && way != "*") {
        return "(null)";
    }
    std::optional<Decimal> first = parseDecimal(money);
    std::optional<Decimal> second = parseDecimal(money1);
    if (!first || !second) {
        return "NaN";
    }
    Decimal result;
    if (way == "*") {
        // Multiplying adds the scales: 1.5 * 0.25 is 15 * 25 = 375 at scale 3, printed as "0.37".
        result.mantissa = first->mantissa * second->mantissa;
        result.scale = first->scale + second->scale;
    } else {
        // Both operands are brought to the larger scale before subtracting: "10.005" - "0.01" is
        // 10005 - 1 * 10 = 9995 at scale 3, printed as "9.99".
        const int scale = std::max(first->scale, second->scale);
        result.mantissa =
            first->mantissa * powerOfTen(scale - first->scale) - second->mantissa * powerOfTen(scale - second->scale);
        result.scale = scale;
    }
    return formatRoundedDown(std::move(result));
}

float URLEncode::getHeightWithText(const std::string& text, double width, double fontSize) {
    oskit::text::TextLayout layout;
    // Empty text is measured as a one-character placeholder.
    layout.setText(text.empty() ? "无" : text);
    layout.setFont(oskit::text::Font::system(fontSize > 0 ? fontSize : 13));
    layout.setWidth(width > 0 ? width : 0);
    return std::ceil(static_cast<float>(layout.size().height));
}

// The first call on a device stores a new UUID, and later calls return that stored value; a stored
// value that is not a string, or is empty, is replaced.
std::string URLEncode::createUUID() {
    const oskit::Value stored = DVKeyChain::load(kDeviceIdKey);
    if (stored.isString() && !stored.string().empty()) {
        return stored.string();
    }
    std::string identifier = oskit::RandomSource::uuidString();
    DVKeyChain::save(kDeviceIdKey, oskit::Value(identifier));
    return identifier;
}
