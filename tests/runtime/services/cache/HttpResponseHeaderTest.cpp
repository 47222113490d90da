/*
 * Checks the header list kept beside each cached download. It covers line parsing with trimming,
 * case-insensitive lookup, and set and merge that keep the stored spelling. It also covers CRLF
 * text and JSON output and the values the cache derives: Cache-Control flags and max-age, charset,
 * dates as seconds since 1970, response code and location. Fields come either from parsed text or
 * from headerOf, which calls set once per pair.
 */
#include "runtime/services/cache/HttpResponseHeader.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

// set replaces a field of the same name in any case, so a name repeated here keeps only its last
// value under its first spelling.
HttpResponseHeader headerOf(std::initializer_list<std::pair<const char*, const char*>> fields) {
    HttpResponseHeader header;
    for (auto [name, value] : fields) {
        header.set(name, std::string_view(value));
    }
    return header;
}

TEST(HttpResponseHeader, ParsesTrimmedLinesAndKeepsDuplicates) {
    HttpResponseHeader header;
    // The colonless line is dropped and both duplicates are kept, so six lines give five fields;
    // non-ASCII bytes pass through unchanged.
    std::string lines[] = {"  Content-Type :  text/html  ", "no colon here", "X-Dup: 1", "x-dup: 2",
                           "X-Text: caf\xC3\xA9 \xE4\xB8\xAD", "X-Quote: a\"b\\c"};
    for (const std::string& line : lines) {
        header.parseLine(line.data(), line.size());
    }
    ASSERT_EQ(header.fields().size(), 5u);
    EXPECT_EQ(header.get("content-type"), "text/html");
    // get returns the first field that matches the name in any case, here the one holding 1.
    EXPECT_EQ(header.get("X-DUP"), "1");
    EXPECT_EQ(header.get("x-text"), "caf\xC3\xA9 \xE4\xB8\xAD");
    // JSON escapes the quote and backslash but leaves the UTF-8 bytes raw.
    EXPECT_EQ(header.toJson(),
              "{\"Content-Type\":\"text/html\",\"X-Dup\":\"1\",\"x-dup\":\"2\",\"X-Text\":\"caf\xC3\xA9 "
              "\xE4\xB8\xAD\",\"X-Quote\":\"a\\\"b\\\\c\"}");
}

TEST(HttpResponseHeader, ParseTextDropsTheUnterminatedLastLine) {
    HttpResponseHeader header;
    // The blank line is skipped rather than ending the header, so B is still read, while C,
    // lacking a CRLF, is lost.
    header.parseText("A: 1\r\n\r\nB: 2\r\nC: 3");
    ASSERT_EQ(header.fields().size(), 2u);
    EXPECT_EQ(header.toText(), "A: 1\r\nB: 2\r\n");
}

TEST(HttpResponseHeader, SetReplacesAnyCaseKeepsTheStoredNameAndNullErases) {
    HttpResponseHeader header = headerOf({{"ETag", "a"}, {"Date", "d"}});
    header.set("etag", std::string_view("b"));
    // A null value removes the field, and removing an absent name changes nothing.
    header.set("Date", std::nullopt);
    header.set("Missing", std::nullopt);
    EXPECT_EQ(header.toText(), "ETag: b\r\n");
    HttpResponseHeader other = headerOf({{"ETAG", "c"}, {"New", "n"}});
    header.merge(other);
    EXPECT_EQ(header.toText(), "ETag: c\r\nNew: n\r\n");
}

TEST(HttpResponseHeader, MergeReplacesFirstOfANameAnyCaseAndAppendsNewNamesInOrder) {
    HttpResponseHeader header = HttpResponseHeader::fromText("X-Dup: a\r\nx-dup: b\r\nDate: d\r\n");
    header.merge(HttpResponseHeader{{"X-DUP", "c"}, {"New", "1"}, {"Other", "o"}, {"NEW", "2"}, {"date", "e"}});
    // Only the first stored field of a name changes; a name repeated in the merged list keeps
    // its last value under the name it was first added with.
    EXPECT_EQ(header.toText(), "X-Dup: c\r\nx-dup: b\r\nDate: e\r\nNew: 2\r\nOther: o\r\n");
    EXPECT_EQ(header.get("new"), "2");

    // A side file of many fields merged with a response holding each name again in other case.
    HttpResponseHeader stored;
    HttpResponseHeader response;
    std::string expected;
    // Every incoming name matches a stored one only case-insensitively (F0 against f0), so the
    // stored lower-case spellings stay and only Tail is appended, giving 33001 fields.
    constexpr int kFields = 33000;
    for (int i = 0; i < kFields; ++i) {
        std::string name = "f" + std::to_string(i);
        stored.add(name, "old");
        std::string upper = "F" + std::to_string(i);
        // Odd i give new and even i give newer, so f0 becomes newer and f1 becomes new.
        response.add(upper, i % 2 ? "new" : "newer");
        expected += name + (i % 2 ? ": new\r\n" : ": newer\r\n");
    }
    response.add("Tail", "t");
    stored.merge(response);
    ASSERT_EQ(stored.fields().size(), kFields + 1u);
    EXPECT_EQ(stored.toText(), expected + "Tail: t\r\n");
}

