/*
 * Checks urlForLog, which turns a URL into text fit for a log. The default detail keeps the
 * scheme, host, port and path, but puts "…" in place of each query value, the fragment and any
 * user information. UrlLogDetail::Origin keeps only the scheme and, after "//", the host and port.
 * Control characters come out percent-encoded, so a URL cannot start a forged log line. Results
 * are cut at kUrlForLogMaxBytes on a whole character and end in "…".
 */
#include "oskit/foundation/UrlForLog.h"

#include <gtest/gtest.h>

#include <string>

namespace oskit {
namespace {

struct Case {
    const char* url;
    const char* logged;
};

TEST(UrlForLog, KeepsWhereAndMarksWhatMayBeSecret) {
    const Case cases[] = {
        {"https://h/p?a=1&b=2", "https://h/p?a=…&b=…"},
        {"https://h:8443/a/b.js", "https://h:8443/a/b.js"},
        {"http://127.0.0.1:9/game/index.html?token=SECRET&sign=abc#frag",
         "http://127.0.0.1:9/game/index.html?token=…&sign=…#…"},
        {"https://user:pa@ss@h/p", "https://…@h/p"},
        {"https://user@h", "https://…@h"},
        {"https://h/p#session=S", "https://h/p#…"},
        {"https://h/p?SECRET", "https://h/p?…"},
        {"https://h/p?a=&&b=2&", "https://h/p?a=&&b=…&"},
        {"https://h/p?", "https://h/p?"},
        {"https://h/p#", "https://h/p#"},
        {"https://h?x=1", "https://h?x=…"},
        {"http://[::1]:80/p?q=1", "http://[::1]:80/p?q=…"},
        {"ws://h/socket?sid=S", "ws://h/socket?sid=…"},
        {"res/a.png?v=3", "res/a.png?v=…"},
        {"?token=S", "?token=…"},
        {"", ""},
        {"http://", "http://"},
        {"://h/p?a=1", "://h/p?a=…"},
        {"1http://h?a=1", "1http://h?a=…"},
        {"https://h/p?a=1#b?c=2", "https://h/p?a=…#…"},
        {"https://h/a\nERROR:forged?x=1", "https://h/a%0AERROR:forged?x=…"},
        {"https://h/a?x\r\n=1", "https://h/a?x%0D%0A=…"},
    };
    for (const Case& c : cases) {
        // Streaming c.url names the failing row in the message.
        EXPECT_EQ(urlForLog(c.url), c.logged) << c.url;
    }
}

TEST(UrlForLog, OriginNamesTheSchemeAndOnlyAWebHost) {
    // Origin lowercases the scheme but keeps the host's case, and drops user information and path.
    // For a scheme with no "//" after it, only the scheme and its colon remain. Text without a
    // valid scheme logs as "(no scheme)".
    const Case cases[] = {
        {"https://box.example/wap?u=alice&p=secret", "https://box.example"},
        {"https://alice:pw@box.example:8443/x", "https://box.example:8443"},
        {"HTTP://Box.Example#frag", "http://Box.Example"},
        {"DolvexAliPayScheme3688://DVX_QUICK&alice&pw", "dolvexalipayscheme3688:"},
        {"mailto:alice@example.org", "mailto:"},
        {"https:box.example/x", "https:"},
        {"no scheme", "(no scheme)"},
        {"1http://h", "(no scheme)"},
        {"://h", "(no scheme)"},
        {"https://h\nERROR:forged/x", "https://h%0AERROR:forged"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlForLog(c.url, UrlLogDetail::Origin), c.logged) << c.url;
    }
    // A 5000-byte host still meets the cap: the result is exactly kUrlForLogMaxBytes long.
    const std::string longHost = urlForLog("https://" + std::string(5000, 'h') + "/x", UrlLogDetail::Origin);
    EXPECT_EQ(longHost.size(), kUrlForLogMaxBytes);
    EXPECT_TRUE(longHost.ends_with("…"));
}

TEST(UrlForLog, CutsVeryLongUrlsWithoutSplittingACharacter) {
    // The path alone passes the cap, so the cut falls inside it and the query never reaches the
    // output.
    const std::string longPath = "https://h/" + std::string(5000, 'p') + "?token=SECRET";
    const std::string logged = urlForLog(longPath);
    EXPECT_EQ(logged.size(), kUrlForLogMaxBytes);
    EXPECT_EQ(logged.substr(0, 11), "https://h/p");
    // "…" is three bytes in UTF-8, so the last three bytes must be the whole marker.
    EXPECT_EQ(logged.substr(logged.size() - 3), "…");
    EXPECT_EQ(logged.find("SECRET"), std::string::npos);

    // Many short values: the markers alone exceed the bound; the cut lands between whole markers.
    std::string manyValues = "https://h/?";
    for (int i = 0; i < 1000; ++i) {
        manyValues += "k=SECRET&";
    }
    const std::string cut = urlForLog(manyValues);
    EXPECT_LE(cut.size(), kUrlForLogMaxBytes);
    EXPECT_EQ(cut.find("SECRET"), std::string::npos);
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
    // Only the bytes before the last marker are examined, to show the cut did not split a marker
    // or a key.
    const std::string beforeEnd = cut.substr(0, cut.size() - 3);
    // What precedes the final marker is whole: either "k=" or "…&" ends it, never a part of "…".
    EXPECT_TRUE(beforeEnd.ends_with("k=") || beforeEnd.ends_with("…") || beforeEnd.ends_with("&"))
        << beforeEnd;
}

}  // namespace
}  // namespace oskit
