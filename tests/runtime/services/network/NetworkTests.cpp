/*
 * End-to-end tests of Network against the local test server. Each test issues requests through
 * request or requestSync with a RecordingListener, pumps main-thread callbacks until the listener
 * is deleted, then checks the recorded events, status, body or saved file. Some tests build extra
 * Network objects after setting an option and reset the option to "" right after construction and
 * before init, which shows the options are read when a Network is constructed. The fixture's
 * network has no cache, so cache downloads go to files under scratch/cache.
 */
#include "runtime/services/network/Network.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/core/NativeOptions.h"
#include "runtime/services/network/NoRequestCache.h"
#include "tests/runtime/services/network/NetworkFixture.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/HttpTestRoutes.h"

namespace tavix::test {
namespace {

class NetworkTest : public NetworkFixture {
protected:
    // id is what request returned: above 0 for a started request, and -1 once cancelAll has run.
    struct Started {
        std::shared_ptr<ListenerRecord> record;
        std::int32_t id;
    };

    // Network takes ownership of the listener; the test keeps only the shared record.
    Started start(RequestInfo info) {
        auto record = std::make_shared<ListenerRecord>();
        std::int32_t id = network->request(std::move(info), std::make_unique<RecordingListener>(record));
        return {record, id};
    }

    // The body is copied byte for byte by size, so embedded zero bytes survive; the default body
    // is empty.
    static RequestInfo info(std::string url, std::int32_t type, std::string body = {}) {
        RequestInfo request;
        request.url = std::move(url);
        request.type = type;
        request.body.copy(body.data(), body.size());
        return request;
    }

    // Runs a request to its final event and checks that the listener heard exactly one and was
    // deleted exactly once.
    std::shared_ptr<ListenerRecord> run(RequestInfo request) {
        // Waits on deletions rather than finals, then checks that exactly one final event came and
        // the listener was deleted once.
        auto record = start(std::move(request)).record;
        EXPECT_TRUE(runUntil(*tasks, [&] { return record->deletions > 0; }));
        expectSettled(*record);
        return record;
    }

