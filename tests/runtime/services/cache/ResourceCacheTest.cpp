/*
 * Drives the resource cache against real temporary directories. work holds downloads and their
 * '#header' side files under scheme/host/path, resources stands in for the app bundle and preload
 * for a preload directory, and a zip loaded into the shared FileSystem acts as a package. Each
 * cache reads the fixture's now through a lambda, so cases can move time. The tests cover
 * freshness, lookup order, remembered downloads, header merging, error codes and stored headers
 * read back.
 */
#include "runtime/services/cache/ResourceCache.h"

#include "oskit/app/AppPaths.h"
#include "runtime/services/files/FileSystem.h"
#include "tests/runtime/services/files/ZipMaker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

namespace tavix {
namespace {

using testing::makeZip;
using testing::readWhole;
using testing::TempDir;
using testing::writeWhole;

// 2024-01-01 00:00:00 GMT and the same instant as an HTTP date.
constexpr int64_t kNow = 1704067200;

// Formats seconds as an HTTP date in GMT; kNow gives Mon, 01 Jan 2024 00:00:00 GMT.
std::string httpDate(int64_t seconds) {
    char text[64];
    time_t t = static_cast<time_t>(seconds);
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&t));
    return text;
}

class ResourceCacheTest : public ::testing::Test {
protected:
    // Points the bundle at resources and the cache at work, and drops archives an earlier test may
    // have left in the shared FileSystem.
    void SetUp() override {
        oskit::AppPaths::setResourceDirectory(resources.path());
        files.unloadArchives();
        files.setWorkDirectory(work.path());
    }
    // FileSystem and AppPaths are shared across tests, so both are reset to keep one test's paths
    // and archives out of the next.
    void TearDown() override {
        files.unloadArchives();
        files.reset();
        oskit::AppPaths::reset();
    }

    ResourceCache makeCache(int mode = 0) {
        ResourceCache cache(mode, [this] { return now; });
        cache.setBaseUrl("http://h/g/index.html");
        return cache;
    }

    TempDir work;
    TempDir resources;
    TempDir preload;
    int64_t now = kNow;
    FileSystem& files = FileSystem::shared();
};

