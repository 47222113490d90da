/*
 * Checks how the response-head store parses, edits and reports its fields, along with two helpers
 * tested beside it: the request-URL encoder and the download-result JSON builder. Each test fills
 * a header either by parsing raw lines or through set, then reads it back through typed getters,
 * toText or toJson. Name lookups ignore case, while output keeps each name as stored and in the
 * order it was stored.
 */
#include "runtime/services/network/HttpResponseHeader.h"

#include <gtest/gtest.h>

#include "runtime/services/network/DownloadResultJson.h"
#include "runtime/services/network/RequestUrl.h"

namespace tavix {
namespace {

// Calls set once per pair in the order given, so the fixtures' field order is the order toText and
// toJson later show.
HttpResponseHeader headerOf(std::initializer_list<std::pair<const char*, const char*>> fields) {
    HttpResponseHeader header;
    for (auto [name, value] : fields) {
        header.set(name, std::string_view(value));
    }
    return header;
}

TEST(HttpResponseHeader, ParsesTrimmedLinesAndKeepsDuplicates) {
    HttpResponseHeader header;
    // Five lines go in and four fields are expected: the line without a colon is dropped. The two
    // X-Dup lines differ only in case and both are kept.
    std::string lines[] = {"  Content-Type :  text/html  ", "no colon here", "X-Dup: 1", "x-dup: 2",
                           "X-Text: caf\xC3\xA9 \xE4\xB8\xAD"};
    for (const std::string& line : lines) {
        header.parseLine(line.data(), line.size());
    }
    ASSERT_EQ(header.fields().size(), 4u);
    EXPECT_EQ(header.get("content-type"), "text/html");
    // With two fields of one name, get returns the value of the first one stored.
    EXPECT_EQ(header.get("X-DUP"), "1");
    EXPECT_EQ(header.get("x-text"), "caf\xC3\xA9 \xE4\xB8\xAD");
    // toJson keeps every field, duplicates included, in parse order with names as written, and
    // passes the non-ASCII bytes through unescaped.
    EXPECT_EQ(header.toJson(),
              "{\"Content-Type\":\"text/html\",\"X-Dup\":\"1\",\"x-dup\":\"2\",\"X-Text\":\"caf\xC3\xA9 "
              "\xE4\xB8\xAD\"}");
}

TEST(HttpResponseHeader, ParseTextDropsTheUnterminatedLastLine) {
    HttpResponseHeader header;
    // The blank line adds no field, and the last line has no CRLF after it, so only A and B
    // survive; toText ends each of them with CRLF.
    header.parseText("A: 1\r\n\r\nB: 2\r\nC: 3");
    ASSERT_EQ(header.fields().size(), 2u);
    EXPECT_EQ(header.toText(), "A: 1\r\nB: 2\r\n");
}

TEST(HttpResponseHeader, SetReplacesAnyCaseKeepsTheStoredNameAndNullErases) {
    HttpResponseHeader header = headerOf({{"ETag", "a"}, {"Date", "d"}});
    // A name matching in another case replaces the value but leaves the stored spelling "ETag" in
    // place.
    header.set("etag", std::string_view("b"));
    header.set("Date", std::nullopt);
    // Erasing a name that is not there changes nothing.
    header.set("Missing", std::nullopt);
    EXPECT_EQ(header.toText(), "ETag: b\r\n");
    HttpResponseHeader other = headerOf({{"ETAG", "c"}, {"New", "n"}});
    // merge overwrites the matching field in place, keeping its stored name, and appends fields
    // that are new after it.
    header.merge(other);
    EXPECT_EQ(header.toText(), "ETag: c\r\nNew: n\r\n");
}

TEST(HttpResponseHeader, CacheControlFlagsAndMaxAge) {
    struct Case {
        const char* name;
        const char* cacheControl;
        const char* pragma;
        bool found;
        std::int32_t flags;
        std::uint32_t maxAge;
    };
    const Case cases[] = {
        {"negative max-age clamps to 0", "public, max-age=-5, no-cache", nullptr, true, 0x11, 0},
        {"huge max-age clamps", "max-age=99999999999", nullptr, true, 0x10, 2147483647},
        {"max-age without value is ignored", "max-age", nullptr, true, 0, 0},
        {"case and blanks", " No-Store , MUST-REVALIDATE , max-age = 60", nullptr, true, 0x32, 60},
        {"pragma alone", nullptr, "No-Cache", true, 0x40, 0},
        {"pragma ignored beside cache-control", "max-age=5", "no-cache", true, 0x10, 5},
        {"other pragma", nullptr, "x", true, 0, 0},
        {"nothing", nullptr, nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponseHeader header;
        if (c.cacheControl) {
            header.set("Cache-Control", std::string_view(c.cacheControl));
        }
        if (c.pragma) {
            header.set("Pragma", std::string_view(c.pragma));
        }
        CacheControl control;
        EXPECT_EQ(header.cacheControl(control), c.found);
        EXPECT_EQ(control.flags, c.flags);
        EXPECT_EQ(control.maxAge, c.maxAge);
    }
}

TEST(HttpResponseHeader, CharsetOfContentType) {
    struct Case {
        const char* contentType;
        const char* charset;
    };
    // The charset value comes back with blanks around "=" and after it trimmed but quotes kept.
    // The parameter name matches in any case but must be exactly charset, so charsets yields "".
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
    // Date and Expires parse in both the GMT and the +0000 form; Expires is one hour later, so
    // 1445416080 is 1445412480 + 3600. An unparsable Last-Modified and an absent response time
    // both give nullopt.
    HttpResponseHeader header = headerOf({{"Date", "Wed, 21 Oct 2015 07:28:00 GMT"},
                                          {"Expires", "Wed, 21 Oct 2015 08:28:00 +0000"},
                                          {"Last-Modified", "not a date"},
                                          {"Tavix-Save-Time", "1445412480"},
                                          {"Tavix-Response-Code", "301"},
                                          {"Location", "http://h/x"}});
    EXPECT_EQ(header.date(), 1445412480);
    EXPECT_EQ(header.expires(), 1445416080);
    EXPECT_EQ(header.lastModified(), std::nullopt);
    EXPECT_EQ(header.saveTime(), 1445412480);
    EXPECT_EQ(header.responseTime(), std::nullopt);
    EXPECT_EQ(header.responseCode(), 301);
    EXPECT_EQ(header.location(), "http://h/x");
    // With no response-code field, the getter reports 200.
    EXPECT_EQ(HttpResponseHeader().responseCode(), 200);
}

TEST(RequestUrl, EncodesWhatAQueryMayNotHoldAndKeepsEscapes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Spaces, quotes, angle brackets and bytes above 0x7F are percent-encoded. Valid escapes such
    // as %20 and %2F are kept, so nothing is encoded twice. A "%" not followed by two hex digits
    // becomes %25, so "%g1" turns into "%25g1".
    const Case cases[] = {
        {"http://h/a b?q=1&r=x y", "http://h/a%20b?q=1&r=x%20y"},
        {"http://h/a%20b?q=%2F", "http://h/a%20b?q=%2F"},
        {"http://h/100%?x=%g1", "http://h/100%25?x=%25g1"},
        {"http://h/\xE4\xB8\xAD", "http://h/%E4%B8%AD"},
        {"http://h/p?a=\"<>\"", "http://h/p?a=%22%3C%3E%22"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeRequestUrl(c.in), c.out) << c.in;
    }
}

TEST(DownloadResultJson, EscapesItsTexts) {
    // The quote inside the URL comes out escaped, and the code is written as a JSON number.
    EXPECT_EQ(makeDownloadResultJson("http://h/a\"b", "/p", 404),
              R"({"url":"http://h/a\"b","path":"/p","code":404})");
}

}  // namespace
}  // namespace tavix