    void expectSettled(const ListenerRecord& record) {
        EXPECT_EQ(record.finals, 1);
        EXPECT_EQ(record.deletions, 1);
    }
};

TEST_F(NetworkTest, MemoryTypesSendTheirMethodAndBody) {
    struct Case {
        const char* name;
        std::int32_t type;
        const char* method;
        const char* body;
    };
    // Only type Other sends a method text; the echo route reports the verb and body it actually
    // got.
    const Case cases[] = {
        {"get", GetToMemory, "GET", ""},           {"post", Post, "POST", "a=1&b=2"},
        {"put", Put, "PUT", "put body"},           {"delete", Other, "DELETE", ""},
        {"patch with body", Other, "PATCH", "{}"}, {"options", Other, "OPTIONS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestInfo request = info(server.url("/echo"), c.type, c.body);
        // For the other types the method stays empty and the type alone picks the verb.
        request.method = c.type == Other ? c.method : "";
        auto record = run(std::move(request));
        ASSERT_EQ(record->finalEvent(), "success");
        EXPECT_EQ(record->status, 200);
        EXPECT_EQ(record->headerCount, 1);
        auto echo = parseJson(record->body);
        ASSERT_TRUE(echo.IsObject()) << record->body;
        EXPECT_STREQ(echo["method"].GetString(), c.method);
        EXPECT_STREQ(echo["body"].GetString(), c.body);
    }
}

TEST_F(NetworkTest, HeadGetsTheHeadWithoutBody) {
    auto record = run(info(server.url("/etag"), Head));
    EXPECT_EQ(record->finalEvent(), "success");
    EXPECT_EQ(record->status, 200);
    EXPECT_TRUE(record->body.empty());
    // The ETag value holds quotes itself, so headerJson shows them escaped.
    EXPECT_NE(record->headerJson.find("\"ETag\":\"\\\"v1\\\"\""), std::string::npos) << record->headerJson;
}

TEST_F(NetworkTest, FileTypesWriteTheBodyIntoTheirFile) {
    RequestInfo toFile = info(server.url("/bytes?size=200000"), GetToFile);
    // The fresh scratch directory has no dir folder, so the download must create it to succeed.
    toFile.savePath = scratch / "dir/saved.bin";
    auto record = run(std::move(toFile));
    ASSERT_EQ(record->finalEvent(), "success");
    EXPECT_EQ(record->path, scratch / "dir/saved.bin");
    EXPECT_TRUE(readFileText(record->path) == testPayload(200000)) << "the file differs from the payload";
    // The temp name is gone once the body is published under its own name.
    EXPECT_FALSE(std::filesystem::exists(record->path + "#temp"));
    EXPECT_GT(record->progressCount, 0);
    // The last progress call reports the full 200000 bytes.
    EXPECT_EQ(record->lastLoaded, 200000);

    // Without a cache, type 0 downloads into a file of its own under the cache directory.
    auto cached = run(info(server.url("/bytes?size=300"), GetToCache));
    ASSERT_EQ(cached->finalEvent(), "success");
    // rfind with position 0 matches only at the start, so this checks that the path lies under
    // scratch/cache.
    EXPECT_EQ(cached->path.rfind(scratch / "cache/", 0), 0u) << cached->path;
    EXPECT_EQ(readFileText(cached->path), testPayload(300));
}

TEST_F(NetworkTest, UploadSendsTheFileAndFormFieldsAsMultipart) {
    std::ofstream(scratch / "photo.png", std::ios::binary) << "PNGDATA";
    // The form data comes with its terminating zero byte.
    std::string form("{\"user\":\"u1\",\"n\":3}", 20);
    RequestInfo request = info(server.url("/upload"), Upload, form);
    // For an upload, savePath names the file to send and uploadName the form part; the server sees
    // the file's base name as filename.
    request.savePath = scratch / "photo.png";
    request.uploadName = "image";
    auto record = run(std::move(request));
    ASSERT_EQ(record->finalEvent(), "success");
    auto result = parseJson(record->body);
    ASSERT_TRUE(result.IsObject()) << record->body;
    EXPECT_STREQ(result["fields"]["user"].GetString(), "u1");
    EXPECT_STREQ(result["fields"]["n"].GetString(), "3");
    EXPECT_STREQ(result["files"]["image"]["filename"].GetString(), "photo.png");
    EXPECT_STREQ(result["files"]["image"]["content"].GetString(), "PNGDATA");
}

TEST_F(NetworkTest, HeaderLinesAreTrimmedAndTheLastOfANameWins) {
    RequestInfo request = info(server.url("/echo"), GetToMemory);
    // "X-One" is trimmed and the later "x-one" wins in another case. The line without a colon is
    // dropped. The line holding CRLF is dropped whole, so neither X-Split nor X-Injected reaches
    // the server.
    request.headers = {"  X-One :  first  ", "x-one: second", "NoColonHere", "X-Split: a\r\nX-Injected: b",
                       "X-Empty:"};
    // JSON strings and numbers become header values, with 5 sent as "5"; the object value is
    // skipped.
    RequestInfo::setHeadersFromJson(request, R"({"X-Json":"j","X-Num":5,"X-Obj":{}})");
    auto record = run(std::move(request));
    auto echo = parseJson(record->body);
    ASSERT_TRUE(echo.IsObject());
    const auto& headers = echo["headers"];
    ASSERT_TRUE(headers.HasMember("X-One"));
    EXPECT_STREQ(headers["X-One"].GetString(), "second");
    EXPECT_FALSE(headers.HasMember("NoColonHere"));
    EXPECT_FALSE(headers.HasMember("X-Injected"));
    EXPECT_FALSE(headers.HasMember("X-Split"));
    EXPECT_STREQ(headers["X-Json"].GetString(), "j");
    EXPECT_STREQ(headers["X-Num"].GetString(), "5");
    EXPECT_FALSE(headers.HasMember("X-Obj"));
}

TEST_F(NetworkTest, UnsafeMethodTextFailsTheRequest) {
    RequestInfo request = info(server.url("/echo"), Other);
    // A method holding spaces and CRLF ends the request in an error instead of being sent.
    request.method = "GET /other HTTP/1.1\r\nX:";
    EXPECT_EQ(run(std::move(request))->finalEvent(), "error");
}

TEST_F(NetworkTest, UrlEscapesAreKeptAndOtherBytesEncoded) {
    auto record = run(info(server.url("/echo?q=a%20b c&r=%zz"), GetToMemory));
    auto echo = parseJson(record->body);
    ASSERT_TRUE(echo.IsObject());
    // %20 is kept and the space becomes %20; "%zz" is no valid escape, so its "%" becomes %25.
    EXPECT_STREQ(echo["target"].GetString(), "/echo?q=a%20b%20c&r=%25zz");
}

TEST_F(NetworkTest, RedirectsAreFollowedToTheFinalResponse) {
    // Every case ends on this URL, and record->url must report it instead of the URL first
    // requested.
    const std::string absolute = server.url("/redirect/chain?n=0");
    const std::string encoded =
        "http%3A%2F%2F127.0.0.1%3A" + std::to_string(server.port()) + "%2Fredirect%2Fchain%3Fn%3D0";
    // The cases cover absolute targets given encoded in the query, targets relative to the
    // redirect's path, a root-relative target, and a chain of 20. The next test's chain of 21
    // fails, so the redirect limit lies between them.
    const std::vector<std::string> cases = {
        "/redirect/301?to=" + encoded,
        "/redirect/302?to=" + encoded,
        "/redirect/303?to=" + encoded,
        "/redirect/301?to=chain%3Fn%3D0",
        "/redirect/302?to=/redirect/chain%3Fn%3D0",
        "/redirect/303?to=chain%3Fn%3D0",
        "/redirect/chain?n=20",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        auto record = run(info(server.url(path), GetToMemory));
        ASSERT_EQ(record->finalEvent(), "success");
        EXPECT_EQ(record->body, "end");
        EXPECT_EQ(record->url, absolute);
        // Only the final response's head is reported.
        EXPECT_EQ(record->headerCount, 1);
        EXPECT_EQ(record->status, 200);
    }
}

TEST_F(NetworkTest, RedirectLoopsEndWithAnError) {
    // Both fail before any head is reported, since heads of redirect responses are never passed
    // on.
    for (const char* path : {"/redirect/loop", "/redirect/chain?n=21"}) {
        SCOPED_TRACE(path);
        auto record = run(info(server.url(path), GetToMemory));
        EXPECT_EQ(record->finalEvent(), "error");
        EXPECT_EQ(record->headerCount, 0);
    }
}

TEST_F(NetworkTest, SeeOtherAfterPostFetchesTheTargetWithGet) {
    // After a 303, the POST turns into a GET with an empty body.
    auto record = run(info(server.url("/redirect/303?to=/echo"), Post, "payload"));
    auto echo = parseJson(record->body);
    ASSERT_TRUE(echo.IsObject()) << record->body;
    EXPECT_STREQ(echo["method"].GetString(), "GET");
    EXPECT_STREQ(echo["body"].GetString(), "");
}

TEST_F(NetworkTest, ErrorStatusesArriveAsSuccessWithTheirBody) {
    // The board line names the URL without its query's values: a game's token stays out of logs.
    for (auto [path, query, logged, status, body] :
         {std::tuple{"/status/404", "", "", 404, "not found body"},
          std::tuple{"/status/500", "?token=SECRET&v=2", "?token=…&v=…", 500, "server error body"}}) {
        // Each case starts from an empty board log, so exactly its own line is counted.
        SCOPED_TRACE(path);
        context.lines.clear();
        auto record = run(info(server.url(path) + query, GetToMemory));
        // A 404 or 500 is no error event: the head comes, then success with the server's body.
        EXPECT_EQ(record->events, (std::vector<std::string>{"header", "success"}));
        EXPECT_EQ(record->status, status);
        EXPECT_EQ(record->body, body);
        EXPECT_EQ(record->url, server.url(path) + query);
        ASSERT_EQ(context.lines.size(), 1u);
        // Query names stay and their values become "…", while the listener still gets the full
        // URL.
        EXPECT_EQ(context.lines[0], "Network Error: " + server.url(path) + logged +
                                        " Response Code: " + std::to_string(status));
    }
}

TEST_F(NetworkTest, IdleTimeOutEndsAStalledBodyButNotASlowOne) {
    RequestInfo stalled = info(server.url("/stall"), GetToMemory);
    // The time-out is in milliseconds and counts idle time: the stall route sends its head, then
    // nothing.
    stalled.timeout = 300;
    auto record = run(std::move(stalled));
    EXPECT_EQ(record->finalEvent(), "timeout");
    auto json = parseJson(record->json);
    ASSERT_TRUE(json.IsObject()) << record->json;
    EXPECT_EQ(json["url"].GetString(), server.url("/stall"));
    // The timeout JSON carries the status of the head that did arrive.
    EXPECT_EQ(json["code"].GetInt(), 200);

    // Twelve chunks 100 ms apart take longer than the time-out, yet each comes within it.
    RequestInfo slow = info(server.url("/slow?chunks=12&interval=100"), GetToMemory);
    // 12 chunks at 100 ms take about 1200 ms, twice this 600 ms time-out, yet no gap reaches it.
    slow.timeout = 600;
    auto slowRecord = run(std::move(slow));
    EXPECT_EQ(slowRecord->finalEvent(), "success");
    // 1200 bytes over 12 chunks is 100 bytes a chunk.
    EXPECT_EQ(slowRecord->body.size(), 1200u);
}

TEST_F(NetworkTest, DefaultTimeoutOptionAppliesToRequestsWithoutOne) {
    // Reset right after construction, so no later Network picks up this value.
    setOptionString("defaultTimeout", "300");
    Network withDefault(&context, std::make_unique<NoRequestCache>(scratch / "cache"));
    setOptionString("defaultTimeout", "");
    withDefault.init();
    EXPECT_EQ(withDefault.defaultTimeout(), 300u);
    auto record = std::make_shared<ListenerRecord>();
    withDefault.request(info(server.url("/stall"), GetToMemory), std::make_unique<RecordingListener>(record));
    ASSERT_TRUE(runUntil(*tasks, [&] { return record->deletions > 0; }));
    EXPECT_EQ(record->finalEvent(), "timeout");
}

TEST_F(NetworkTest, EveryRequestHasAnEndByDefault) {
    Network plain(&context, std::make_unique<NoRequestCache>(scratch / "plain"));
    // With no options set, the idle time-out is 60000 ms and the synchronous limit 30000 ms.
    EXPECT_EQ(plain.defaultTimeout(), 60000u);
    EXPECT_EQ(plain.syncRequestTimeout(), 30000u);
    setOptionString("defaultTimeout", "0");
    Network never(&context, std::make_unique<NoRequestCache>(scratch / "never"));
    setOptionString("defaultTimeout", "");
    EXPECT_EQ(never.defaultTimeout(), 0u) << "0 still turns the idle time-out off";
}

// A server that takes the request and never answers: the asynchronous request ends at the idle
// time-out, the synchronous one, which holds the main thread, at its limit in all, even with no
// idle time-out at all.
TEST_F(NetworkTest, ServerThatNeverAnswersEndsTheRequestAsTimedOut) {
    // idle gets a 300 ms idle time-out; sync gets no idle time-out but a 300 ms limit for the
    // whole synchronous request.
    setOptionString("defaultTimeout", "300");
    Network idle(&context, std::make_unique<NoRequestCache>(scratch / "idle"));
    setOptionString("defaultTimeout", "0");
    setOptionString("syncRequestTimeout", "300");
    Network sync(&context, std::make_unique<NoRequestCache>(scratch / "sync"));
    setOptionString("defaultTimeout", "");
    setOptionString("syncRequestTimeout", "");
    idle.init();
    sync.init();

    auto asyncRecord = std::make_shared<ListenerRecord>();
    idle.request(info(server.url("/silent"), GetToMemory), std::make_unique<RecordingListener>(asyncRecord));
    ASSERT_TRUE(runUntil(*tasks, [&] { return asyncRecord->deletions > 0; }));
    EXPECT_EQ(asyncRecord->finalEvent(), "timeout");

    // The slow route sends 100 chunks 50 ms apart, about 5000 ms in all, far past the 300 ms total
    // limit, though no idle limit applies.
    for (const char* path : {"/silent", "/slow?chunks=100&interval=50"}) {
        auto syncRecord = std::make_shared<ListenerRecord>();
        sync.requestSync(info(server.url(path), GetToMemory),
                         std::make_unique<RecordingListener>(syncRecord));
        EXPECT_EQ(syncRecord->finalEvent(), "timeout") << path << ": a slow body is ended too, in all";
    }
}

// 64 MB of zeros in about 64 KB of gzip: decoding is streamed, and a body kept in memory stops
// at its limit, failing the request, where it used to grow to the whole (and then arrive empty).
// So does a download its caller reads whole (a page, a script); other downloads go to disk whole.
TEST_F(NetworkTest, DecodedBodyPastItsLimitFailsTheRequest) {
    // 1048576 bytes, i.e. 1 MB, of decoded body may be held in memory.
    setOptionString("maxBodyInMemory", "1048576");
    Network bounded(&context, std::make_unique<NoRequestCache>(scratch / "bounded"));
    setOptionString("maxBodyInMemory", "");
    bounded.init();
    struct Case {
        int size;
        std::int32_t type;
        bool readWhole;
        const char* event;
    };
    // 64 << 20 is 67108864 decoded bytes. It fails kept in memory and fails read whole; 8 << 20
    // bytes to a file not read whole succeeds because it goes to disk.
    const Case cases[] = {
        {64 << 20, GetToMemory, false, "error"}, {1000, GetToMemory, false, "success"},
        {64 << 20, GetToCache, true, "error"},   {1000, GetToCache, true, "success"},
        {8 << 20, GetToCache, false, "success"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.size) + (row.type == GetToMemory ? " in memory" : " to a file") +
                     (row.readWhole ? " read whole" : ""));
        RequestInfo request = info(server.url("/gzip-bomb?size=" + std::to_string(row.size)), row.type);
        request.readWhole = row.readWhole;
        auto record = std::make_shared<ListenerRecord>();
        bounded.request(std::move(request), std::make_unique<RecordingListener>(record));
        ASSERT_TRUE(runUntil(*tasks, [&] { return record->deletions > 0; }));
        EXPECT_EQ(record->finalEvent(), row.event);
        // Even a failed request must never have held more than 1u << 20 bytes of body.
        EXPECT_LE(record->body.size(), 1u << 20);
    }
}

TEST_F(NetworkTest, AbortEndsWithOnAbortAndLeavesNoFile) {
    RequestInfo request = info(server.url("/stall"), GetToFile);
    request.savePath = scratch / "aborted.bin";
    auto [record, id] = start(std::move(request));
    ASSERT_GT(id, 0);
    // Waiting for the head makes sure the body is being received when the abort comes.
    ASSERT_TRUE(runUntil(*tasks, [&] { return record->headerCount > 0; }));
    auto filesOfTheDownload = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            count += entry.path().filename().string().starts_with("aborted.bin") ? 1 : 0;
        }
        return count;
    };
    // The body being received has no name yet.
    EXPECT_EQ(filesOfTheDownload(), 0);
    // The abort still ends in exactly one final event, onAbort, and removes the unfinished body.
    network->abort(id);
    ASSERT_TRUE(runUntil(*tasks, [&] { return record->deletions > 0; }));
    expectSettled(*record);
    EXPECT_EQ(record->finalEvent(), "abort");
    EXPECT_EQ(filesOfTheDownload(), 0);