TEST_F(ResourceCacheTest, FreshnessFollowsTheSideFile) {
    // In the Expires cases Date is 1000 s before now, so an Expires at now+2600 lies 3600 s after
    // Date.
    std::string date = httpDate(kNow - 1000);
    struct Case {
        const char* what;
        std::string side;
        int64_t now;
        bool fresh;
    } cases[] = {
        {"max-age 60 saved 100 s ago", "Cache-Control: max-age=60\r\nTavix-Save-Time: 1704067100\r\n", kNow,
         false},
        {"max-age 60 saved 30 s ago", "Cache-Control: max-age=60\r\nTavix-Save-Time: 1704067170\r\n", kNow,
         true},
        {"no-store wins over max-age",
         "Cache-Control: max-age=60, no-store\r\nTavix-Save-Time: 1704067170\r\n", kNow, false},
        {"pragma no-cache alone", "Pragma: no-cache\r\nETag: x\r\n", kNow, false},
        {"pragma no-cache under cache-control",
         "Cache-Control: max-age=60\r\nPragma: no-cache\r\nTavix-Save-Time: 1704067170\r\n", kNow, true},
        {"expires ahead of now",
         "Date: " + date + "\r\nExpires: " + httpDate(kNow + 2600) +
             "\r\nTavix-Save-Time: " + std::to_string(kNow - 1000) + "\r\n",
         kNow, true},
        {"expires passed although after Date",
         "Date: " + date + "\r\nExpires: " + httpDate(kNow - 400) +
             "\r\nTavix-Save-Time: " + std::to_string(kNow - 1000) + "\r\n",
         kNow, false},
        {"expires one hour after Date, much later",
         "Date: " + date + "\r\nExpires: " + httpDate(kNow + 2600) +
             "\r\nTavix-Save-Time: " + std::to_string(kNow - 1000) + "\r\n",
         kNow + 86400, false},
        {"last-modified heuristic saved 50 s ago with etag",
         "Date: " + httpDate(kNow - 50) + "\r\nLast-Modified: " + httpDate(kNow - 1050) +
             "\r\nETag: \"e\"\r\nTavix-Save-Time: " + std::to_string(kNow - 50) + "\r\n",
         kNow, true},
        {"last-modified heuristic saved 150 s ago with etag",
         "Date: " + httpDate(kNow - 150) + "\r\nLast-Modified: " + httpDate(kNow - 1150) +
             "\r\nETag: \"e\"\r\nTavix-Save-Time: " + std::to_string(kNow - 150) + "\r\n",
         kNow, false},
        {"last-modified heuristic without etag",
         "Date: " + httpDate(kNow - 50) + "\r\nLast-Modified: " + httpDate(kNow - 1050) +
             "\r\nTavix-Save-Time: " + std::to_string(kNow - 50) + "\r\n",
         kNow, false},
        {"nothing to go on", "Content-Type: text/plain\r\n", kNow, false},
        {"empty side file", "", kNow, false},
    };
    // One body file is reused; only its side file is rewritten per case, and a new cache is built
    // after now is set.
    std::string path = work.path() + "data";
    writeWhole(path, "body");
    // Heuristic cases put Last-Modified 1000 s before Date. A copy saved 50 s ago is fresh and one
    // saved 150 s ago is not, and without an ETag the same headers are not fresh.
    for (const Case& c : cases) {
        writeWhole(path + "#header", c.side);
        now = c.now;
        ResourceCache cache = makeCache();
        // isFresh takes the body path and reads path + "#header"; nullptr asks for no redirect
        // target.
        EXPECT_EQ(cache.isFresh(path, nullptr), c.fresh) << c.what;
    }
}

TEST_F(ResourceCacheTest, StoredRedirectIsFreshAndGivesItsTarget) {
    std::string path = work.path() + "moved";
    writeWhole(path, "");
    writeWhole(path + "#header", "Location: http://h/new\r\nTavix-Response-Code: 301\r\n");
    ResourceCache cache = makeCache();
    std::string redirect = "old";
    // A 301 side file with a Location counts as fresh with no cache directives and hands its
    // Location out through the pointer.
    EXPECT_TRUE(cache.isFresh(path, &redirect));
    EXPECT_EQ(redirect, "http://h/new");

    // The same redirect is stored at the path that old.html resolves to under the base URL.
    writeWhole(work.path() + "http/h/g/old.html", "");
    writeWhole(work.path() + "http/h/g/old.html#header",
               "Location: http://h/new\r\nTavix-Response-Code: 301\r\n");
    // Run twice, so the target must still come back after the URL has already been looked up once.
    for (int n = 0; n < 2; ++n) {
        ResourceCache::Result result;
        std::string target;
        ASSERT_TRUE(cache.lookupUrl("old.html", &result));
        ASSERT_TRUE(cache.lookup(result.url, &result, &target));
        EXPECT_EQ(result.code, ResourceCache::CachedFile);
        EXPECT_EQ(target, "http://h/new") << "lookup " << n;
    }

    ResourceCache miniGame = makeCache(1);
    EXPECT_FALSE(miniGame.isFresh(path, nullptr)) << "nothing is fresh in run mode 1";
    ResourceCache noBase(0, [this] { return now; });
    EXPECT_FALSE(noBase.isFresh(path, nullptr)) << "nothing is fresh before the base URL";
}

