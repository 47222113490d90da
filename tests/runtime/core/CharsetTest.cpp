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

// A chunk of a stream leaves a character cut off at its end out of the text and says how many
// bytes it has; bad bytes before it still become U+FFFD.
TEST(Charset, StreamedChunkHoldsBackACutOffCharacter) {
    const struct {
        const char* charset;
        std::string bytes;
        std::u16string text;
        size_t pending;
    } cases[] = {
        {"gb18030", "A\x94\x39\xFC", u"A", 3},
        {"gb18030", "\xD6\xD0", u"\u4E2D", 0},
        {"windows-31j", "\x82\xA0\x82", u"\u3042", 1},
        {"EUC-JP", "\x8F\xB0", u"", 2},
        {"windows-949", "\xC7\xD1\xB0", u"\uD55C", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset + (" " + std::to_string(c.bytes.size())));
        size_t pending = 99;
        EXPECT_EQ(decodeToUtf16(c.bytes.data(), c.bytes.size(), c.charset, false, &pending), c.text);
        EXPECT_EQ(pending, c.pending);
    }
    // Flushed, the cut-off character is one U+FFFD, or nothing when fatal.
    const std::string cut = "\x82\xA0\x82";
    EXPECT_EQ(decodeToUtf16(cut.data(), cut.size(), "windows-31j", false), std::u16string(u"\u3042\uFFFD"));
    EXPECT_EQ(decodeToUtf16(cut.data(), cut.size(), "windows-31j", true), std::nullopt);
}

}  // namespace
}  // namespace tavix
