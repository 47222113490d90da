/*
 * Tests the byte-encoding helpers against known outputs and round trips. It covers Base64 in one
 * line or in 64-character CRLF lines with three decoding modes, MD5 hex digests, DES in ECB mode
 * with PKCS#7 padding, gzip compression with an inflater capped in size, and percent escaping.
 * Failures come back as empty optional-like results; DES and gzip can also fill an out parameter.
 */
#include "oskit/foundation/Base64.h"
#include "oskit/foundation/DesCipher.h"
#include "oskit/foundation/Gzip.h"
#include "oskit/foundation/Md5.h"
#include "oskit/foundation/PercentEscape.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace oskit {
namespace {

TEST(Base64, EncodesInOneLineOrInCrLfLinesOf64) {
    EXPECT_EQ(base64Encode(""), "");
    // Padding follows the input length mod 3: one byte gives two '=' and two bytes give one.
    EXPECT_EQ(base64Encode("f"), "Zg==");
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    EXPECT_EQ(base64Encode("foo"), "Zm9v");
    // These bytes reach the last two alphabet characters, + and /.
    EXPECT_EQ(base64Encode(std::string("\xFB\xFF", 2)), "+/8=");

    const std::string bytes(48, 'a');  // exactly one line of 64 characters: no line end
    EXPECT_EQ(base64Encode(bytes, Base64Lines::Length64CrLf).size(), 64u);
    const std::string longer(100, 'a');
    // 100 bytes make 34 groups, which is 136 characters in lines of 64, 64 and 8. Two CRLFs join
    // them, with none at the end, for 140 in all; the second CRLF starts at 64 + 2 + 64 = 130.
    const std::string lines = base64Encode(longer, Base64Lines::Length64CrLf);
    EXPECT_EQ(lines.find("\r\n"), 64u);
    EXPECT_EQ(lines.find("\r\n", 66), 130u);
    EXPECT_EQ(lines.size(), 136u + 4);
    // Removing the CRLFs leaves exactly the one-line encoding.
    EXPECT_EQ(lines.substr(0, 64) + lines.substr(66, 64) + lines.substr(132), base64Encode(longer));
}

TEST(Base64, DecodingFormsDifferInWhatTheySkip) {
    const std::string lines = base64Encode(std::string(100, 'x'), Base64Lines::Length64CrLf);
    // Strict mode refuses the CRLFs that SkipLineEnds passes over.
    EXPECT_FALSE(base64Decode(lines, Base64Decoding::Strict));
    EXPECT_EQ(base64Decode(lines, Base64Decoding::SkipLineEnds), std::string(100, 'x'));
    EXPECT_EQ(base64Decode("Zm9v\n", Base64Decoding::SkipLineEnds), "foo");

    // Strict mode wants padded groups of four drawn only from the alphabet. Missing or extra
    // padding, padding in mid-text, a space, a stray symbol and a lone character are all refused.
    const struct {
        const char* text;
        bool strictOk;
        const char* bytes;
    } cases[] = {
        {"Zm9v", true, "foo"}, {"Zg==", true, "f"},    {"Zm8=", true, "fo"},  {"", true, ""},
        {"Zg", false, ""},     {"Zg=", false, ""},     {"Z===", false, ""},   {"Zg==Zg==", false, ""},
        {"Zm9v=", false, ""},  {"Zm 9v", false, ""},   {"Zm9*", false, ""},   {"Z", false, ""},
    };
    for (const auto& row : cases) {
        auto decoded = base64Decode(row.text, Base64Decoding::Strict);
        EXPECT_EQ(decoded.has_value(), row.strictOk) << row.text;
        // Bytes are compared only for rows that should decode.
        if (decoded && row.strictOk) {
            EXPECT_EQ(*decoded, row.bytes) << row.text;
        }
    }
    // IgnoreUnknown drops the space, the '*' and the tab, and, as "Zg" shows, it also accepts a
    // group without its padding.
    EXPECT_EQ(base64Decode("Zm 9v*\t", Base64Decoding::IgnoreUnknown), "foo");
    EXPECT_EQ(base64Decode("Zg", Base64Decoding::IgnoreUnknown), "f");
}

TEST(Md5, KnownDigests) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // A multi-byte input is hashed byte by byte.
    EXPECT_EQ(md5Hex("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(DesCipher, EcbWithPkcs7MatchesAKnownVectorAndRoundTrips) {
    // FIPS 81 example: key 0123456789ABCDEF, "Now is t" -> 3FA40E8A984D4815 (one block; PKCS#7 adds one more).
    const DesKey key{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // One 8-byte block of input gives 16 bytes, because PKCS#7 always pads, here with a whole
    // block.
    auto enciphered = desEcbEncrypt(key, "Now is t");
    ASSERT_TRUE(enciphered);
    ASSERT_EQ(enciphered->size(), 16u);
    // Only the first block is compared with the known vector; the second one is padding.
    EXPECT_EQ(lowerHex(reinterpret_cast<const std::uint8_t*>(enciphered->data()), 8), "3fa40e8a984d4815");
    EXPECT_EQ(desEcbDecrypt(key, *enciphered), "Now is t");

    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 1000u}) {
        const std::string plain(length, 'p');
        auto cipher = desEcbEncrypt(key, plain);
        ASSERT_TRUE(cipher);
        // The output rounds the length down to a whole block and adds one block: 0 and 7 give 8, 8
        // and 9 give 16, and 1000 gives 1008.
        EXPECT_EQ(cipher->size(), length / 8 * 8 + 8);
        EXPECT_EQ(desEcbDecrypt(key, *cipher), plain);
    }
}

TEST(DesCipher, WrongKeyTruncationAndPartialBlocksFail) {
    const DesKey key{'t', 'e', 'b', 'q', 'o', 'r', 'v', 'i'};
    const DesKey other{'t', 'e', 'b', 'q', 'o', 'r', 'v', 'x'};
    auto cipher = desEcbEncrypt(key, std::string(40, 'z'));
    ASSERT_TRUE(cipher);
    std::string error;
    // A wrong key gives padding that is almost never valid; the vector here is checked to be one of those.
    EXPECT_FALSE(desEcbDecrypt(other, *cipher, &error));
    // A failure fills the error text when one is asked for.
    EXPECT_FALSE(error.empty());
    // 40 bytes encipher to 48, so cutting to 45 leaves a partial block, which is refused just like
    // the empty input below.
    EXPECT_FALSE(desEcbDecrypt(key, cipher->substr(0, 45)));
    EXPECT_FALSE(desEcbDecrypt(key, ""));
}

TEST(Gzip, CompressesToAGzipStreamThatInflatesBack) {
    const std::string text = "x" + std::string(5000, '7') + "_123_y";
    auto compressed = gzipCompress(text);
    ASSERT_TRUE(compressed);
    // The first two bytes are the gzip magic number.
    EXPECT_EQ(static_cast<unsigned char>((*compressed)[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>((*compressed)[1]), 0x8B);
    // The long run of '7' must shrink to under 500 of its 5007 bytes.
    EXPECT_LT(compressed->size(), text.size() / 10);
    EXPECT_EQ(inflateZlibOrGzip(*compressed, 1 << 20), text);

    // Incompressible input still fits the output buffer.
    std::string noise;
    // A fixed seed makes the same noise on every run; bits 16 to 23 of each state become one byte.
    std::uint32_t state = 1;
    for (int i = 0; i < 70000; ++i) {
        state = state * 1103515245 + 12345;
        noise += static_cast<char>(state >> 16);
    }
    auto packed = gzipCompress(noise);
    ASSERT_TRUE(packed);
    EXPECT_EQ(inflateZlibOrGzip(*packed, 1 << 20), noise);

    ZlibFailure failure;
    // Empty input gives no result.
    EXPECT_FALSE(gzipCompress("", &failure));
}

TEST(Gzip, InflateReadsZlibStreamsAndRefusesDamageAndBombs) {
    const std::string text(100000, 'a');
    // compressBound gives the most that compress can need; the string is cut to the real size
    // afterwards.
    uLongf size = compressBound(text.size());
    std::string zlib(size, '\0');
    // compress writes the zlib format, not gzip, so this checks the inflater's second header form.
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zlib.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                       text.size()),
              Z_OK);
    zlib.resize(size);
    EXPECT_EQ(inflateZlibOrGzip(zlib, 1 << 20), text);
    // Past the limit: refused rather than grown.
    EXPECT_FALSE(inflateZlibOrGzip(zlib, 50000));
    // Losing the last five bytes leaves a stream that never ends properly, which is refused.
    EXPECT_FALSE(inflateZlibOrGzip(zlib.substr(0, zlib.size() - 5), 1 << 20));
    EXPECT_FALSE(inflateZlibOrGzip("plain text, no stream", 1 << 20));
    EXPECT_FALSE(inflateZlibOrGzip("", 1 << 20));
}

TEST(PercentEscape, DecodingUndoesEscapingAndRefusesBrokenEscapes) {
    const std::string text = "memo=支付 成功&x=1+2";
    // The second argument lists characters kept as they are; space, &, = and + must all come out
    // escaped.
    const std::string escaped = percentEscaped(text, "-._");
    EXPECT_EQ(escaped.find_first_of(" &=+"), std::string::npos);
    EXPECT_EQ(percentDecoded(escaped), text);
    // Decoding accepts lowercase hex and leaves '+' as '+' rather than turning it into a space.
    EXPECT_EQ(percentDecoded("a%2fb+c"), "a/b+c");
    // A lone %, a single hex digit, a non-hex digit, or a bad escape after plain text each make
    // decoding fail.
    for (const char* broken : {"%", "%4", "%G1", "ab%z"}) {
        EXPECT_FALSE(percentDecoded(broken).has_value()) << broken;
    }
}

}  // namespace
}  // namespace oskit