TEST_F(ResourceCacheTest, LookupPrefersPreloadThenPackageThenBundleThenCache) {
    const std::string url = "http://h/g/img/a.png";
    writeWhole(preload.path() + "img/a.png", "preload");
    std::string zip = makeZip(work.path() + "p.zip", {{"img/a.png", "package"}});
    writeWhole(resources.path() + "game/img/a.png", "bundle");
    std::string cached = work.path() + "http/h/g/img/a.png";
    writeWhole(cached, "cache");
    writeWhole(cached + "#header",
               "Cache-Control: max-age=600\r\nTavix-Save-Time: " + std::to_string(kNow) + "\r\n");
    ASSERT_TRUE(files.loadArchive(zip));

    // Each lookup builds a new cache, so only the files present at that moment decide the source.
    auto lookupWith = [&](int mode) {
        ResourceCache cache = makeCache(mode);
        cache.setPreloadPath(preload.path().c_str());
        ResourceCache::Result result;
        EXPECT_TRUE(cache.lookup(url, &result));
        return result;
    };
    auto first = lookupWith(0);
    EXPECT_EQ(first.code, ResourceCache::Preloaded);
    EXPECT_EQ(first.localPath, preload.path() + "img/a.png");
    EXPECT_EQ(lookupWith(1).code, ResourceCache::InArchive) << "run mode 1 skips the preload directory";

    // Removing the winning source each time steps down the order: preload, archive, bundle under
    // game/, then the cached file.
    std::filesystem::remove(preload.path() + "img/a.png");
    auto second = lookupWith(0);
    EXPECT_EQ(second.code, ResourceCache::InArchive);
    // Archive and bundle hits give paths relative to their root, while preload and cache hits give
    // full paths.
    EXPECT_EQ(second.localPath, "img/a.png");

    files.unloadArchives();
    auto third = lookupWith(0);
    EXPECT_EQ(third.code, ResourceCache::BundleAsset);
    EXPECT_EQ(third.localPath, "game/img/a.png");

    std::filesystem::remove(resources.path() + "game/img/a.png");
    auto fourth = lookupWith(0);
    EXPECT_EQ(fourth.code, ResourceCache::CachedFile);
    EXPECT_EQ(fourth.localPath, cached);

    // The body stays, but without its side file it is not fresh, so the lookup misses.
    std::filesystem::remove(cached + "#header");
    EXPECT_EQ(lookupWith(0).code, ResourceCache::Miss);
}

TEST_F(ResourceCacheTest, LookupIsRememberedAndMarkedOnlyAfterAGoodDownload) {
    ResourceCache cache = makeCache();
    // A scheme-relative URL takes the base's scheme, and with no base the result is empty.
    EXPECT_EQ(cache.resolveUrl("img/b.png"), "http://h/g/img/b.png");
    EXPECT_EQ(cache.resolveUrl("//other/x"), "http://other/x");
    EXPECT_EQ(ResourceCache(0).resolveUrl("img/b.png"), "") << "no base, no scheme";
    ResourceCache::Result result;
    // An empty URL makes lookup fail, while a miss on a resolvable URL still succeeds with code
    // Miss and the path a download should write to.
    EXPECT_FALSE(cache.lookup("", &result));
    ASSERT_TRUE(cache.lookupUrl("img/b.png", &result));
    EXPECT_EQ(result.code, ResourceCache::Miss);
    EXPECT_EQ(result.localPath, work.path() + "http/h/g/img/b.png");

    // With the body present, the 404 mark still leaves a Miss; the later 200 mark makes the same
    // file count as cached without any side file.
    writeWhole(result.localPath, "not found page");
    cache.markCached("http://h/g/img/b.png", 404);
    cache.lookupUrl("img/b.png", &result);
    EXPECT_EQ(result.code, ResourceCache::Miss);
    cache.markCached("http://h/g/img/b.png", 200);
    cache.lookupUrl("img/b.png", &result);
    EXPECT_EQ(result.code, ResourceCache::CachedFile);
}

