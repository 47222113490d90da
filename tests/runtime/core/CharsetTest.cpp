#include "runtime/core/Charset.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavix {
namespace {

TEST(Charset, ConvertsNamedCharsetsToUtf8) {
    const struct {
        const char* charset;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"GBK", "\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD"},        // ni hao
        {"gb2312", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},     // zhong wen
        {"Shift_JIS", "\x82\xA0\x83\x41", "\xE3\x81\x82\xE3\x82\xA2"},  // hiragana a, katakana a
        {"ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"UTF-8", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"GBK", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(convertToUtf8(c.bytes.data(), c.bytes.size(), c.charset), c.utf8);
    }
}

TEST(Charset, UnknownNameNullInputOrBadBytesGiveNothing) {
    const std::string good = "abc";
    EXPECT_EQ(convertToUtf8(good.data(), good.size(), "no-such-charset"), std::nullopt);
    EXPECT_EQ(convertToUtf8(good.data(), good.size(), ""), std::nullopt);
    EXPECT_EQ(convertToUtf8(good.data(), good.size(), nullptr), std::nullopt);
    EXPECT_EQ(convertToUtf8(nullptr, 3, "GBK"), std::nullopt);

    const struct {
        const char* charset;
        std::string bytes;
    } bad[] = {
        {"UTF-8", "ok\xFF"},
        {"Shift_JIS", "\x82"},  // lead byte cut off at the end
        {"GBK", "a\x81\x20z"},  // lead byte followed by a byte that cannot trail
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(convertToUtf8(c.bytes.data(), c.bytes.size(), c.charset), std::nullopt);
    }
}

}  // namespace
}  // namespace tavix
