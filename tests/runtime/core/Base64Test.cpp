/*
 * Checks the Base64 encoder and decoder in both their string-returning and buffer-filling forms.
 * It covers exact output and padding for each input length remainder, the -1 result when there is
 * no room for the terminator, and skipping of characters outside the alphabet. It also checks that
 * decoding stops at the output size and that all 256 byte values round-trip.
 */
#include "runtime/core/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

TEST(Base64, EncodesWithPaddingForShortLastGroup) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string bytes = c.bytes;
        std::string text = base64Encode(bytes.data(), bytes.size());
        EXPECT_EQ(text, c.text);
        // Encoded length is four characters per started group of three bytes, e.g. 4 bytes give (4
        // + 2) / 3 * 4 = 8.
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    }
    // The bits split as 111110 111111 111110 111111, indices 62 and 63, the last two alphabet
    // characters.
    const uint8_t high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(base64Encode(high, 3), "+/+/");
}

TEST(Base64, EncodeReportsTooSmallBufferWithMinusOne) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    char out[16];
    // Two groups need 8 characters and a NUL.
    EXPECT_EQ(encodeBase64(bytes, 4, out, 8), -1);
    EXPECT_EQ(encodeBase64(bytes, 4, out, 4), -1);
    EXPECT_EQ(encodeBase64(bytes, 4, out, 9), 8);
    EXPECT_STREQ(out, "AQIDBA==");
    // With no input only the NUL is needed, so a capacity of 1 succeeds with length 0.
    EXPECT_EQ(encodeBase64(bytes, 0, out, 1), 0);
    EXPECT_STREQ(out, "");
}

TEST(Base64, DecodeSkipsCharactersOutsideTheAlphabet) {
    const struct {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"plain", "Zm9vYmFy", "foobar"},
        {"one pad", "Zm9vYmE=", "fooba"},
        {"two pads", "Zm9vYg==", "foob"},
        {"no padding", "Zm9vYg", "foob"},
        {"white space and line breaks", " Zm9v\r\nYm\tFy \n", "foobar"},
        {"junk between", "Zm*9v!Y-m_Fy", "foobar"},
        {"embedded NUL skipped", std::string("Zm9v\0YmFy", 9), "foobar"},
        {"single leftover gives nothing", "Zm9vY", "foo"},
        {"only padding", "====", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64Decode(c.text.data(), c.text.size()), c.bytes);
    }
}

TEST(Base64, DecodeStopsAtTheOutputSize) {
    uint8_t out[4] = {0, 0, 0, 0xEE};
    // Six bytes are available but only three are written; the sentinel at index 3 shows nothing
    // past the limit is touched.
    EXPECT_EQ(decodeBase64("Zm9vYmFy", 8, out, 3), 3u);
    EXPECT_EQ(out[3], 0xEE);
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    // Lengths 254, 255 and 256 leave remainders 2, 0 and 1 modulo 3, covering each padding case.
    for (size_t n : {254u, 255u, 256u}) {
        std::string text = base64Encode(bytes.data(), n);
        EXPECT_EQ(base64Decode(text.data(), text.size()), bytes.substr(0, n));
    }
}

}  // namespace
}  // namespace tavix
