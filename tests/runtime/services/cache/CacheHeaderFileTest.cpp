#include "runtime/services/cache/CacheHeaderFile.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(CacheHeaderFileTest, ParsesMergesAndWritesSideFileText) {
    // The input has padded names and values, a line with no colon and a last line with no CRLF, so
    // only the two well-formed fields survive, trimmed.
    CacheHeaderFile file = CacheHeaderFile::parse(
        "  ETag :  \"v1\"  \r\nno colon line\r\nContent-Type: text/html; Charset= \"gbk\" \r\nlost: tail");
    ASSERT_EQ(file.fields().size(), 2u);
    EXPECT_EQ(file.get("etag"), "\"v1\"");
    EXPECT_EQ(file.charset(), "\"gbk\"");
    EXPECT_FALSE(file.has("lost"));

    // ETAG matches the stored ETag in place, which keeps the stored spelling and position, while
    // X-New goes to the end.
    file.merge({{"ETAG", "\"v2\""}, {"X-New", "1"}});
    EXPECT_EQ(file.toText(), "ETag: \"v2\"\r\nContent-Type: text/html; Charset= \"gbk\"\r\nX-New: 1\r\n");
    EXPECT_EQ(file.toJson(),
              "{\"ETag\":\"\\\"v2\\\"\",\"Content-Type\":\"text/html; Charset= \\\"gbk\\\"\","
              "\"X-New\":\"1\"}");
    EXPECT_EQ(CacheHeaderFile::parse("Content-Type: text/html\r\n").charset(), "");
}

TEST(CacheHeaderFileTest, CacheControlDirectives) {
    struct Case {
        const char* text;
        int32_t flags;
        uint32_t maxAge;
        bool present;
    } cases[] = {
        {"Cache-Control: public, max-age=-5, no-cache\r\n", 0x11, 0, true},
        {"Cache-Control: max-age=99999999999\r\n", 0x10, 2147483647u, true},
        {"Cache-Control: max-age\r\n", 0, 0, true},
        {"Cache-Control: NO-STORE, Must-Revalidate\r\n", 0x22, 0, true},
        {"Pragma: No-Cache\r\n", 0x40, 0, true},
        {"Cache-Control: max-age=5\r\nPragma: no-cache\r\n", 0x10, 5, true},
        {"Pragma: other\r\n", 0, 0, true},
        {"Date: x\r\n", 0, 0, false},
    };
    for (const Case& c : cases) {
        CacheHeaderFile::CacheControl control = CacheHeaderFile::parse(c.text).cacheControl();
        EXPECT_EQ(control.flags, c.flags) << c.text;
        EXPECT_EQ(control.maxAge, c.maxAge) << c.text;
        EXPECT_EQ(control.present, c.present) << c.text;
    }
}

TEST(CacheHeaderFileTest, DatesParseAsSecondsSince1970) {
    EXPECT_EQ(CacheHeaderFile::parseDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_FALSE(CacheHeaderFile::parseDate("not a date"));
    EXPECT_FALSE(CacheHeaderFile::parse("Date: \r\n").dateField("Date"));
}

}  // namespace
}  // namespace tavix