    // Ids that are finished, never issued or zero do nothing.
    network->abort(id);
    network->abort(0);
    network->abort(-5);
    network->abort(999999);
}

TEST_F(NetworkTest, DownloadsOfOneFileAtOnceEachCompleteIt) {
    // Overlapping bodies: each download writes into its own temp file and ends with the whole file.
    std::vector<std::shared_ptr<ListenerRecord>> records;
    // Four overlapping downloads to one path, each 5 chunks of 100 bytes.
    for (int i = 0; i < 4; ++i) {
        RequestInfo request = info(server.url("/slow?chunks=5&interval=40"), GetToFile);
        request.savePath = scratch / "shared.bin";
        auto [record, id] = start(std::move(request));
        ASSERT_GT(id, 0);
        records.push_back(record);
    }
    for (auto& record : records) {
        ASSERT_TRUE(runUntil(*tasks, [&] { return record->deletions > 0; }));
        EXPECT_EQ(record->finalEvent(), "success");
    }
    // Whichever download publishes last, the file holds one whole 500-byte body, not a mix of
    // bodies.
    EXPECT_EQ(std::filesystem::file_size(scratch / "shared.bin"), 500u);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        EXPECT_EQ(entry.path().filename().string().find("#temp"), std::string::npos) << entry.path();
    }
}

