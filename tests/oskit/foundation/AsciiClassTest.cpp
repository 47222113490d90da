#include "oskit/foundation/AsciiClass.h"

#include <gtest/gtest.h>

#include <string_view>

namespace oskit {
namespace {

// Every byte, those above 0x7F (negative as a plain char) included, against the exact set each
// class accepts: a locale-following or sign-extending version fails on the bytes around the edges.
TEST(AsciiClass, AcceptsExactlyItsAsciiBytes) {
    struct Case {
        const char* name;
        bool (*test)(char);
        std::string_view accepted;
    };
    const Case cases[] = {
        {"digit", asciiIsDigit, "0123456789"},
        {"alpha", asciiIsAlpha, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {"alnum", asciiIsAlnum, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {"hex digit", asciiIsHexDigit, "0123456789ABCDEFabcdef"},
        {"space", asciiIsSpace, " \t\n\v\f\r"},
    };
    for (const Case& c : cases) {
        for (int byte = 0; byte < 256; ++byte) {
            const char ch = static_cast<char>(byte);
            EXPECT_EQ(c.test(ch), c.accepted.find(ch) != std::string_view::npos)
                << c.name << " byte 0x" << std::hex << byte;
        }
    }
    static_assert(asciiIsHexDigit('f') && !asciiIsHexDigit('g') && !asciiIsSpace('\x85'));
}

}  // namespace
}  // namespace oskit
