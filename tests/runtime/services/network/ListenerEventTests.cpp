#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/services/network/ListenerEventQueue.h"
#include "runtime/services/network/Network.h"
#include "runtime/services/network/NoRequestCache.h"
#include "tests/runtime/services/network/NetworkFixture.h"
#include "tests/runtime/services/network/NetworkTestSupport.h"
#include "tests/support/HttpTestRoutes.h"

namespace tavix::test {
namespace {

class ListenerEventTest : public NetworkFixture {
protected:
    std::shared_ptr<ListenerRecord> download(const std::string& url, const std::string& savePath) {
        RequestInfo info;
        info.url = url;
        info.type = GetToFile;
        info.savePath = savePath;
        auto record = std::make_shared<ListenerRecord>();
        network->request(std::move(info), std::make_unique<RecordingListener>(record));
        return record;
    }
};

// Many transfers finishing together share their way to the main thread; each listener still hears
// its own head, then its one final event, and is deleted once.
TEST_F(ListenerEventTest, ABurstOfDownloadsHearsEachHeadBeforeItsOneFinalEvent) {
    // No more than the test server serves at once.
    constexpr int kCount = 8;
    std::vector<std::shared_ptr<ListenerRecord>> records;
    for (int i = 0; i < kCount; ++i) {
        records.push_back(download(server.url("/bytes?size=" + std::to_string(1000 + i)),
                                   scratch / ("burst/" + std::to_string(i))));
    }
    ASSERT_TRUE(runUntil(*tasks, [&] {
        for (const auto& record : records) {
            if (record->deletions == 0) {
                return false;
            }
        }
        return true;
    }));
    for (int i = 0; i < kCount; ++i) {
        const ListenerRecord& record = *records[i];
        EXPECT_EQ(record.events, (std::vector<std::string>{"header", "success"})) << i;
        EXPECT_EQ(record.status, 200) << i;
        EXPECT_EQ(record.deletions, 1) << i;
        EXPECT_EQ(record.lastLoaded, 1000 + i) << i;
        EXPECT_EQ(readFileText(record.path), testPayload(1000 + i)) << i;
    }
}

// Events waiting for a main-thread queue that goes away go with it (its posted steps are dropped),
// and the events of later transfers reach the new queue.
TEST_F(ListenerEventTest, EventsOfANewMainQueueArriveAfterTheOldOneDroppedItsSteps) {
    const std::string firstPath = scratch / "first";
    auto first = download(server.url("/bytes?size=100"), firstPath);
    // The file is in place just before the completion is queued; no main-thread step runs here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(firstPath) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tasks = std::make_unique<AsyncTaskSystem>();
    ASSERT_TRUE(tasks->init());

    auto second = download(server.url("/bytes?size=200"), scratch / "second");
    ASSERT_TRUE(runUntil(*tasks, [&] { return second->deletions > 0; }));
    EXPECT_EQ(second->events, (std::vector<std::string>{"header", "success"}));
    EXPECT_LE(first->finals, 1);
}

// The network thread's events wait for the end of its pass, so that a pass finishing many
// transfers wakes the main thread once; events of other threads are posted at once.
TEST_F(ListenerEventTest, ThePassThreadsEventsArePostedAtThePassEnd) {
    tasks->runMainCallbacks();
    auto queue = std::make_shared<ListenerEventQueue>(*network);
    bool postedInPass = true;
    bool postedAtEnd = false;
    std::thread pass([&] {
        queue->endPass();
        queue->pushComplete({}, TaskResult::Done);
        queue->pushComplete({}, TaskResult::Failed);
        postedInPass = AsyncTaskSystem::waitForMainCallbacks(std::chrono::milliseconds(0));
        queue->endPass();
        postedAtEnd = AsyncTaskSystem::waitForMainCallbacks(std::chrono::milliseconds(0));
    });
    pass.join();
    EXPECT_FALSE(postedInPass);
    EXPECT_TRUE(postedAtEnd);
    tasks->runMainCallbacks();

    queue->pushComplete({}, TaskResult::Done);
    EXPECT_TRUE(AsyncTaskSystem::waitForMainCallbacks(std::chrono::milliseconds(0)));
    tasks->runMainCallbacks();
}

}  // namespace
}  // namespace tavix::test
