/*
 * Runs Network over a real ResourceRequestCache, whose files sit in a scratch work directory,
 * against a local server with one resource, /game/doc.js. The server counts requests and records
 * the If-None-Match and If-Modified-Since headers it receives. It answers 304 to a matching ETag
 * and 500 while failing is set. makeNetwork builds a fresh Network and cache for each context, so
 * anything carried between contexts comes only from the body file and its #header side file on
 * disk. fetch runs tasks until the listener is deleted, and ageSideFile makes a stored copy stale.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>

#include "runtime/services/cache/HttpResponseHeader.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/TestHttpServer.h"

namespace tavix::test {
namespace {

// The ETag includes its quotes, and the handler compares If-None-Match with this exact text.
constexpr const char* kEtag = "\"d1\"";
constexpr const char* kGoodBody = "var game = 1;";

// Network over the real download cache, against a server whose one resource can be told to fail.
class DownloadCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tasks.init());
        FileSystem::shared().setWorkDirectory(scratch.path());
        server.server().Get("/game/doc.js",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                {
                                    // The handler runs off the test thread, so the count and the
                                    // recorded headers are written under mutex; failing is atomic
                                    // for the same reason.
                                    std::lock_guard lock(mutex);
                                    ++requests;
                                    ifNoneMatch = request.get_header_value("If-None-Match");
                                    ifModifiedSince = request.get_header_value("If-Modified-Since");
                                }
                                // The 500 answer carries no cache headers and no validators.
                                if (failing) {
                                    response.status = 500;
                                    response.set_content("server error", "text/plain");
                                    return;
                                }
                                response.set_header("Cache-Control", "max-age=60");
                                response.set_header("ETag", kEtag);
                                response.set_header("Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT");
                                // A matching ETag gets 304 with the cache headers but no body.
                                if (request.get_header_value("If-None-Match") == kEtag) {
                                    response.status = 304;
                                    return;
                                }
                                response.set_content(kGoodBody, "application/javascript");
                            });
        ASSERT_TRUE(server.start());
    }

    // Resetting the shared FileSystem keeps the scratch work directory from carrying into other
    // tests.
    void TearDown() override { FileSystem::shared().reset(); }

    // A new context's network: its cache remembers nothing but what is on disk.
    std::unique_ptr<Network> makeNetwork() {
        auto cache = std::make_unique<ResourceRequestCache>(0);
        // A relative URL such as doc.js resolves against this base to /game/doc.js.
        cache->resources().setBaseUrl(server.url("/game/index.html").c_str());
        auto network = std::make_unique<Network>(nullptr, std::move(cache));
        network->init();
        return network;
    }

    std::shared_ptr<ListenerRecord> fetch(Network& network, const std::string& url) {
        RequestInfo info;
        info.url = url;
        info.type = GetToCache;
        auto record = std::make_shared<ListenerRecord>();
        network.request(std::move(info), std::make_unique<RecordingListener>(record));
        // EXPECT rather than ASSERT, so a timeout is reported and the record is still returned.
        EXPECT_TRUE(runUntil(tasks, [&] { return record->deletions > 0; }));
        return record;
    }

    int requestCount() {
        std::lock_guard lock(mutex);
        return requests;
    }

    // Moves the stored save time an hour back, as if the copy had been saved then.
    void ageSideFile(const std::string& path) {
        HttpResponseHeader stored = HttpResponseHeader::fromText(readFileText(path + "#header"));
        // The save time is in seconds since the epoch; an hour back is well past max-age=60, so
        // the copy becomes stale.
        stored.set("Tavix-Save-Time", std::to_string(std::time(nullptr) - 3600));
        std::ofstream(path + "#header", std::ios::binary) << stored.toText();
    }

    AsyncTaskSystem tasks;
    ScratchDir scratch;
    TestHttpServer server;
    std::mutex mutex;
    int requests = 0;
    std::string ifNoneMatch;
    std::string ifModifiedSince;
    std::atomic<bool> failing{false};
};

TEST_F(DownloadCacheTest, FirstGetStoresBodyAndSideFileAndAFreshCopyNeverReachesTheServer) {
    auto network = makeNetwork();
    auto first = fetch(*network, "doc.js");
    EXPECT_EQ(first->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(first->url, server.url("/game/doc.js"));
    // rfind at position 0 checks that the body file's path starts with the scratch directory.
    ASSERT_EQ(first->path.rfind(scratch.path() + "/", 0), 0u) << first->path;
    EXPECT_EQ(readFileText(first->path), kGoodBody);
    EXPECT_FALSE(std::filesystem::exists(first->path + "#temp"));
    HttpResponseHeader side = HttpResponseHeader::fromText(readFileText(first->path + "#header"));
    EXPECT_EQ(side.get("ETag"), kEtag);
    EXPECT_EQ(side.get("Cache-Control"), "max-age=60");
    // The cache adds its own Tavix-Save-Time header to the side file.
    EXPECT_FALSE(side.get("Tavix-Save-Time").empty());
    EXPECT_EQ(requestCount(), 1);

    // The same context, and then a new one within max-age, answer from the file.
    auto again = fetch(*network, "doc.js");
    auto nextContext = makeNetwork();
    auto fresh = fetch(*nextContext, "doc.js");
    // The repeat in the same context and the fetch from a new context both come from the file, so
    // the server has still been asked once.
    EXPECT_EQ(requestCount(), 1);
    for (const auto& record : {again, fresh}) {
        EXPECT_EQ(record->events, (std::vector<std::string>{"header", "success"}));
        EXPECT_EQ(record->status, 200);
        EXPECT_EQ(record->path, first->path);
        EXPECT_NE(record->headerJson.find(R"("ETag":"\"d1\"")"), std::string::npos) << record->headerJson;
    }
}

TEST_F(DownloadCacheTest, StaleCopyAsksConditionallyAndA304KeepsTheBodyAndRefreshesTheSideFile) {
    // The first context is dropped at once; only its files remain.
    auto first = fetch(*makeNetwork(), "doc.js");
    ageSideFile(first->path);

    auto revalidated = fetch(*makeNetwork(), "doc.js");
    // The stale copy makes the new context ask the server, a second request, carrying both
    // validators from the side file.
    EXPECT_EQ(requestCount(), 2);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(ifNoneMatch, kEtag);
        EXPECT_EQ(ifModifiedSince, "Wed, 21 Oct 2015 07:28:00 GMT");
    }
    EXPECT_EQ(revalidated->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(revalidated->status, 200);
    EXPECT_EQ(revalidated->path, first->path);
    EXPECT_EQ(readFileText(first->path), kGoodBody);
    HttpResponseHeader side = HttpResponseHeader::fromText(readFileText(first->path + "#header"));
    // A 304 rewrites the side file with a current save time, less than a minute old.
    EXPECT_GE(side.saveTime().value_or(0), std::time(nullptr) - 60);

    // The refreshed side file makes the copy fresh again.
    fetch(*makeNetwork(), "doc.js");
    EXPECT_EQ(requestCount(), 2);
}

TEST_F(DownloadCacheTest, ErrorStatusAfterAGoodCopyKeepsTheGoodCopyAndAsksAgainNextTime) {
    auto first = fetch(*makeNetwork(), "doc.js");
    ageSideFile(first->path);
    const std::string storedSide = readFileText(first->path + "#header");
    // failing is set only after the good copy is stored and aged.
    failing = true;

    auto network = makeNetwork();
    auto failed = fetch(*network, "doc.js");
    // An HTTP error is not a transfer failure: the listener hears of it through the status.
    EXPECT_EQ(failed->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(readFileText(first->path), kGoodBody);
    EXPECT_EQ(readFileText(first->path + "#header"), storedSide);
    EXPECT_FALSE(std::filesystem::exists(first->path + "#temp"));

    // The error did not make the URL count as cached for this context.
    fetch(*network, "doc.js");
    EXPECT_EQ(requestCount(), 3);
}

TEST_F(DownloadCacheTest, StoredPermanentRedirectIsFollowedWithoutAskingTheOldUrl) {
    std::atomic<int> oldRequests{0};
    server.server().Get("/game/old.js", [&oldRequests](const httplib::Request&, httplib::Response& response) {
        ++oldRequests;
        response.set_content("old", "text/plain");
    });
    std::string oldPath;
    {
        // A throwaway cache is used only to learn which local path the old URL maps to.
        ResourceRequestCache probe(0);
        CacheLookup found;
        ASSERT_TRUE(probe.lookup(server.url("/game/old.js"), found));
        oldPath = found.localPath;
    }
    std::filesystem::create_directories(std::filesystem::path(oldPath).parent_path());
    std::ofstream(oldPath, std::ios::binary) << "old";
    // A hand-written side file records a 301 to doc.js, so the old URL is answered from it without
    // being asked.
    std::ofstream(oldPath + "#header", std::ios::binary)
        << "Location: " << server.url("/game/doc.js") << "\r\nTavix-Response-Code: 301\r\n";

    auto record = fetch(*makeNetwork(), "old.js");
    EXPECT_EQ(record->finalEvent(), "success");
    EXPECT_EQ(record->url, server.url("/game/doc.js"));
    EXPECT_EQ(readFileText(record->path), kGoodBody);
    EXPECT_EQ(oldRequests, 0);
}

}  // namespace
}  // namespace tavix::test
