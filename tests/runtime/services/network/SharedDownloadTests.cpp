#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "runtime/services/files/FileSystem.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/ResourceRequestCache.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/TestHttpServer.h"

namespace tavix::test {
namespace {

constexpr const char* kBody = "RIFF-pop-sound";
constexpr size_t kStreamBytes = 512 * 1024;
// At 16 KiB every 10 ms this takes about 20 s to send: an abort that does not stop the transfer
// shows as an answer sent whole.
constexpr size_t kTrickleBytes = 32 * 1024 * 1024;

// Identical requests into the cache while one download runs: the server counts the transfers of
// each file and holds every answer until the test releases it.
class SharedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tasks.init());
        FileSystem::shared().setWorkDirectory(scratch.path());
        // Half the body, then the rest once the test releases it (added before the route below:
        // routes match in the order they were added).
        server.server().Get("/game/stream.bin", [this](const httplib::Request&, httplib::Response& response) {
            countRequest("stream.bin");
            response.set_content_provider(
                kStreamBytes, "application/octet-stream",
                [this](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset >= kStreamBytes / 2) {
                        for (int i = 0; i < 4000 && !released && server.pause(std::chrono::milliseconds(5));
                             ++i) {
                        }
                    }
                    const std::string half(kStreamBytes / 2, 'x');
                    return sink.write(half.data(), half.size());
                });
        });
        // A large body sent slowly until the test releases it; the server notes how each answer
        // ended, so a test sees whether an abort closed the connection or the body ran to its end.
        server.server().Get("/game/trickle.bin", [this](const httplib::Request&, httplib::Response& response) {
            countRequest("trickle.bin");
            response.set_content_provider(
                kTrickleBytes, "application/octet-stream",
                [this](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0 && !released && !server.pause(std::chrono::milliseconds(10))) {
                        return false;
                    }
                    const std::string piece(std::min<size_t>(16 * 1024, kTrickleBytes - offset), 't');
                    return sink.write(piece.data(), piece.size());
                },
                [this](bool whole) { ++(whole ? tricklesSent : tricklesCut); });
        });
        server.server().Get("/game/hop.bin", [this](const httplib::Request&, httplib::Response& response) {
            countRequest("hop.bin");
            response.set_redirect("/game/trickle.bin?hop");
        });
        server.server().Get(R"(/game/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            countRequest(request.matches[1]);
            // Bounded: the test releases the answer or stops the server.
            for (int i = 0; i < 4000 && !released && server.pause(std::chrono::milliseconds(5)); ++i) {
            }
            response.set_header("Cache-Control", "max-age=60");
            response.set_content(kBody, "audio/wav");
        });
        ASSERT_TRUE(server.start());
        auto cache = std::make_unique<ResourceRequestCache>(0);
        cache->resources().setBaseUrl(server.url("/game/index.html").c_str());
        network = std::make_unique<Network>(&board, std::move(cache));
        network->init();
    }

    void TearDown() override {
        released = true;
        network.reset();
        server.stop();
        FileSystem::shared().reset();
    }

    struct Started {
        std::int32_t id;
        std::shared_ptr<ListenerRecord> record;
    };

    Started fetch(const std::string& file, const std::function<void(RequestInfo&)>& adjust = {}) {
        RequestInfo info;
        info.url = file;
        info.type = GetToCache;
        if (adjust) {
            adjust(info);
        }
        auto record = std::make_shared<ListenerRecord>();
        std::int32_t id = network->request(std::move(info), std::make_unique<RecordingListener>(record));
        return {id, record};
    }

    bool allDeleted(const std::vector<Started>& started) {
        return runUntil(tasks, [&] {
            for (const Started& one : started) {
                if (one.record->deletions == 0) {
                    return false;
                }
            }
            return true;
        });
    }

    void countRequest(const std::string& file) {
        std::lock_guard lock(mutex);
        ++requests[file];
    }

    int transfers(const std::string& file) {
        std::lock_guard lock(mutex);
        return requests[file];
    }

    AsyncTaskSystem tasks;
    BoardLogContext board;
    ScratchDir scratch;
    TestHttpServer server;
    std::unique_ptr<Network> network;
    std::mutex mutex;
    std::map<std::string, int> requests;
    std::atomic<bool> released{false};
    // Trickled answers that went out whole, and ones cut short by a closed connection.
    std::atomic<int> tricklesSent{0};
    std::atomic<int> tricklesCut{0};
};

