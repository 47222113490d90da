/*
 * Table tests for text helpers: encodeRequestUrl percent-encodes spaces, non-ASCII bytes, quotes
 * and angle brackets, and makeDownloadResultJson escapes quotes in its fields.
 */
#include "runtime/services/network/DownloadResultJson.h"
#include "runtime/services/network/RequestUrl.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(RequestUrl, EncodesWhatAQueryMayNotHoldAndKeepsEscapes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A % not followed by two hex digits, as in 100% or %g1, becomes %25, while valid escapes such
    // as %20 and %2F stay as they are.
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
    EXPECT_EQ(makeDownloadResultJson("http://h/a\"b", "/p", 404),
              R"({"url":"http://h/a\"b","path":"/p","code":404})");
}

TEST(DownloadResultJson, LogFormMarksOnlyTheUrlsSecrets) {
    struct Case {
        std::string in;
        std::string logged;
    };
    // Query values, user info and fragments are replaced by an ellipsis; input that is not JSON,
    // has no string url, or is empty comes back unchanged.
    const Case cases[] = {
        {makeDownloadResultJson("http://h/a?token=S&sid=T", "/p", 404),
         R"({"url":"http://h/a?token=…&sid=…","path":"/p","code":404})"},
        {R"({"url":"https://u:pw@h/x#f","error":"not a page"})",
         R"({"url":"https://…@h/x#…","error":"not a page"})"},
        {R"({"code":0})", R"({"code":0})"},
        {R"({"url":7})", R"({"url":7})"},
        {"a script error, no JSON", "a script error, no JSON"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(downloadResultForLog(c.in), c.logged) << c.in;
    }
}

}  // namespace
}  // namespace tavix
