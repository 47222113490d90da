#include "runtime/core/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

TEST(Utf, Utf8ToUtf16LenientRules) {
    const struct {
        const char* name;
        std::string bytes;
        long length;  // -1: up to the NUL
        std::u16string units;
    } cases[] = {
        {"ascii", "abc", -1, u"abc"},
        {"two and three bytes", "\xC3\xA9\xE4\xB8\xAD", -1, u"\u00E9\u4E2D"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", -1, u"\U0001F600"},
        {"encoded surrogate gives nothing", "a\xED\xA0\x80z", -1, u"az"},
        {"above U+10FFFF dropped", "\xF4\x90\x80\x80x", -1, u"x"},
        {"five-byte lead decodes past U+10FFFF and is dropped", "\xF8\x88\x80\x80\x80x", -1, u"x"},
        {"six-byte lead of a small value is kept", "\xFC\x80\x80\x80\x81\x81y", -1, u"Ay"},
        {"stray continuation loses top bit", "a\x80\xBF", -1, std::u16string(u"a\0?", 3)},
        {"FE and FF lose top bit", "\xFE\xFF", -1, u"\x7E\x7F"},
        {"continuation bytes not validated", "\xC3\x29", -1, u"\u00E9"},
        {"overlong form accepted", "\xC1\x81", -1, u"A"},
        {"NUL ends input inside a sequence", std::string("a\xE4\xB8\0zz", 6), -1, u"a"},
        {"NUL is a character given a length", std::string("ab\0cd", 5), 5, std::u16string(u"ab\0cd", 5)},
        {"NUL inside a sequence given a length is its last byte", std::string("a\xE4\xB8\0zz", 6), 6,
         u"a\u4E00zz"},
        {"sequence cut by length dropped", "a\xE4\xB8\xAD", 3, u"a"},
        {"length shorter than text", "abcdef", 2, u"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string units = utf8ToUtf16(c.bytes.data(), c.length);
        EXPECT_EQ(units, c.units);
        EXPECT_EQ(units.c_str()[units.size()], u'\0');
    }
}

// A lone surrogate becomes U+FFFD, one for each unit, so text keeps its length in characters as a
// browser's encoder keeps it.
TEST(Utf, Utf16ToUtf8PairsSurrogatesAndReplacesLoneOnes) {
    const struct {
        const char* name;
        std::u16string units;
        long count;
        std::string bytes;
    } cases[] = {
        {"bmp", u"a\u00E9\u4E2D", -1, "a\xC3\xA9\xE4\xB8\xAD"},
        {"pair", u"\U0001F600", -1, "\xF0\x9F\x98\x80"},
        {"lone high then ascii", u"\xD83Dx", -1, "\xEF\xBF\xBDx"},
        {"lone high at end", u"x\xD83D", -1, "x\xEF\xBF\xBD"},
        {"high cut off by count", u"x\U0001F600", 2, "x\xEF\xBF\xBD"},
        {"two highs then low: one lone, one pair", u"\xD83D\xD83D\xDE00", -1, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"lone low", u"a\xDE00z", -1, "a\xEF\xBF\xBDz"},
        {"low before high stay two", u"\xDC00\xD800", -1, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"count stops early", u"abcd", 2, "ab"},
        {"count includes NUL units", std::u16string(u"a\0b", 3), 3, std::string("a\0b", 3)},
        {"NUL next to a lone surrogate", std::u16string(u"\xD800\0", 2), 2, std::string("\xEF\xBF\xBD\0", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToUtf8(c.units.c_str(), c.count), c.bytes);
    }
}

// Any 16-bit string goes to WTF-8 and back unchanged; strings without lone surrogates give their
// plain UTF-8, so what was stored as UTF-8 before reads the same.
TEST(Utf, Wtf8KeepsEveryUtf16StringExactly) {
    const struct {
        const char* name;
        std::u16string units;
        std::string bytes;
    } cases[] = {
        {"empty", u"", ""},
        {"bmp and a pair as in UTF-8", u"a\u00E9\u4E2D\U0001F600", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"lone high", u"a\xD800z", "a\xED\xA0\x80z"},
        {"lone low", u"\xDFFF", "\xED\xBF\xBF"},
        {"low before high stay two", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
        {"high at the end", u"x\xDBFF", "x\xED\xAF\xBF"},
        {"two highs then a low: one lone, one pair", u"\xD83D\xD83D\xDE00", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
        {"NULs", std::u16string(u"\0a\0\xD800", 4), std::string("\0a\0\xED\xA0\x80", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToWtf8(c.units), c.bytes);
        EXPECT_EQ(wtf8ToUtf16(c.bytes), c.units);
        EXPECT_EQ(isStrictUtf8(c.bytes),
                  utf16ToUtf8(c.units.data(), static_cast<long>(c.units.size())) == c.bytes);
    }
    // Every unit value, paired and unpaired, in one string.
    std::u16string all;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        all.push_back(static_cast<char16_t>(unit));
    }
    all += u"\xDBFF\xDFFF";
    EXPECT_EQ(wtf8ToUtf16(utf16ToWtf8(all)), all);
}

// Stored bytes may be damaged: each byte that starts no well-formed sequence reads as U+FFFD, and
// nothing is read past the end.
TEST(Utf, Wtf8DecoderReplacesIllFormedBytes) {
    const struct {
        const char* name;
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong", "\xC1\x81", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"cut by the end", "a\xE4\xB8", u"a\uFFFD\uFFFD"},
        {"bad continuation", "\xE4\x41\xAD", u"\uFFFDA\uFFFD"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"FE FF", "\xFE\xFF", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wtf8ToUtf16(c.bytes), c.units);
        EXPECT_EQ(isStrictUtf8(c.bytes), c.units == u"\U0010FFFF");
    }
}

TEST(Utf, EncodeUtf8LengthsAtEachBoundary) {
    const struct {
        uint32_t codePoint;
        int length;
        const char* bytes;
    } cases[] = {
        {0x7F, 1, "\x7F"},
        {0x80, 2, "\xC2\x80"},
        {0x7FF, 2, "\xDF\xBF"},
        {0x800, 3, "\xE0\xA0\x80"},
        {0xFFFF, 3, "\xEF\xBF\xBF"},
        {0x10000, 4, "\xF0\x90\x80\x80"},
        {0x1FFFFF, 4, "\xF7\xBF\xBF\xBF"},
        {0x200000, 5, "\xF8\x88\x80\x80\x80"},
        {0x4000000, 6, "\xFC\x84\x80\x80\x80\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoint);
        char out[6];
        EXPECT_EQ(encodeUtf8(c.codePoint, nullptr), c.length);
        ASSERT_EQ(encodeUtf8(c.codePoint, out), c.length);
        EXPECT_EQ(std::string(out, c.length), c.bytes);
        // The decoder reads back what the encoder wrote, five- and six-byte forms included.
        std::string text(out, c.length);
        EXPECT_EQ(utf8DecodeChar(text.c_str()), c.codePoint);
    }
}

TEST(Utf, CharCountFollowsLeadBytesAndNeverPassesTheEnd) {
    const struct {
        const char* name;
        std::string bytes;
        long length;
        size_t count;
    } cases[] = {
        {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", -1, 4},
        {"stray continuations count singly", "\x80\x80", -1, 2},
        {"cut at NUL counts the started char", std::string("a\xF0\0\xAA\xAA\xAA", 6), -1, 2},
        {"cut at length counts the started char", "a\xE4\xB8\xAD", 3, 2},
        {"empty", "", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8CharCount(c.bytes.data(), c.length), c.count);
    }
    EXPECT_EQ(utf8DecodeChar("\xE4\xB8\xAD!"), 0x4E2Du);
    EXPECT_EQ(utf8DecodeChar("\xE4"), 0u);
}

}  // namespace
}  // namespace tavix
