/*
 * Checks the URLEncode helpers, the two log formatters and the HTTPFields setters, mostly through
 * tables of inputs with the exact text each must produce. Most tests call static helpers directly
 * and need no setup beyond the PlatformTest fixture. The timestamp test replaces the wall clock
 * and random source with fixed lambdas and must reset both before it ends, so later tests see live
 * values. The bundle test depends on files written into the fixture's scratch area showing up
 * under the resource directory. The LogDescription, LogSummary and HTTPFields tests are plain
 * TESTs without the fixture.
 */
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/foundation/WallClock.h"
#include "platform_sdk/core/HTTPFields.h"
#include "platform_sdk/core/LogDescription.h"
#include "platform_sdk/core/LogSummary.h"
#include "platform_sdk/core/URLEncode.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"

#include <cmath>

namespace {

using oskit::Value;

using Utilities = PlatformTest;

TEST_F(Utilities, HashesAndHexText) {
    // The signature digest must equal the foundation MD5 in hex for the same text, so either can
    // produce a sign the other checks.
    EXPECT_EQ(URLEncode::md5String("username=a&appkey=k&logintime=1"), oskit::md5Hex("username=a&appkey=k&logintime=1"));
    // Empty input still yields a full 32-digit lowercase digest rather than empty text.
    EXPECT_EQ(URLEncode::md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    // Up to the first zero byte.
    EXPECT_EQ(URLEncode::md5String(std::string("abc\0def", 7)), URLEncode::md5String("abc"));
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xab};
    // Each byte becomes two lowercase hex digits and keeps its leading zero, so 0x00, 0x0f, 0xab
    // gives "000fab".
    EXPECT_EQ(URLEncode::stringFromBytes(bytes, 3), "000fab");
    EXPECT_EQ(URLEncode::stringFromBytes(bytes, 0), "");
    // A negative length is handled like zero and returns empty text.
    EXPECT_EQ(URLEncode::stringFromBytes(bytes, -4), "");
    // isSignWithUserName builds "username=u&appkey=k&logintime=9", hashes it and compares the
    // result with the given sign, so any other text, such as "00", is refused.
    EXPECT_TRUE(URLEncode::isSignWithUserName(URLEncode::md5String("username=u&appkey=k&logintime=9"), "u", "k", "9"));
    EXPECT_FALSE(URLEncode::isSignWithUserName("00", "u", "k", "9"));
}

TEST_F(Utilities, EscapingTrimmingAndChecks) {
    // The characters -, _ and . stay as they are, ~ is escaped, and space becomes %20 rather than
    // +. The CJK character comes out as two escaped bytes, not the three bytes of UTF-8, so the
    // encoder converts to another multibyte encoding before escaping.
    EXPECT_EQ(URLEncode::URLEncodedString("a-b_c.d~e f/中"), "a-b_c.d%7Ee%20f%2F%D6%D0");
    // Every reserved or unsafe ASCII punctuation mark, % included, is escaped with uppercase hex.
    EXPECT_EQ(URLEncode::URLEncodedString(":/?#[]@!$&'()*+,;=\"<>%{}|\\^`"),
              "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%60");
    EXPECT_TRUE(URLEncode::isEmptyOrWhitespace(" \t "));
    // Only spaces and tabs count as blank here: a newline makes the text non-empty.
    EXPECT_FALSE(URLEncode::isEmptyOrWhitespace(" \n "));
    // The plain trim removes spaces and tabs at both ends but keeps the trailing newline; the next
    // variant removes newlines too.
    EXPECT_EQ(URLEncode::trimmedWhitespaceString("\t a b \n"), "a b \n");
    EXPECT_EQ(URLEncode::trimmedWhitespaceAndNewlineString("\t a b \n"), "a b");

    // Each row gives one text and the expected answer of each of the five checks in the loop
    // below. A text can pass several checks: the 11-digit rows are both numbers and telephones.
    const struct {
        const char* text;
        bool url;
        bool number;
        bool phone;
        bool email;
        bool weakPassword;
    } cases[] = {
        {"http://x.cn/a?b=1", true, false, false, false, true},
        {"DolvexAliPayScheme42://safepay", false, false, false, false, false},
        {"abc:// x", false, false, false, false, false},
        {"", false, false, false, false, false},
        {"13800000000", false, true, true, false, false},
        {"12345", false, true, false, false, false},
        {"1.2.3", false, true, false, false, false},
        {".", false, true, false, false, false},
        {"12a", false, false, false, false, false},
        {"01012345678", false, true, true, false, false},
        {"Someone@Example.COM", false, false, false, true, false},
        {"a@b", false, false, false, false, false},
        {"abc123", false, false, false, false, true},
        {"abcdefg", false, false, false, false, false},
        {"a1", false, false, false, false, false},
        {"中文中文a1", false, false, false, false, true},
    };
    // Every check runs on every row, and the row's text is streamed into the failure message so a
    // failing case names itself.
    for (const auto& row : cases) {
        EXPECT_EQ(URLEncode::isURL(row.text), row.url) << row.text;
        // isNumber accepts any run of digits and dots, even "1.2.3" or a lone ".", but not letters
        // or empty text.
        EXPECT_EQ(URLEncode::isNumber(std::string(row.text)), row.number) << row.text;
        // Both 11-digit rows pass as telephones, while the 5-digit one does not.
        EXPECT_EQ(URLEncode::isTelephone(row.text), row.phone) << row.text;
        // The email check wants a dot in the domain, so "a@b" fails, and it accepts uppercase
        // letters.
        EXPECT_EQ(URLEncode::isEmail(row.text), row.email) << row.text;
        EXPECT_EQ(URLEncode::isWeakPswd(row.text), row.weakPassword) << row.text;
    }
    // An absent optional is not a number.
    EXPECT_FALSE(URLEncode::isNumber(std::nullopt));
    // isURL needs only a scheme followed by "://", with nothing after it, while a space after the
    // separator fails the check.
    EXPECT_TRUE(URLEncode::isURL("ab://"));
    // Long input is refused before the matcher sees it.
    EXPECT_FALSE(URLEncode::isEmail(std::string(100000, 'a') + "@example.com"));
}

TEST_F(Utilities, MoneyInDecimalsRoundedDown) {
    // Each row feeds calculateMoney two decimal texts and an operator and expects the result as
    // text, cut to two decimals toward negative infinity.
    const struct {
        const char* a;
        const char* b;
        const char* way;
        const char* result;
    } cases[] = {
        {"10", "3.456", "-", "6.54"},   {"6", "0.1", "*", "0.6"},      {"0.1", "0.2", "-", "-0.1"},
        {"0", "0.001", "-", "-0.01"},   {"19.99", "0.85", "*", "16.99"}, {"100", "0.5", "*", "50"},
        {"1e2", "1", "-", "99"},        {"abc", "1", "-", "NaN"},       {"10", "3", "/", "(null)"},
        {"0.3", "3", "*", "0.9"},       {"-1.005", "0", "-", "-1.01"},
    };
    // Worked rows: 10 - 3.456 = 6.544 gives "6.54", and 19.99 × 0.85 = 16.9915 gives "16.99". 0 -
    // 0.001 gives "-0.01" and -1.005 gives "-1.01", so negatives round down, not toward zero. 0.3
    // × 3 gives exactly "0.9", which plain binary floating point would floor to 0.89. 100 × 0.5
    // prints "50" with no trailing zeros and "1e2" parses as 100. Unparsable input gives "NaN" and
    // "/" gives "(null)".
    for (const auto& row : cases) {
        EXPECT_EQ(URLEncode::calculateMoney(row.a, row.b, row.way), row.result) << row.a << row.way << row.b;
    }
}

TEST_F(Utilities, TimeStampsOrderNumbersAndTheWebPageSign) {
    // The clock is fixed at 1700000000.25 s and the random source at the largest 32-bit value, so
    // every text derived from them is fixed.
    oskit::WallClock::setSource([] { return 1700000000.25; });
    oskit::RandomSource::setSource([] { return 0xFFFFFFFFu; });
    // The timestamp drops the fractional second.
    EXPECT_EQ(URLEncode::getNowTimeTimestamp(), "1700000000");
    // 0xFFFFFFFF + 1000 wraps to 999.
    EXPECT_EQ(URLEncode::getOrderNumber(), "1700000000250999");

    // The shared store supplies the user name, game ID and sid that the web-page argument reads.
    auto store = ShareVale::sharedInstance();
    store->setUserName("u1");
    store->setGameID("42");
    store->setSid("s9");
    const std::string key = DVSettings::current().webPageKey;
    // Pinning the key's length at nine catches a changed setting here rather than as a mismatched
    // sign below.
    EXPECT_EQ(key.size(), 9u);
    // The argument repeats the game ID as both gid and gameid and uses the truncated timestamp as
    // logintime. Its sign is the MD5 of "username=…&appkey=key&logintime=…", and it ends with the
    // device name.
    EXPECT_EQ(URLEncode::getWebViewURLArgument(),
              "?gid=42&gameid=42&sid=s9&username=u1&logintime=1700000000&sign=" +
                  URLEncode::md5String("username=u1&appkey=" + key + "&logintime=1700000000") + "&device=ios");
    // The checks above use EXPECT, which does not leave the test early, so both resets always run.
    oskit::WallClock::reset();
    oskit::RandomSource::reset();
}

TEST_F(Utilities, BundlePathsAndTextHeight) {
    // With no SDK bundle directory yet, the bundle path is the resource directory itself and image
    // names come back unchanged.
    EXPECT_EQ(URLEncode::getBundlePath(), oskit::AppPaths::resourceDirectory());
    EXPECT_EQ(URLEncode::getImagePath("close.png"), "close.png");
    scratch.write("bundle/DVSDK.bundle/close.png", "png");
    // Writing one file inside DVSDK.bundle creates that directory. The bundle path then moves into
    // it, and image paths gain the bundle prefix.
    EXPECT_EQ(URLEncode::getBundlePath(), oskit::AppPaths::resourceDirectory() + "/DVSDK.bundle");
    EXPECT_EQ(URLEncode::getImagePath("close.png"), "DVSDK.bundle/close.png");

    // One line of 13-point text in 200 points of width gives the reference height. It must be
    // above 10 and already a whole number, so the method rounds up.
    const float one = URLEncode::getHeightWithText("一行", 200, 13);
    EXPECT_GT(one, 10);
    EXPECT_EQ(one, std::ceil(one));
    // A font size of zero gives the same height as 13, and empty text the same as one line, so
    // neither collapses to zero.
    EXPECT_EQ(URLEncode::getHeightWithText("一行", 200, 0), one);
    EXPECT_EQ(URLEncode::getHeightWithText("", 200, 13), one);
    // Two 60-character words in 100 points cannot share a line, so the height must exceed two
    // single lines.
    EXPECT_GT(URLEncode::getHeightWithText(std::string(60, 'w') + " " + std::string(60, 'w'), 100, 13), one * 2);
}

TEST(LogDescription, ContainersPrintOneMemberPerLineWithSecretsMasked) {
    // The request mixes a plain member, two secret names, a nested dictionary with its own secret
    // and an array, so masking is checked at both levels.
    const Value request = Value::dictionary({{"z", "player1"},
                                             {"passWord", "hunter2"},
                                             {"tk", "token123"},
                                             {"nested", Value::dictionary({{"loginToken", "t"}, {"n", 1}})},
                                             {"list", Value::array({"中文", 2})}});
    const std::string text = LogDescription::descriptionWithLocale(request);
    // Each member goes on its own line after one tab, and a nested container keeps that single tab
    // rather than indenting further. A secret's value is replaced by six asterisks.
    EXPECT_EQ(text,
              "{\n\tz : player1,\n\tpassWord : ******,\n\ttk : ******,\n\tnested : {\n\tloginToken : ******,\n\tn : 1\n},"
              "\n\tlist : [\n\t中文,\n\t2\n]\n}");
    // The real password text must appear nowhere in the output.
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    // An endpoint's one-letter secret keys are masked when named.
    const Value login = Value::dictionary({{"z", "player1"}, {"b", "hunter2"}});
    // keyList splits "b,c" at the comma, and those names are masked in addition to the built-in
    // secret names, so "b" is hidden while "z" is not.
    const std::string masked = LogDescription::descriptionWithLocale(login, LogDescription::keyList("b,c"));
    EXPECT_EQ(masked, "{\n\tz : player1,\n\tb : ******\n}");
    // An empty array still prints both brackets on separate lines, and a plain value prints as its
    // bare text.
    EXPECT_EQ(LogDescription::descriptionWithLocale(Value::array({})), "[\n]");
    EXPECT_EQ(LogDescription::descriptionWithLocale(Value("plain")), "plain");
    // The names match whatever their case, and also as the ending of a longer name, as "DV_pwd",
    // "userPwd" and "user_token" show.
    for (const char* key : {"pwd", "DV_pwd", "userPwd", "urserPwd", "PASSWORD", "user_token", "sid", "sign"}) {
        EXPECT_TRUE(LogDescription::isSecretKey(key)) << key;
    }
    // "sign" and "sid" match only as whole names or endings, so "signStr2" and "side" are not
    // secret, and neither is "username".
    for (const char* key : {"z", "username", "signStr2", "side"}) {
        EXPECT_FALSE(LogDescription::isSecretKey(key)) << key;
    }
}

TEST(LogSummary, IsOneLineWithSecretsMaskedAndContainersCounted) {
    // 70 characters is more than the summary keeps, so this text ends in "...".
    const std::string longText(70, 'x');
    // Each case gives a reply, extra secret key names and the exact one-line summary expected.
    struct Case {
        Value reply;
        std::vector<std::string> secretKeys;
        const char* summary;
    } cases[] = {
        {Value::dictionary({{"code", 1}, {"msg", "ok"}, {"data", Value::array({1, 2, 3})}}),
         {},
         "{code: 1, msg: ok, data: [3]}"},
        {Value::dictionary({{"msg", "two\nlines\tand a tab"}, {"token", "t0k"}}),
         {},
         "{msg: two lines and a tab, token: ******}"},
        {Value::dictionary({{"a", 0}, {"b", "hunter2"}, {"c", Value::dictionary({{"x", 1}})}}),
         {"b"},
         "{a: 0, b: ******, c: {1}}"},
        {Value::dictionary({{"msg", longText}}),
         {},
         "{msg: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...}"},
        // Cut before a character, not inside it.
        {Value(std::string(59, 'y') + "中文"),
         {},
         "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy..."},
        {Value::dictionary(
             {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}}),
         {},
         "{1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 8: 8, ...}"},
        {Value::array({"a", "b"}), {}, "[2]"},
        {Value(), {}, "none"},
    };
    // Summaries show a nested array as "[count]" and a nested dictionary as "{count}", with
    // newlines and tabs turned into spaces. At most eight members are listed before "...", and a
    // null reply prints "none".
    for (const Case& c : cases) {
        EXPECT_EQ(logSummary(c.reply, c.secretKeys), c.summary) << c.summary;
    }
}

TEST(HTTPFields, MissingValuesBecomeWhatEachSetterSays) {
    // The target starts as a default Value, and the setters fill it as a dictionary.
    Value dictionary;
    // The four setters differ only in what they store for a missing value: the plain one stores
    // empty text, FK stores null, TM stores 0 and OP leaves the key out.
    HTTPFields::setObjectForField(dictionary, Value(), "a");
    HTTPFields::setObjectForFKField(dictionary, Value(), "b");
    HTTPFields::setObjectForTMField(dictionary, Value(), "c");
    HTTPFields::setObjectForOPField(dictionary, Value(), "d");
    // OP stores a present value unchanged.
    HTTPFields::setObjectForOPField(dictionary, "kept", "e");
    EXPECT_EQ(dictionary["a"], Value(""));
    EXPECT_TRUE(dictionary["b"].isNull());
    EXPECT_EQ(dictionary["c"], Value(0));
    EXPECT_FALSE(dictionary.dictionary().contains("d"));
    EXPECT_EQ(dictionary["e"].string(), "kept");
}

}  // namespace