TEST_F(NetworkTest, PauseAndResumeCompleteTheFileWhetherTheServerSends206Or200) {
    // Run once with the server honouring Range, answering 206, and once ignoring it, answering
    // 200; both must end with a complete file.
    for (const char* query : {"", "&ignoreRange=1"}) {
        SCOPED_TRACE(query);
        RequestInfo request =
            info(server.url(std::string("/bytes?size=50000&stallAfter=1000") + query), GetToFile);
        request.savePath = scratch / "resumed.bin";
        request.timeout = 20000;
        auto [record, id] = start(std::move(request));
        // The server stalls after 1000 bytes, so only the pause and resume can move the download
        // on.
        ASSERT_TRUE(runUntil(*tasks, [&] { return record->lastLoaded >= 1000; }));
        network->pause();
        network->resume();
        // Without the Range request the server would stall again and the test would hang.
        ASSERT_TRUE(runUntil(*tasks, [&] { return record->deletions > 0; }));
        expectSettled(*record);
        EXPECT_EQ(record->finalEvent(), "success");
        const std::string file = readFileText(scratch / "resumed.bin");
        EXPECT_EQ(file.size(), 50000u);
        EXPECT_TRUE(file == testPayload(50000)) << "the file differs from the payload";
        // The listener hears one head with status 200 even when the resumed response is a 206.
        EXPECT_EQ(record->headerCount, 1);
        EXPECT_EQ(record->status, 200);
    }
}

