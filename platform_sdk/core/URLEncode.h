#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "oskit/foundation/Bundle.h"

// The platform SDK's text utilities: hashing and hex text, URL escaping, input checks, the SDK's
// resource bundle, order numbers and time stamps, money arithmetic, text measuring, the SDK's
// device id, and the sign of the platform's web pages.
class URLEncode {
public:
    // MD5 of the text's UTF-8 bytes up to the first zero byte, as 32 lower-case hex digits.
    static std::string md5String(const std::string& text);
    // Each byte as "%02x"; empty for a length of 0 or less.
    static std::string stringFromBytes(const std::uint8_t* bytes, std::int32_t length);
    // Percent escapes (upper-case hex of the GB 18030 bytes) for everything but letters, digits and
    // "-._"; empty when the text cannot be written in GB 18030.
    static std::string URLEncodedString(const std::string& text);
    // Empty or only blanks and tabs (a line end is content).
    static bool isEmptyOrWhitespace(const std::string& text);
    static std::string trimmedWhitespaceString(const std::string& text);
    static std::string trimmedWhitespaceAndNewlineString(const std::string& text);

    // Input checks; texts longer than 256 bytes never match.
    static bool isTelephone(const std::string& text);
    static bool isEmail(const std::string& text);
    // 6 to 20 characters with at least one ASCII digit and one ASCII letter.
    static bool isWeakPswd(const std::string& text);
    // ASCII letters, "://", then a run without white space.
    static bool isURL(const std::string& text);
    // Non-empty and only "0123456789." (so several points pass).
    static bool isNumber(const std::optional<std::string>& text);
    // Whether `sign` is md5String("username=<user>&appkey=<key>&logintime=<time>").
    static bool isSignWithUserName(const std::string& sign, const std::string& userName, const std::string& appkey,
                                   const std::string& sinceTime);

    // "DVSDK.bundle" of the main bundle, or the main bundle itself when there is none.
    static std::string getBundlePath();
    static oskit::Bundle getSdkBundle();
    // "DVSDK.bundle/" + name when the main bundle holds the SDK bundle, else the name.
    static std::string getImagePath(const std::string& name);

    // Milliseconds since 1970 ("%.f") followed by (random + 1000) mod 10000 ("%ld").
    static std::string getOrderNumber();
    // Seconds since 1970, "%0.f".
    static std::string getNowTimeTimestamp();
    // The query of a platform web page for the logged-in user:
    // "?gid=G&gameid=G&sid=S&username=U&logintime=T&sign=MD5&device=ios".
    static std::string getWebViewURLArgument();

    // "-": first minus second; "*": first times second; both in exact decimal arithmetic rounded
    // down (toward negative infinity) to 2 fraction digits, written without trailing zeros ("NaN"
    // for a text that is no decimal number); any other operation gives "(null)".
    static std::string calculateMoney(const std::string& money, const std::string& money1, const std::string& way);

    // The height of the text in the system font of `fontSize` points (13 when 0 or less) wrapped at
    // `width` (no wrapping when 0 or less), rounded up to a whole point; empty text measures as "无".
    static float getHeightWithText(const std::string& text, double width, double fontSize);

    // The SDK's device id, kept in the keychain under "com.dolvexsdk.app.game": read, or made (a new
    // UUID) and saved when missing or empty.
    static std::string createUUID();
    static constexpr const char* kDeviceIdKey = "com.dolvexsdk.app.game";
};
