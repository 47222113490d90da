/*
 * Checks how Network uses its RequestCache, through TableCache. TableCache answers lookups from a
 * map and records what Network tells it: marked URLs, saved headers and resets. SetUp starts the
 * task system and a local HTTP server, then gives Network ownership of the cache while keeping a
 * raw pointer for the checks. Each test sends GetToCache requests, and the listener's deletion
 * marks that a request has finished.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "runtime/services/network/Network.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/HttpTestRoutes.h"

namespace tavix::test {
namespace {

// A cache that answers from a table, as the download cache would.
class TableCache : public RequestCache {
public:
    void setPreloadPath(const char*) override {}
    void reset() override { ++resets; }
    std::string resolveUrl(const std::string& url) override { return url; }
    // Every lookup succeeds. A URL not in entries is a miss at defaultPath with no redirect
    // target, so each download lands in that one file.
    bool lookup(const std::string& url, CacheLookup& result) override {
        auto found = entries.find(url);
        result = found == entries.end() ? CacheLookup{defaultPath, LookupMiss, {}} : found->second;
        return true;
    }
    // Only defaultPath has validators; any other path gets empty ones.
    CacheValidators readValidators(const std::string& path) override {
        return path == defaultPath ? validators : CacheValidators{};
    }
    // Keeps each URL Network reports as cached, in the order reported.
    void markCached(const std::string& url, std::int32_t) override { marked.push_back(url); }
    std::string getCachedHeaderJson(const std::string&) override {
        return R"({"Content-Type":"text/plain"})";
    }
    void saveHeaders(const std::string& path, const HttpResponseHeader& headers,
                     std::int32_t status) override {
        // Saves are appended under mutex; the ETag and Tavix-Save-Time headers are copied out.
        std::lock_guard lock(mutex);
        saved.push_back({path, status, headers.get("ETag"), headers.get("Tavix-Save-Time")});
    }
    // Returns false for every URL and status.
    bool keepsCachedCopy(const std::string&, std::int32_t) override { return false; }

    struct Saved {
        std::string path;
        std::int32_t status;
        std::string etag;
        std::string saveTime;
    };
    std::map<std::string, CacheLookup> entries;
    std::string defaultPath;
    CacheValidators validators;
    std::vector<std::string> marked;
    std::mutex mutex;
    std::vector<Saved> saved;
    int resets = 0;
};

class CacheSeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tasks.init());
        addHttpTestRoutes(server);
        ASSERT_TRUE(server.start());
        auto owned = std::make_unique<TableCache>();
        // The pointer is taken before the move and stays valid as long as network owns the cache.
        cache = owned.get();
        // Nothing creates the cache folder here; the test that needs a file there creates it
        // itself.
        cache->defaultPath = scratch / "cache/file";
        network = std::make_unique<Network>(nullptr, std::move(owned));
        network->init();
    }

    RequestInfo get(const std::string& url) {
        RequestInfo info;
        info.url = url;
        info.type = GetToCache;
        return info;
    }

    AsyncTaskSystem tasks;
    TestHttpServer server;
    ScratchDir scratch;
    TableCache* cache = nullptr;
    std::unique_ptr<Network> network;
};

TEST_F(CacheSeamTest, LocalCopyAnswersInALaterTurnWithStoredHeaders) {
    cache->entries["http://h/a.png"] = {"/local/a.png", LookupCachedFile, {}};
    for (int round = 0; round < 2; ++round) {
        auto record = std::make_shared<ListenerRecord>();
        // A request answered from a local copy returns -1, and its listener hears nothing until a
        // later task turn.
        EXPECT_EQ(network->request(get("http://h/a.png"), std::make_unique<RecordingListener>(record)), -1);
        EXPECT_TRUE(record->events.empty());
        // The listener is deleted when a request ends, so one deletion means it has finished.
        ASSERT_TRUE(runUntil(tasks, [&] { return record->deletions > 0; }));
        EXPECT_EQ(record->events, (std::vector<std::string>{"header", "success"}));
        EXPECT_EQ(record->status, 200);
        EXPECT_EQ(record->headerJson, R"({"Content-Type":"text/plain"})");
        EXPECT_EQ(record->path, "/local/a.png");
    }
    // requestSync delivers the same header and success before it returns, and deletes its listener
    // exactly once.
    auto sync = std::make_shared<ListenerRecord>();
    network->requestSync(get("http://h/a.png"), std::make_unique<RecordingListener>(sync));
    EXPECT_EQ(sync->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(sync->status, 200);
    EXPECT_EQ(sync->headerJson, R"({"Content-Type":"text/plain"})");
    EXPECT_EQ(sync->deletions, 1);
}

TEST_F(CacheSeamTest, StaleCopySendsValidatorsAndA304KeepsTheFile) {
    std::filesystem::create_directories(scratch / "cache");
    std::ofstream(cache->defaultPath, std::ios::binary) << "old body";
    cache->validators = {std::string(" ") + kTestLastModified, std::string(" ") + kTestEtag};
    auto record = std::make_shared<ListenerRecord>();
    // The saved status of 304 shows the server answered the conditional request as not modified.
    // The listener still hears 200 with the existing file, the old body is kept, and no #temp file
    // is left.
    network->request(get(server.url("/etag")), std::make_unique<RecordingListener>(record));
    ASSERT_TRUE(runUntil(tasks, [&] { return record->deletions > 0; }));
    EXPECT_EQ(record->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(record->status, 200);
    EXPECT_EQ(record->path, cache->defaultPath);
    EXPECT_EQ(readFileText(cache->defaultPath), "old body");
    EXPECT_FALSE(std::filesystem::exists(cache->defaultPath + "#temp"));
    EXPECT_EQ(cache->marked, std::vector<std::string>{server.url("/etag")});
    ASSERT_EQ(cache->saved.size(), 1u);
    EXPECT_EQ(cache->saved[0].status, 304);
    EXPECT_EQ(cache->saved[0].etag, kTestEtag);
    EXPECT_FALSE(cache->saved[0].saveTime.empty());
}

TEST_F(CacheSeamTest, StoredRedirectIsFollowedWithoutATransferForTheOldUrl) {
    // The stored redirect points at a 10-byte route. The old URL is not fetched, and the target, a
    // miss, is downloaded into defaultPath.
    cache->entries["http://h/old"] = {"/local/old", LookupStoredRedirect, server.url("/bytes?size=10")};
    auto record = std::make_shared<ListenerRecord>();
    network->request(get("http://h/old"), std::make_unique<RecordingListener>(record));
    ASSERT_TRUE(runUntil(tasks, [&] { return record->deletions > 0; }));
    EXPECT_EQ(record->finalEvent(), "success");
    EXPECT_EQ(record->url, server.url("/bytes?size=10"));
    EXPECT_EQ(readFileText(cache->defaultPath), testPayload(10));
}

TEST_F(CacheSeamTest, CancelAllResetsTheCache) {
    // Cancelling all requests resets the cache once.
    network->cancelAll();
    EXPECT_EQ(cache->resets, 1);
}

}  // namespace
}  // namespace tavix::test