TEST_F(NetworkTest, AbortWhilePausedReportsTheAbort) {
    RequestInfo request = info(server.url("/stall"), GetToMemory);
    auto [record, id] = start(std::move(request));
    ASSERT_TRUE(runUntil(*tasks, [&] { return record->headerCount > 0; }));
    network->pause();
    // The abort comes while the transfer is paused and must still produce onAbort.
    network->abort(id);
    ASSERT_TRUE(runUntil(*tasks, [&] { return record->deletions > 0; }));
    expectSettled(*record);
    EXPECT_EQ(record->finalEvent(), "abort");
    network->resume();
}

TEST_F(NetworkTest, SyncRequestsFinishBeforeTheyReturnWithTheRealHead) {
    struct Case {
        const char* path;
        std::int32_t type;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"/bytes?size=3", GetToMemory, 200, "aho"},
        {"/redirect/chain?n=3", GetToMemory, 200, "end"},
        {"/status/404", GetToMemory, 404, "not found body"},
        {"/status/404", GetToFile, 404, "not found body"},
        {"/status/500", GetToMemory, 500, "server error body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " type " + std::to_string(c.type));
        RequestInfo request = info(server.url(c.path), c.type);
        // Only the file type gets a save path; memory types take the body into the record.
        request.savePath = c.type == GetToFile ? std::string(scratch / "sync.bin") : std::string();
        auto record = std::make_shared<ListenerRecord>();
        // requestSync returns -1 and has run every callback by then, since the record is checked
        // with no pumping.
        EXPECT_EQ(network->requestSync(std::move(request), std::make_unique<RecordingListener>(record)), -1);
        expectSettled(*record);
        // The head comes as on the asynchronous road: once, with the final response's status.
        EXPECT_EQ(record->events, (std::vector<std::string>{"header", "success"}));
        EXPECT_EQ(record->status, c.status);
        auto headers = parseJson(record->headerJson);
        ASSERT_TRUE(headers.IsObject()) << record->headerJson;
        // Content-Length shows that the real response head was passed on, not an empty one.
        EXPECT_TRUE(headers.HasMember("Content-Length")) << record->headerJson;
        // A 404 body is still written to the file for the file type.
        EXPECT_EQ(c.type == GetToFile ? readFileText(record->path) : record->body, c.body);
    }
    // Nothing was left behind for the main thread.
    tasks->runMainCallbacks();
}

