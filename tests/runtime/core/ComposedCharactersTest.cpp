/*
 * Checks that truncating text to a limit counted in UTF-16 units, in both the UTF-16 and UTF-8
 * forms, never cuts through a surrogate pair, a modifier sequence, a zero-width-joiner sequence or
 * a letter with its combining mark.
 */
#include "runtime/core/ComposedCharacters.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

// When the limit falls inside such a sequence the whole sequence is dropped, e.g. the 8-unit
// family after "x" with limit 6 leaves only "x".
TEST(ComposedCharacters, CutsBeforeASequenceThatWouldBeSplit) {
    const std::u16string thumbsUpDark = u"\U0001F44D\U0001F3FF";                  // 4 units
    const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 8 units
    const std::u16string eAcute = u"e\u0301";                                     // 2 units
    const struct {
        const char* name;
        std::u16string text;
        size_t maxLength;
        std::u16string expected;
    } cases[] = {
        {"short text kept", u"abc", 3, u"abc"},
        {"plain cut", u"abcdef", 4, u"abcd"},
        {"zero", u"abc", 0, u""},
        {"inside a surrogate pair", u"a\U0001F600", 2, u"a"},
        {"inside skin-tone modifier", u"ab" + thumbsUpDark + u"c", 4, u"ab"},
        {"after skin-tone sequence", u"ab" + thumbsUpDark + u"c", 6, u"ab" + thumbsUpDark},
        {"inside ZWJ family", u"x" + family, 6, u"x"},
        {"combining accent not split", u"caf" + eAcute + u"s", 4, u"caf"},
        {"after combining accent", u"caf" + eAcute + u"s", 5, u"caf" + eAcute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truncateToComposedCharacters(std::u16string_view(c.text), c.maxLength), c.expected);
    }
}

TEST(ComposedCharacters, Utf8FormCountsUtf16Units) {
    // "é" as e + combining acute is 3 UTF-8 bytes but 2 UTF-16 units.
    EXPECT_EQ(truncateToComposedCharacters(std::string_view("cafe\xCC\x81s"), 5), "cafe\xCC\x81");
    // Limit 4 would separate e from its accent, so both go.
    EXPECT_EQ(truncateToComposedCharacters(std::string_view("cafe\xCC\x81s"), 4), "caf");
    EXPECT_EQ(truncateToComposedCharacters(std::string_view("ab"), 5), "ab");
}

}  // namespace
}  // namespace tavix