TEST_F(SharedDownloadTest, IdenticalRequestsShareOneTransferAndALaterOneIsAnsweredFromTheCache) {
    std::vector<Started> started;
    for (int i = 0; i < 4; ++i) {
        started.push_back(fetch("pop.wav"));
        EXPECT_GT(started.back().id, 0);
    }
    released = true;
    ASSERT_TRUE(allDeleted(started));
    EXPECT_EQ(transfers("pop.wav"), 1);
    for (const Started& one : started) {
        EXPECT_EQ(one.record->events, (std::vector<std::string>{"header", "success"}));
        EXPECT_EQ(one.record->deletions, 1);
        EXPECT_EQ(one.record->status, 200);
        EXPECT_NE(one.record->headerJson.find("max-age=60"), std::string::npos) << one.record->headerJson;
        EXPECT_EQ(one.record->url, server.url("/game/pop.wav"));
        EXPECT_EQ(one.record->path, started[0].record->path);
    }
    EXPECT_EQ(readFileText(started[0].record->path), kBody);

    Started later = fetch("pop.wav");
    EXPECT_EQ(later.id, -1);
    ASSERT_TRUE(allDeleted({later}));
    EXPECT_EQ(later.record->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(later.record->path, started[0].record->path);
    EXPECT_EQ(transfers("pop.wav"), 1);
}

TEST_F(SharedDownloadTest, AFailureReachesEveryWaiterOnceAndTheNextRequestDownloadsAgain) {
    auto quick = [](RequestInfo& info) { info.timeout = 300; };
    std::vector<Started> started = {fetch("slow.wav", quick), fetch("slow.wav", quick), fetch("slow.wav", quick)};
    ASSERT_TRUE(allDeleted(started));
    EXPECT_EQ(transfers("slow.wav"), 1);
    for (const Started& one : started) {
        EXPECT_EQ(one.record->events, (std::vector<std::string>{"timeout"}));
        EXPECT_NE(one.record->json.find("slow.wav"), std::string::npos) << one.record->json;
        EXPECT_EQ(one.record->deletions, 1);
    }

    // Logged once for the one transfer, not once per waiter.
    EXPECT_EQ(
        std::count_if(board.lines.begin(), board.lines.end(),
                      [](const std::string& line) { return line.find("slow.wav") != std::string::npos; }),
        1)
        << ::testing::PrintToString(board.lines);

    released = true;
    Started retry = fetch("slow.wav", quick);
    ASSERT_TRUE(allDeleted({retry}));
    EXPECT_EQ(retry.record->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(transfers("slow.wav"), 2);
}

// Every waiter follows the transfer as the first request does: the head, then progress up to the
// whole body, then the final event; one that joined after the head hears it before any progress.
TEST_F(SharedDownloadTest, EveryWaiterHearsTheHeadAndProgressOfTheSharedTransfer) {
    std::vector<Started> started = {fetch("stream.bin"), fetch("stream.bin")};
    ASSERT_TRUE(runUntil(tasks, [&] { return started[0].record->headerCount > 0; }));
    started.push_back(fetch("stream.bin"));
    released = true;
    ASSERT_TRUE(allDeleted(started));
    EXPECT_EQ(transfers("stream.bin"), 1);
    for (size_t i = 0; i < started.size(); ++i) {
        const ListenerRecord& record = *started[i].record;
        EXPECT_EQ(record.events, (std::vector<std::string>{"header", "success"})) << i;
        EXPECT_EQ(record.status, 200) << i;
        EXPECT_GT(record.progressCount, 0) << i;
        EXPECT_EQ(record.progressBeforeHeader, 0) << i;
        EXPECT_EQ(record.lastLoaded, static_cast<std::int64_t>(kStreamBytes)) << i;
    }
}

TEST_F(SharedDownloadTest, AbortingSomeWaitersLeavesTheOthersTheirDownload) {
    // The first request carries the transfer; aborting it and one joiner must not stop it.
    std::vector<Started> started = {fetch("pop.wav"), fetch("pop.wav"), fetch("pop.wav")};
    ASSERT_TRUE(runUntil(tasks, [&] { return transfers("pop.wav") == 1; }));
    network->abort(started[0].id);
    network->abort(started[1].id);
    released = true;
    ASSERT_TRUE(allDeleted(started));
    EXPECT_EQ(started[0].record->events, (std::vector<std::string>{"abort"}));
    EXPECT_EQ(started[1].record->events, (std::vector<std::string>{"abort"}));
    EXPECT_EQ(started[2].record->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(readFileText(started[2].record->path), kBody);
    EXPECT_EQ(transfers("pop.wav"), 1);
}

TEST_F(SharedDownloadTest, WhenEveryWaiterAbortsTheTransferStopsAndNobodyJoinsIt) {
    std::vector<Started> started = {fetch("gone.wav"), fetch("gone.wav")};
    ASSERT_TRUE(runUntil(tasks, [&] { return transfers("gone.wav") == 1; }));
    network->abort(started[1].id);
    network->abort(started[0].id);
    Started fresh = fetch("gone.wav");
    released = true;
    ASSERT_TRUE(allDeleted(started));
    ASSERT_TRUE(allDeleted({fresh}));
    for (const Started& one : started) {
        EXPECT_EQ(one.record->events, (std::vector<std::string>{"abort"}));
        EXPECT_EQ(one.record->deletions, 1);
    }
    EXPECT_EQ(fresh.record->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_EQ(transfers("gone.wav"), 2);
}

TEST_F(SharedDownloadTest, RequestsThatMayGetADifferentAnswerDownloadOnTheirOwn) {
    struct Case {
        const char* file;
        std::function<void(RequestInfo&)> adjust;
    };
    const std::vector<Case> cases = {
        {"header.wav", [](RequestInfo& info) { info.headers.push_back("X-Player: 2"); }},
        {"whole.wav", [](RequestInfo& info) { info.readWhole = true; }},
        {"timeout.wav", [](RequestInfo& info) { info.timeout = 5000; }},
        {"memory.wav", [](RequestInfo& info) { info.type = GetToMemory; }},
    };
    std::vector<Started> started;
    for (const Case& one : cases) {
        started.push_back(fetch(one.file));
        started.push_back(fetch(one.file, one.adjust));
    }
    released = true;
    ASSERT_TRUE(allDeleted(started));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(transfers(cases[i].file), 2) << cases[i].file;
        EXPECT_EQ(started[2 * i].record->finalEvent(), "success") << cases[i].file;
        EXPECT_EQ(started[2 * i + 1].record->finalEvent(), "success") << cases[i].file;
    }
}

// An aborted request stops its transfer: the server sees the connection closed long before the
// body could have been sent, the listener hears nothing after its abort, nothing half-received
// answers the next request, and that request downloads the whole body.
TEST_F(SharedDownloadTest, AbortStopsTheTransferAndTheNextRequestDownloadsAgain) {
    struct Case {
        const char* name;
        std::int32_t type;
    };
    const Case cases[] = {{"cache", GetToCache}, {"file", GetToFile}, {"memory", GetToMemory}};
    int expectedTransfers = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        released = false;
        tricklesCut = 0;
        const std::string savePath = scratch / (std::string(row.name) + ".bin");
        auto adjust = [&](RequestInfo& info) {
            info.type = row.type;
            if (row.type == GetToFile) {
                info.savePath = savePath;
            }
        };
        const std::string url = std::string("trickle.bin?") + row.name;
        Started aborted = fetch(url, adjust);
        ASSERT_GT(aborted.id, 0);
        ASSERT_TRUE(runUntil(tasks, [&] { return aborted.record->lastLoaded > 0; }));
        network->abort(aborted.id);
        const int progressAtAbort = aborted.record->progressCount;
        ASSERT_TRUE(runUntil(tasks, [&] { return tricklesCut + tricklesSent > 0; }));
        EXPECT_EQ(tricklesCut, 1);
        EXPECT_EQ(tricklesSent, 0);
        ASSERT_TRUE(allDeleted({aborted}));
        EXPECT_EQ(aborted.record->events, (std::vector<std::string>{"header", "abort"}));
        EXPECT_EQ(aborted.record->progressCount, progressAtAbort);
        EXPECT_FALSE(std::filesystem::exists(savePath));

        released = true;
        Started next = fetch(url, adjust);
        ASSERT_TRUE(allDeleted({next}));
        EXPECT_EQ(next.record->events, (std::vector<std::string>{"header", "success"}));
        const size_t received = row.type == GetToMemory ? next.record->body.size()
                                                        : std::filesystem::file_size(next.record->path);
        EXPECT_EQ(received, kTrickleBytes);
        expectedTransfers += 2;
        EXPECT_EQ(transfers("trickle.bin"), expectedTransfers);
        tricklesSent = 0;
    }
}

// A shared transfer runs on while any waiter still wants it, and stops once none does.
TEST_F(SharedDownloadTest, AbortedWaitersStopASharedTransferOnlyWhenNoneIsLeft) {
    struct Case {
        const char* name;
        std::vector<size_t> aborted;
    };
    const Case cases[] = {{"first-aborted", {0}}, {"later-aborted", {1}}, {"both-aborted", {1, 0}},
                          {"first-then-later-aborted", {0, 1}}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        released = false;
        tricklesCut = 0;
        tricklesSent = 0;
        const int before = transfers("trickle.bin");
        // A URL of its own: the file a case downloads answers later requests from the cache.
        const std::string url = std::string("trickle.bin?") + row.name;
        std::vector<Started> started = {fetch(url), fetch(url)};
        ASSERT_TRUE(runUntil(tasks, [&] { return started[1].record->lastLoaded > 0; }));
        for (size_t index : row.aborted) {
            network->abort(started[index].id);
        }
        if (row.aborted.size() == started.size()) {
            ASSERT_TRUE(runUntil(tasks, [&] { return tricklesCut > 0; }));
            ASSERT_TRUE(allDeleted(started));
            for (const Started& one : started) {
                EXPECT_EQ(one.record->events, (std::vector<std::string>{"header", "abort"}));
            }
        } else {
            const size_t kept = row.aborted[0] == 0 ? 1 : 0;
            // The body keeps coming for the one still waiting.
            const std::int64_t loaded = started[kept].record->lastLoaded;
            ASSERT_TRUE(runUntil(tasks, [&] { return started[kept].record->lastLoaded > loaded + 64 * 1024; }));
            EXPECT_EQ(tricklesCut, 0);
            released = true;
            ASSERT_TRUE(allDeleted(started));
            EXPECT_EQ(started[row.aborted[0]].record->events, (std::vector<std::string>{"header", "abort"}));
            EXPECT_EQ(started[kept].record->events, (std::vector<std::string>{"header", "success"}));
            EXPECT_EQ(std::filesystem::file_size(started[kept].record->path), kTrickleBytes);
            EXPECT_EQ(tricklesSent, 1);
        }
        EXPECT_EQ(transfers("trickle.bin"), before + 1);
    }
}

// An abort that arrives while the answer of a redirect is on its way to the main thread: the next
// hop never starts, and the listener hears only its abort.
TEST_F(SharedDownloadTest, AbortBetweenRedirectHopsStartsNoFurtherTransfer) {
    for (std::int32_t type : {GetToCache, GetToMemory}) {
        SCOPED_TRACE(type);
        const int hopsBefore = transfers("hop.bin");
        const int tricklesBefore = transfers("trickle.bin");
        Started started = fetch("hop.bin", [type](RequestInfo& info) { info.type = type; });
        ASSERT_GT(started.id, 0);
        // Main-thread events wait until the callbacks run, so the redirect's outcome is held back.
        for (int i = 0; i < 2000 && transfers("hop.bin") == hopsBefore; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(transfers("hop.bin"), hopsBefore + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        network->abort(started.id);
        ASSERT_TRUE(allDeleted({started}));
        EXPECT_EQ(started.record->events, (std::vector<std::string>{"abort"}));
        // Whatever may still be posted runs before the count is read.
        tasks.runMainCallbacks();
        EXPECT_EQ(transfers("trickle.bin"), tricklesBefore);
    }
}

}  // namespace
}  // namespace tavix::test