TEST_F(NetworkTest, CancelAllDropsEveryRequestSilently) {
    auto stalled = start(info(server.url("/stall"), GetToMemory)).record;
    RequestInfo toFile = info(server.url("/bytes?size=5000&stallAfter=1000"), GetToFile);
    toFile.savePath = scratch / "cancelled.bin";
    auto partial = start(std::move(toFile)).record;
    // Both stalled transfers have sent their heads, so they are mid-body when cancelled.
    ASSERT_TRUE(runUntil(*tasks, [&] { return stalled->headerCount > 0 && partial->headerCount > 0; }));
    // Started only now and given time to finish unheard: its events wait in the queue (or it is
    // still running) when everything is cancelled; either way it must stay silent.
    auto quick = start(info(server.url("/echo"), GetToMemory)).record;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // cancelAll deletes every listener at once, without pumping and with no final event.
    network->cancelAll();
    for (const auto& record : {stalled, partial, quick}) {
        EXPECT_EQ(record->finals, 0);
        EXPECT_EQ(record->deletions, 1);
    }
    // A request after cancelAll starts nothing and hears nothing; so does a synchronous one.
    auto late = start(info(server.url("/echo"), GetToMemory));
    // request returns -1 after cancelAll.
    EXPECT_EQ(late.id, -1);
    auto lateSync = std::make_shared<ListenerRecord>();
    network->requestSync(info(server.url("/echo"), GetToMemory),
                         std::make_unique<RecordingListener>(lateSync));
    // About 100 ms of pumping gives any queued event a chance to arrive; none may.
    for (int i = 0; i < 50; ++i) {
        tasks->runMainCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (const auto& record : {stalled, partial, quick, late.record, lateSync}) {
        EXPECT_EQ(record->finals, 0);
        EXPECT_EQ(record->deletions, 1);
    }
}

TEST_F(NetworkTest, TempFileThatCannotBeMadeIsAnError) {
    // A plain file named "plain" makes a folder below it impossible, so the temp file cannot be
    // created.
    std::ofstream(scratch / "plain", std::ios::binary) << "x";
    const std::string path = scratch / "plain/below/file.bin";
    RequestInfo request = info(server.url("/echo"), GetToFile);
    request.savePath = path;
    auto record = run(std::move(request));
    EXPECT_EQ(record->finalEvent(), "error");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(NetworkTest, CookiesSetByOneTransferGoWithTheNext) {
    // Cookies set by one transfer are kept by this Network and sent with its next request.
    run(info(server.url("/set-cookie?value=abc"), GetToMemory));
    auto record = run(info(server.url("/echo"), GetToMemory));
    auto echo = parseJson(record->body);
    ASSERT_TRUE(echo.IsObject());
    ASSERT_TRUE(echo["headers"].HasMember("Cookie"));
    EXPECT_STREQ(echo["headers"]["Cookie"].GetString(), "session=abc");
}

}  // namespace
}  // namespace tavix::test
