#include "runtime/core/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavix {
namespace {

using Part = std::optional<std::string>;
const Part none = std::nullopt;

struct ParseCase {
    const char* name;
    const char* text;
    Part scheme, host, path, query, fragment;
    const char* rebuilt;
};

TEST(Url, ParsesPartsAndRebuilds) {
    const ParseCase cases[] = {
        {"all five parts, case rules", "HTTP://UsEr:PaSs@WWW.Example.COM/Dir/File.JS?Q=A#Frag", "http",
         "UsEr:PaSs@www.example.com", "Dir/File.JS", "Q=A", "Frag",
         "http://UsEr:PaSs@www.example.com/Dir/File.JS?Q=A"},
        {"leading white space", "  \thttp://h/a", "http", "h", "a", none, none, "http://h/a"},
        {"no path", "http://h", "http", "h", none, none, none, "http://h/"},
        {"empty path", "http://h/", "http", "h", "", none, none, "http://h/"},
        {"query before path ends host", "http://h?x=/y", "http", "h", none, "x=/y", none, "http://h/?x=/y"},
        {"fragment holds ? and /", "http://h/p#a?b/c", "http", "h", "p", none, "a?b/c", "http://h/p"},
        {"no slashes after colon", "about:blank", "about", "blank", none, none, none, "about://blank/"},
        {"text without colon", "index.html", none, none, none, none, none, "/"},
        {"scheme starting with digit", "1http://h/p", none, "h/p", none, none, none, "h/p/"},
        {"empty scheme", "://h/p", none, "h/p", none, none, none, "h/p/"},
        {"scheme with bad character", "ht_tp://H/p?q", none, "H/p?q", none, none, none, "H/p?q/"},
        {"scheme with + - .", "Svn+SSH.x-y://H/p", "svn+ssh.x-y", "h", "p", none, none, "svn+ssh.x-y://h/p"},
        {"dot segments", "http://h/a/./b/../c", "http", "h", "a/c", none, none, "http://h/a/c"},
        {"final dot", "http://h/a/b/.", "http", "h", "a/b/", none, none, "http://h/a/b/"},
        {"final dot dot", "http://h/a/b/..", "http", "h", "a/", none, none, "http://h/a/"},
        {"dot dot above root", "http://h/../../x", "http", "h", "x", none, none, "http://h/x"},
        {"lone dot dot", "http://h/..", "http", "h", "", none, none, "http://h/"},
        {"dots in query untouched", "http://h/a/../b?x=../y", "http", "h", "b", "x=../y", none,
         "http://h/b?x=../y"},
        {"file with empty host", "file:///tmp/a.js", "file", "", "tmp/a.js", none, none, "file:///tmp/a.js"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Url url = Url::fromString(c.text);
        EXPECT_EQ(url.scheme(), c.scheme);
        EXPECT_EQ(url.host(), c.host);
        EXPECT_EQ(url.path(), c.path);
        EXPECT_EQ(url.query(), c.query);
        EXPECT_EQ(url.fragment(), c.fragment);
        EXPECT_EQ(url.toString(), c.rebuilt);
    }
}

TEST(Url, ResolvesReferencesAgainstBase) {
    struct Case {
        const char* name;
        const char* base;
        const char* reference;
        const char* result;
    };
    const Case cases[] = {
        {"parent directory", "http://h/a/c/index.html", "../b.js", "http://h/a/b.js"},
        {"same directory", "http://h/a/c/index.html?q=1#f", "b.js", "http://h/a/c/b.js"},
        {"root relative", "http://h/a/c/index.html?q=1", "/x.js", "http://h/x.js"},
        {"scheme relative", "https://h/a/index.html", "//CDN/lib/x.js", "https://cdn/lib/x.js"},
        {"absolute reference wins", "http://h/a/", "  HTTPS://Other/y", "https://other/y"},
        {"base without path", "http://h", "x.js", "http://h/x.js"},
        {"base path without slash", "http://h/index.html", "./img/../x.png", "http://h/x.png"},
        {"reference with query", "http://h/a/b.html", "c.html?x=1", "http://h/a/c.html?x=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Url::fromRelative(c.base, c.reference).toString(), c.result);
    }
}

TEST(Url, ResolvingAgainstBaseWithoutSchemeGivesTheParsedBase) {
    Url url = Url::fromRelative("index.html", "x.js");
    EXPECT_EQ(url.scheme(), none);
    EXPECT_EQ(url.host(), none);
    EXPECT_EQ(url.path(), none);
}

TEST(Url, RemoveLastPathSegmentKeepsTheDirectory) {
    Url url = Url::fromString("http://h/games/g1/index.html?v=2");
    url.removeLastPathSegment();
    EXPECT_EQ(url.path(), "games/g1/");
    url.removeLastPathSegment();
    EXPECT_EQ(url.path(), "games/g1/");

    Url flat = Url::fromString("http://h/index.html");
    flat.removeLastPathSegment();
    EXPECT_EQ(flat.path(), none);
    EXPECT_EQ(flat.toString(), "http://h/");
}

TEST(Url, AssignReplacesEveryPart) {
    Url url = Url::fromString("http://h/p?q#f");
    url.assign("ftp://g");
    EXPECT_EQ(url.scheme(), "ftp");
    EXPECT_EQ(url.host(), "g");
    EXPECT_EQ(url.path(), none);
    EXPECT_EQ(url.query(), none);
    EXPECT_EQ(url.fragment(), none);
}

}  // namespace
}  // namespace tavix
