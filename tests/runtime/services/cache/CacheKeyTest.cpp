/*
 * Checks how a URL becomes the relative path of its cache file. Scheme, host and path segments are
 * joined by slashes, awkward bytes become '#' escapes, and an empty last segment is named #index.
 * The query follows '#/' in the full key but is left out of noQuery. The second test feeds URLs
 * that differ only in bytes the escaping touches and requires every full key to be distinct.
 */
#include "runtime/services/cache/CacheKey.h"

#include <gtest/gtest.h>

#include <set>

namespace tavix {
namespace {

// Builds the URL text from parts. A missing query adds no '?', while an empty one adds a bare '?',
// which the table keys differently (#/#null against nothing).
Url urlOf(const char* scheme, const char* host, std::optional<std::string> path,
          std::optional<std::string> query) {
    std::string text = std::string(scheme) + "://" + host + "/" + path.value_or("");
    if (query) {
        text += "?" + *query;
    }
    return Url::fromString(text);
}

TEST(CacheKeyTest, KeysFollowTheEscapeTable) {
    struct Case {
        const char* scheme;
        const char* host;
        std::optional<std::string> path;
        std::optional<std::string> query;
        const char* full;
        const char* noQuery;
    } cases[] = {
        {"http", "h", "a/b.png", std::nullopt, "http/h/a/b.png", "http/h/a/b.png"},
        {"http", "h", "", std::nullopt, "http/h/#index", "http/h/#index"},
        {"http", "h", "dir/", std::nullopt, "http/h/dir/#index", "http/h/dir/#index"},
        {"http", "h", "a/b.png", "v=1", "http/h/a/b.png#/v=1", "http/h/a/b.png"},
        {"http", "h", "a/b.png", "", "http/h/a/b.png#/#null", "http/h/a/b.png"},
        {"http", "h:8080", "a.png", std::nullopt, "http/h#0A8080/a.png", "http/h#0A8080/a.png"},
        {"http", "h", "a /b", std::nullopt, "http/h/a#00/b", "http/h/a#00/b"},
        {"http", "h", "x.", std::nullopt, "http/h/x#0E", "http/h/x#0E"},
        {"http", "h", ".hidden", std::nullopt, "http/h/#0Ehidden", "http/h/#0Ehidden"},
        {"http", "h", "a//b", std::nullopt, "http/h/a/#/b", "http/h/a/#/b"},
        {"https", "h", "a.js", "v=1/2", "https/h/a.js#/v=1#0F2", "https/h/a.js"},
        {"http", "h", "a|b", std::nullopt, "http/h/a#0Cb", "http/h/a#0Cb"},
        {"http", "h", "a", "x\"y", "http/h/a#/x#02y", "http/h/a"},
        // Bytes that share a low digit with the bytes above take the long form.
        {"http", "h", "a*b", std::nullopt, "http/h/a#x2Ab", "http/h/a#x2Ab"},
        {"http", "h", "a<b>c\\d", std::nullopt, "http/h/a#x3Cb#x3Ec#x5Cd", "http/h/a#x3Cb#x3Ec#x5Cd"},
        {"http", "h", "a", "x?y", "http/h/a#/x#x3Fy", "http/h/a"},
        {"http", "h", "a", "abcdefghijklmnopqrstuvwxyz01234", "http/h/a#/abcdefghijklmnopqrstuvwxyz01234",
         "http/h/a"},
        {"http", "h", "a", "abcdefghijklmnopqrstuvwxyz012345", "http/h/a#/357e82db934fc45f4a25b4b83dc8bd19",
         "http/h/a"},
    };
    for (const Case& c : cases) {
        // The table shows a 31-character query kept as it is, a 32-character one replaced by 32
        // hex digits, and noQuery never carrying the query at all.
        CacheKey key = CacheKey::fromUrl(urlOf(c.scheme, c.host, c.path, c.query));
        EXPECT_EQ(key.full, c.full) << c.full;
        EXPECT_EQ(key.noQuery, c.noQuery) << c.full;
    }
}

// Each entry sets a byte against the escape text it might turn into, or an empty segment or query
// against none, so a collision shows at once.
TEST(CacheKeyTest, DifferentUrlsNeverShareACacheFile) {
    const char* urls[] = {
        "http://h/a:b",
        "http://h/a*b",
        "http://h/a\x0A"
        "b",
        "http://h/a\x1A"
        "b",
        "http://h/a.b.",
        "http://h/a.b\x0E",
        "http://h/a.b>",
        "http://h/q?a/b",
        "http://h/q?a?b",
        "http://h/q?a\x0F"
        "b",
        "http://h/x|y",
        "http://h/x<y",
        "http://h/x\\y",
        "http://h/s a ",
        "http://h/s a\x10",
        "http://h/d/",
        "http://h/d//",
        "http://h/d?",
        "http://h/d/?",
        "http://h/d",
    };
    // set::insert gives false in .second for a key already present, so any two URLs mapping to the
    // same file fail at the later one.
    std::set<std::string> keys;
    for (const char* url : urls) {
        EXPECT_TRUE(keys.insert(CacheKey::fromUrl(Url::fromString(url)).full).second) << url;
    }
}

}  // namespace
}  // namespace tavix