TEST(HttpResponseHeader, ParsesMergesAndWritesSideFileText) {
    HttpResponseHeader file = HttpResponseHeader::fromText(
        "  ETag :  \"v1\"  \r\nno colon line\r\nContent-Type: text/html; Charset= \"gbk\" \r\nlost: tail");
    ASSERT_EQ(file.fields().size(), 2u);
    EXPECT_EQ(file.get("etag"), "\"v1\"");
    EXPECT_EQ(file.charset(), "\"gbk\"");
    EXPECT_FALSE(file.has("lost"));

    file.merge(headerOf({{"ETAG", "\"v2\""}, {"X-New", "1"}}));
    EXPECT_EQ(file.toText(), "ETag: \"v2\"\r\nContent-Type: text/html; Charset= \"gbk\"\r\nX-New: 1\r\n");
    EXPECT_EQ(file.toJson(),
              "{\"ETag\":\"\\\"v2\\\"\",\"Content-Type\":\"text/html; Charset= \\\"gbk\\\"\","
              "\"X-New\":\"1\"}");
    // A Content-Type with no charset parameter gives an empty string.
    EXPECT_EQ(HttpResponseHeader::fromText("Content-Type: text/html\r\n").charset(), "");
}

TEST(HttpResponseHeader, CacheControlFlagsAndMaxAge) {
    struct Case {
        const char* name;
        const char* text;
        bool found;
        std::int32_t flags;
        std::uint32_t maxAge;
    };
    const Case cases[] = {
        {"negative max-age clamps to 0", "Cache-Control: public, max-age=-5, no-cache\r\n", true, 0x11, 0},
        {"huge max-age clamps", "Cache-Control: max-age=99999999999\r\n", true, 0x10, 2147483647},
        {"max-age without value is ignored", "Cache-Control: max-age\r\n", true, 0, 0},
        {"case and blanks", "Cache-Control:  No-Store , MUST-REVALIDATE , max-age = 60\r\n", true, 0x32, 60},
        {"upper-case directives", "Cache-Control: NO-STORE, Must-Revalidate\r\n", true, 0x22, 0},
        {"pragma alone", "Pragma: No-Cache\r\n", true, 0x40, 0},
        {"pragma ignored beside cache-control", "Cache-Control: max-age=5\r\nPragma: no-cache\r\n", true,
         0x10, 5},
        {"other pragma", "Pragma: x\r\n", true, 0, 0},
        {"nothing", "Date: x\r\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheControl control;
        EXPECT_EQ(HttpResponseHeader::fromText(c.text).cacheControl(control), c.found);
        EXPECT_EQ(control.flags, c.flags);
        EXPECT_EQ(control.maxAge, c.maxAge);
    }
}

TEST(HttpResponseHeader, CharsetOfContentType) {
    struct Case {
        const char* contentType;
        const char* charset;
    };
    const Case cases[] = {
        {"text/html; charset=UTF-8", "UTF-8"},
        {"text/html;CHARSET = \"gbk\" ", "\"gbk\""},
        {"text/html; format=flowed; charset=iso-8859-1", "iso-8859-1"},
        {"text/html", ""},
        {"text/html; charsets=x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(headerOf({{"Content-Type", c.contentType}}).charset(), c.charset);
    }
}

TEST(HttpResponseHeader, DatesAndTimeStamps) {
    HttpResponseHeader header = headerOf({{"Date", "Wed, 21 Oct 2015 07:28:00 GMT"},
                                          {"Expires", "Wed, 21 Oct 2015 08:28:00 +0000"},
                                          {"Last-Modified", "not a date"},
                                          {"Tavix-Save-Time", "1445412480"},
                                          {"Tavix-Response-Code", "301"},
                                          {"Location", "http://h/x"}});
    EXPECT_EQ(header.date(), 1445412480);
    EXPECT_EQ(header.expires(), 1445416080);
    // An unparsable date gives nullopt, as does an absent time stamp such as responseTime.
    EXPECT_EQ(header.lastModified(), std::nullopt);
    EXPECT_EQ(header.saveTime(), 1445412480);
    EXPECT_EQ(header.responseTime(), std::nullopt);
    EXPECT_EQ(header.responseCode(), 301);
    EXPECT_EQ(header.location(), "http://h/x");
    // With no Tavix-Response-Code field the code defaults to 200.
    EXPECT_EQ(HttpResponseHeader().responseCode(), 200);
}

TEST(HttpResponseHeader, DatesParseAsSecondsSince1970) {
    EXPECT_EQ(HttpResponseHeader::parseDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_FALSE(HttpResponseHeader::parseDate("not a date"));
    EXPECT_FALSE(HttpResponseHeader::fromText("Date: \r\n").date());
}

}  // namespace
}  // namespace tavix