TEST_F(ResourceCacheTest, SavingHeadersMergesAndA304TouchesTheBody) {
    ResourceCache cache = makeCache();
    std::string path = work.path() + "file";
    writeWhole(path, "body");
    // The body's modification time is set far back so that the 304 can be seen to touch it.
    utimbuf old{1000, 1000};
    utime(path.c_str(), &old);

    // A 200 writes ETag and Last-Modified, the 404 adds nothing (Server never appears), and the
    // 304 merges its fields and replaces ETag under its stored spelling.
    cache.saveHeaders(path, {{"ETag", "\"a\""}, {"Last-Modified", "Mon, 01 Jan 2001 00:00:00 GMT"}}, 200);
    cache.saveHeaders(path, {{"Server", "x"}}, 404);
    cache.saveHeaders(path, {{"etag", "\"b\""}, {"Tavix-Save-Time", "5"}}, 304);
    EXPECT_EQ(readWhole(path + "#header"),
              "ETag: \"b\"\r\nLast-Modified: Mon, 01 Jan 2001 00:00:00 GMT\r\nTavix-Save-Time: 5\r\n");
    struct stat info {};
    stat(path.c_str(), &info);
    EXPECT_GT(info.st_mtime, 1000);

    // readValidators returns the stored ETag and Last-Modified; an absent file or a relative path
    // gives empty values.
    ResourceCache::Validators validators = cache.readValidators(path);
    EXPECT_EQ(validators.etag, "\"b\"");
    EXPECT_EQ(validators.lastModified, "Mon, 01 Jan 2001 00:00:00 GMT");
    EXPECT_EQ(cache.readValidators(work.path() + "absent").etag, "");
    EXPECT_EQ(cache.readValidators("relative").etag, "");
}

TEST_F(ResourceCacheTest, ErrorStatusNeverReplacesOrFreshensACachedCopy) {
    ResourceCache cache = makeCache();
    std::string good = work.path() + "good";
    writeWhole(good, "good body");
    writeWhole(good + "#header", "Cache-Control: max-age=600\r\n");
    // With a good body and side file, the 500 keeps the copy and leaves the side file untouched.
    EXPECT_TRUE(cache.keepsCachedCopy(good, 500));
    EXPECT_EQ(readWhole(good + "#header"), "Cache-Control: max-age=600\r\n");

    // Without a good copy the error body is delivered, but stale: its side file goes.
    std::string bare = work.path() + "bare";
    writeWhole(bare + "#header",
               "Cache-Control: max-age=600\r\nTavix-Save-Time: " + std::to_string(kNow) + "\r\n");
    // With no body, false means the error body is delivered. Its side file is removed, so even
    // max-age=600 saved at now is not fresh afterwards.
    EXPECT_FALSE(cache.keepsCachedCopy(bare, 404));
    writeWhole(bare, "missing");
    EXPECT_FALSE(cache.isFresh(bare, nullptr));

    // A 200 does not keep the old copy, even a good one.
    EXPECT_FALSE(cache.keepsCachedCopy(good, 200));
}

TEST_F(ResourceCacheTest, StoredHeadersOfACachedUrl) {
    ResourceCache cache = makeCache();
    std::string cached = work.path() + "http/h/g/page.html";
    writeWhole(cached, "<html>");
    writeWhole(cached + "#header", "Content-Type: text/html; charset=GBK\r\nX-Q: \"q\"\r\n");
    // Headers and charset are found by relative URL through the base. The charset comes back as
    // stored (GBK), and an uncached URL gives {} and an empty charset.
    EXPECT_EQ(cache.getCachedHeaderJson("page.html"),
              "{\"Content-Type\":\"text/html; charset=GBK\",\"X-Q\":\"\\\"q\\\"\"}");
    EXPECT_EQ(cache.getCachedCharset("page.html"), "GBK");
    EXPECT_EQ(cache.getCachedHeaderJson("absent.html"), "{}");
    EXPECT_EQ(cache.getCachedCharset("absent.html"), "");
}

}  // namespace
}  // namespace tavix
