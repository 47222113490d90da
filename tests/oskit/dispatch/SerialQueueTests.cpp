#include "oskit/dispatch/SerialQueue.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oskit {
namespace {

// Long enough for any block of these tests on a loaded machine; a wait that ends by it failed.
constexpr std::chrono::milliseconds kWait{10000};

TEST(SerialQueueTest, RunsBlocksInOrderOnItsOwnThread) {
    SerialQueue queue("order");
    EXPECT_EQ(queue.label(), "order");
    EXPECT_FALSE(queue.isQueueThread());
    std::vector<int> ran;
    std::atomic<bool> allOnQueueThread{true};
    for (int i = 0; i < 1000; ++i) {
        queue.async([&, i] {
            if (!queue.isQueueThread()) {
                allOnQueueThread = false;
            }
            ran.push_back(i);
        });
    }
    ASSERT_TRUE(queue.sync([] {}, kWait));  // everything queued before it has run
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(ran[i], i);
    }
    EXPECT_TRUE(allOnQueueThread.load());
}

TEST(SerialQueueTest, RunsOneBlockAtATime) {
    SerialQueue queue("one at a time");
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                queue.async([&] {
                    int now = ++running;
                    int seen = maxRunning.load();
                    while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
                    }
                    --running;
                });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    ASSERT_TRUE(queue.sync([] {}, kWait));
    EXPECT_EQ(maxRunning.load(), 1);
}

TEST(SerialQueueTest, SyncWaitsForTheBlockAndSeesItsEffects) {
    SerialQueue queue("sync");
    int value = 0;  // touched on the queue's thread only, read after sync returns
    queue.async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        value = 1;
    });
    ASSERT_TRUE(queue.sync([&] { value *= 10; }, kWait));
    EXPECT_EQ(value, 10);
}

// A sync whose block cannot run in time answers false instead of waiting on: a block still queued
// then never runs, and one already running finishes on the queue afterwards.
TEST(SerialQueueTest, SyncGivesUpAfterItsTimeout) {
    SerialQueue queue("deadline");
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    auto held = [&] {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
    };
    auto letGo = [&] {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        cv.notify_all();
    };
    std::atomic<int> ran{0};
    queue.async(held);
    EXPECT_FALSE(queue.sync([&] { ++ran; }, std::chrono::milliseconds(20))) << "behind a held block";
    letGo();
    ASSERT_TRUE(queue.sync([] {}, kWait));
    EXPECT_EQ(ran.load(), 0) << "a block the caller gave up on before it started";

    // Whether this one had started when the caller gave up is up to the scheduler; either way it
    // runs whole or not at all, and the wait's state outlives the call that gave up on it.
    release = false;
    std::atomic<bool> started{false};
    EXPECT_FALSE(queue.sync(
        [&] {
            started = true;
            held();
            ++ran;
        },
        std::chrono::milliseconds(20)))
        << "a block that does not finish in time";
    letGo();
    ASSERT_TRUE(queue.sync([] {}, kWait));
    EXPECT_EQ(ran.load(), started ? 1 : 0);
}

TEST(SerialQueueTest, SyncFromItsOwnThreadRunsInline) {
    SerialQueue queue("reentrant");
    std::vector<std::string> ran;
    bool innerRan = false;
    ASSERT_TRUE(queue.sync(
        [&] {
            ran.push_back("outer");
            // Would deadlock if it queued.
            innerRan = queue.sync([&] { ran.push_back("inner"); }, std::chrono::milliseconds(0));
            ran.push_back("after inner");
        },
        kWait));
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner", "after inner"}));
}

TEST(SerialQueueTest, SyncFromSeveralThreads) {
    SerialQueue queue("many syncs");
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                EXPECT_TRUE(queue.sync([&] { ++counter; }, kWait));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(queue.sync([] {}, kWait));
    EXPECT_EQ(counter, 400);
}

TEST(SerialQueueTest, DestructorRunsWhatIsQueuedThenJoins) {
    std::vector<int> ran;
    {
        SerialQueue queue("drain");
        queue.async([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        for (int i = 0; i < 100; ++i) {
            queue.async([&ran, i] { ran.push_back(i); });
        }
        // Blocks queued by blocks while it drains run too.
        queue.async([&] { queue.async([&ran] { ran.push_back(100); }); });
    }
    ASSERT_EQ(ran.size(), 101u);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(ran[i], i);
    }
}

TEST(SerialQueueTest, AsyncOrRunHereRunsOnTheCallerOnlyWhileTheQueueIsIdle) {
    SerialQueue queue("run here");
    // Idle: the block runs at once, on the caller, as a block of the queue.
    bool ranHere = false;
    queue.asyncOrRunHere([&] { ranHere = queue.isQueueThread(); });
    EXPECT_TRUE(ranHere);
    EXPECT_FALSE(queue.isQueueThread());

    // Busy: the caller does not wait, and the block runs after the one running, on the queue.
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool release = false;
    std::vector<std::string> ran;
    queue.async([&] {
        std::unique_lock lock(mutex);
        started = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        ran.push_back("first");
    });
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return started; });
    }
    const auto caller = std::this_thread::get_id();
    std::thread::id secondThread;
    queue.asyncOrRunHere([&] {
        secondThread = std::this_thread::get_id();
        ran.push_back("second");
    });
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(ran.empty());
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(queue.sync([] {}, kWait));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_NE(secondThread, caller);

    // Blocks queued while a caller runs one wait for it, then run in order on the queue. (A fresh
    // queue is idle for sure: the one above may still be finishing its last block.)
    SerialQueue idle("idle");
    ran.clear();
    idle.asyncOrRunHere([&] {
        idle.async([&] { ran.push_back("queued meanwhile"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ran.push_back("on the caller");
    });
    ASSERT_TRUE(idle.sync([] {}, kWait));
    EXPECT_EQ(ran, (std::vector<std::string>{"on the caller", "queued meanwhile"}));
}

TEST(SerialQueueTest, DestroyingAnIdleQueue) {
    auto queue = std::make_unique<SerialQueue>("idle");
    queue.reset();
    SUCCEED();
}

TEST(SerialQueueTest, ThreadIsNamedAfterTheLabelCutTo15Characters) {
    const std::pair<const char*, const char*> cases[] = {{"com.example.decoder.images", "com.example.dec"},
                                                         {"short", "short"}};
    for (const auto& [label, expected] : cases) {
        std::string name;
        SerialQueue queue(label);
        ASSERT_TRUE(queue.sync(
            [&] {
                char buffer[64] = {};
                pthread_getname_np(pthread_self(), buffer, sizeof buffer);
                name = buffer;
            },
            kWait));
        EXPECT_EQ(name, expected);
    }
}

}  // namespace
}  // namespace oskit
