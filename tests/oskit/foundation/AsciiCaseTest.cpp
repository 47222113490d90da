/*
 * Checks the ASCII-only case helpers against tables of texts with their expected lowered and
 * uppered forms. Only A-Z and a-z change; every other byte passes through unchanged, NUL and bytes
 * above 0x7F included. The equality and prefix comparisons must fold case the same way, and text
 * that differs in any other byte must stay unequal.
 */
#include "oskit/foundation/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace oskit {
namespace {

TEST(AsciiCase, ChangesOnlyAsciiLettersAndComparesTheSameWay) {
    using namespace std::string_literals;
    // std::string fields with s-literals keep the embedded NUL case whole, where a plain C string
    // would end at the NUL.
    struct Case {
        const char* name;
        std::string text;
        std::string lower;
        std::string upper;
    };
    const Case cases[] = {
        {"empty", "", "", ""},
        {"letters", "Content-TYPE", "content-type", "CONTENT-TYPE"},
        // The bytes either side of each letter range: @ [ ` {
        {"range edges", "@AZ[`az{", "@az[`az{", "@AZ[`AZ{"},
        {"digits and punctuation", "0-9_+./ \t", "0-9_+./ \t", "0-9_+./ \t"},
        // Latin-1 and UTF-8 bytes stay as they are: a byte-wise locale would turn \xC4 into \xE4.
        {"non-ASCII", "\xC4\xD6 \xC3\x84rger \xE4", "\xC4\xD6 \xC3\x84rger \xE4",
         "\xC4\xD6 \xC3\x84RGER \xE4"},
        {"embedded NUL", "A\0B"s, "a\0b"s, "A\0B"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asciiLowered(c.text), c.lower) << c.name;
        EXPECT_EQ(asciiUppered(c.text), c.upper) << c.name;
        // The in-place form must give the same result as the copying one.
        std::string inPlace = c.text;
        lowerAscii(inPlace);
        EXPECT_EQ(inPlace, c.lower) << c.name;
        // The upper and lower forms of one text must compare equal, the empty text included.
        EXPECT_TRUE(equalsIgnoringAsciiCase(c.upper, c.lower)) << c.name;
        // Extra text after the prefix does not matter: the lowered text plus a tail must start
        // with the uppered text.
        EXPECT_TRUE(startsWithIgnoringAsciiCase(c.lower + "tail", c.upper)) << c.name;
    }
}

TEST(AsciiCase, UnequalTextStaysUnequal) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string a;
        std::string b;
    };
    // Each pair differs in length, after a NUL, or in a byte that a folding which is not
    // ASCII-only, or which just flips bit 0x20, would merge.
    const Case cases[] = {
        {"longer", "utf-8", "utf-8 "},
        {"differs after a NUL", "utf-8\0x"s, "utf-8\0y"s},
        // Letters and the bytes 0x20 apart from them that are no letters.
        {"@ is no `", "@", "`"},
        {"[ is no {", "[", "{"},
        {"non-ASCII letters keep their case", "\xC4", "\xE4"},
        {"UTF-8 letters keep their case", "\xC3\x84", "\xC3\xA4"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(equalsIgnoringAsciiCase(c.a, c.b)) << c.name;
        // Here a is never longer than b, or it differs within b's length, so the prefix test must
        // fail as well.
        EXPECT_FALSE(startsWithIgnoringAsciiCase(c.a, c.b)) << c.name;
    }
    // A prefix longer than the text never matches, even when the text matches its start.
    EXPECT_FALSE(startsWithIgnoringAsciiCase("http", "HTTP://"));
    // Also usable at compile time.
    static_assert(equalsIgnoringAsciiCase("Upgrade", "uPGRADE"));
}

}  // namespace
}  // namespace oskit
