/*
 * Tests the worker pool and the main-thread queue of AsyncTaskSystem. Work posted to the system
 * goes to one of four worker threads. Its completion, and anything passed to postToMain, waits on
 * a main-thread queue that runMainCallbacks or update drains under a time budget read from an
 * injectable clock. Tests hold workers busy with latches so queue lengths and timing are under
 * their control. Shared-pointer tokens captured in posted functions show, by their use count,
 * whether dropped work was destroyed, and a system built after another must run nothing the old
 * one left.
 */
#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/TaskWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavix {
namespace {

// Runs main-thread functions until `done` holds; false when it never does (a generous guard
// against hanging, not a timing expectation).
bool runUntil(AsyncTaskSystem& system, const std::function<bool()>& done) {
    // Twenty seconds only guards against a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        system.runMainCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void waitUntil(const std::function<bool()>& done) {
    // No deadline here: callers wait only on work that has already been released.
    while (!done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int threadsNamed(const std::string& name) {
    int count = 0;
    // Linux lists each thread of the process under /proc/self/task, with its name in comm.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) {
            ++count;
        }
    }
    return count;
}

// Threads named `name` left once joined threads are gone: the kernel removes a thread's entry a
// moment after it wakes the join, so a joined thread can still be listed right after the join.
int threadsNamedAfterJoin(const std::string& name) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = threadsNamed(name);
    // Polls for up to five seconds and returns whatever count is left when time runs out.
    while (count > 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = threadsNamed(name);
    }
    return count;
}

TEST(TaskWorkerPool, PostGoesToFirstWorkerWithStrictlyShortestQueue) {
    struct Case {
        const char* name;
        std::vector<size_t> queued;
        size_t expected;
    };
    // The chosen worker is the first whose queue is strictly shorter than every earlier one. With
    // 2,1,1,3 worker 1 beats the equal worker 2, and with 1,0,0,0 worker 1 is chosen.
    const Case cases[] = {
        {"all idle: first", {0, 0, 0, 0}, 0},
        {"two shortest: earlier", {2, 1, 1, 3}, 1},
        {"ties after a longer first", {1, 0, 0, 0}, 1},
        {"only the last is shorter", {3, 3, 3, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsyncTaskSystem system;
        ASSERT_TRUE(system.init());
        ASSERT_EQ(TaskWorkerPool::workerCount(), 4u);

        // Each worker sits in a running work, so queue lengths only change by posting.
        std::latch started(4);
        // release holds the workers in place until the checks are done.
        std::latch release(1);
        for (size_t i = 0; i < 4; ++i) {
            TaskWorkerPool::worker(i)->post(
                [&] {
                    started.count_down();
                    release.wait();
                },
                nullptr, nullptr);
        }
        // Waiting for all four to start keeps the blocking work out of the queue counts.
        started.wait();
        for (size_t i = 0; i < 4; ++i) {
            for (size_t n = 0; n < c.queued[i]; ++n) {
                TaskWorkerPool::worker(i)->post([] {}, nullptr, nullptr);
            }
        }

        AsyncTaskSystem::post([] {}, nullptr, nullptr);

        for (size_t i = 0; i < 4; ++i) {
            // Only the expected worker's queue grows by one.
            EXPECT_EQ(TaskWorkerPool::worker(i)->queuedWorkCount(), c.queued[i] + (i == c.expected ? 1 : 0))
                << "worker " << i;
        }
        // Without the release the workers stay blocked, and destroying the system at the end of
        // the iteration would wait on them.
        release.count_down();
    }
}

TEST(AsyncTaskSystem, CompletionsRunOnMainThreadInRunMainCallbacksInPostingOrderPerWorker) {
    AsyncTaskSystem system;
    ASSERT_TRUE(system.init());
    constexpr int kTasks = 40;
    std::vector<int> indices(kTasks);
    std::vector<std::thread::id> ranOn(kTasks);
    std::atomic<int> finished = 0;

    struct Completed {
        int index;
        std::thread::id thread;
        bool insideUpdate;
    };
    std::vector<Completed> completed;
    bool insideUpdate = false;

    // Work waits at a gate until everything is posted, so queues build up and the tasks spread
    // over several workers whatever the machine's speed.
    std::latch gate(1);

    // Pausing changes nothing: the work goes on and completions wait for the next frame.
    system.pause();
    for (int i = 0; i < kTasks; ++i) {
        indices[i] = i;
        AsyncTaskSystem::post(
            [&, i] {
                gate.wait();
                ranOn[i] = std::this_thread::get_id();
                ++finished;
            },
            &indices[i],
            [&](void* data) {
                // Each completion records its index, its thread and whether it ran inside update.
                completed.push_back({*static_cast<int*>(data), std::this_thread::get_id(), insideUpdate});
            });
    }
    gate.count_down();
    waitUntil([&] { return finished == kTasks; });
    // Every work item has finished, yet no completion has run.
    EXPECT_TRUE(completed.empty());
    system.resume();

    const auto mainThread = std::this_thread::get_id();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (completed.size() < kTasks && std::chrono::steady_clock::now() < deadline) {
        insideUpdate = true;
        // update drives the completions once the system has resumed.
        system.update(0.0f);
        insideUpdate = false;
    }
    ASSERT_EQ(completed.size(), size_t(kTasks));

    std::map<std::thread::id, int> lastIndexPerWorker;
    for (const Completed& c : completed) {
        EXPECT_EQ(c.thread, mainThread);
        EXPECT_TRUE(c.insideUpdate);
        EXPECT_NE(ranOn[c.index], mainThread);
        // try_emplace records the first index seen per worker, and later indices for that worker
        // must grow.
        auto [last, first] = lastIndexPerWorker.try_emplace(ranOn[c.index], c.index);
        if (!first) {
            EXPECT_LT(last->second, c.index) << "completions of one worker out of order";
            last->second = c.index;
        }
    }
    // More than one worker took part, so the ordering check covered several queues.
    EXPECT_GT(lastIndexPerWorker.size(), 1u);
}

TEST(AsyncTaskSystem, EmptyWorkStillDeliversItsCompletion) {
    AsyncTaskSystem system;
    ASSERT_TRUE(system.init());
    bool completed = false;
    // A null work function still gets its completion delivered.
    AsyncTaskSystem::post(nullptr, nullptr, [&](void*) { completed = true; });
    EXPECT_TRUE(runUntil(system, [&] { return completed; }));
}

TEST(AsyncTaskSystem, FunctionsPastTheBudgetWaitForTheNextCallInPostingOrder) {
    struct Case {
        int64_t elapsed;
        bool sameCall;
    };
    // The budget is 16000 clock units. A first function that uses exactly 16000 still lets b and
    // the c it posted run in the same call. At 16001 or more, both wait for the next call in their
    // posting order.
    const Case cases[] = {{0, true}, {16000, true}, {16001, false}, {50000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        int64_t now = 1000000;
        // The system reads time from now, which each function advances by hand.
        AsyncTaskSystem system([&] { return now; });
        ASSERT_TRUE(system.init());

        std::string ran;
        AsyncTaskSystem::postToMain([&] {
            ran += "a";
            now += c.elapsed;
            // c is queued behind b.
            AsyncTaskSystem::postToMain([&] { ran += "c"; });
        });
        AsyncTaskSystem::postToMain([&] { ran += "b"; });

        system.runMainCallbacks();
        EXPECT_EQ(ran, c.sameCall ? "abc" : "a");
        system.runMainCallbacks();
        EXPECT_EQ(ran, "abc");
    }
}

// A long queue (a burst of results) is cut into turns: the due work runs between two functions
// whenever they have run a turn's length, and what the frame's budget leaves runs in the next
// call, ahead of functions posted meanwhile.
TEST(AsyncTaskSystem, LongQueuesGiveDueWorkTurnsAndKeepTheirOrderAcrossCalls) {
    int64_t now = 1000000;
    AsyncTaskSystem system([&] { return now; });
    ASSERT_TRUE(system.init());
    std::vector<std::string> ran;
    constexpr int kQueued = 40;
    for (int i = 0; i < kQueued; ++i) {
        AsyncTaskSystem::postToMain([&, i] {
            ran.push_back(std::to_string(i));
            // Each function uses 1000 units, so four fill a turn and seventeen pass the 16000
            // budget.
            now += 1000;
            if (i == 0) {
                // late is queued behind all 40 functions and must wait for them across calls.
                AsyncTaskSystem::postToMain([&] { ran.push_back("late"); });
            }
        });
    }
    const auto dueWork = [&] { ran.push_back("due"); };
    std::vector<std::string> calls;
    // Stops once late has run, and after five calls at most.
    for (int call = 0; call < 5 && !(ran.size() && ran.back() == "late"); ++call) {
        ran.clear();
        system.runMainCallbacks(dueWork);
        std::string joined;
        for (const std::string& entry : ran) {
            joined += (joined.empty() ? "" : ",") + entry;
        }
        calls.push_back(joined);
    }
    // Each call stops once 17000 units have passed, so the first covers 0 to 16 and the second 17
    // to 33. due runs after every fourth function, and the third call ends with late.
    const std::vector<std::string> expected = {
        "0,1,2,3,due,4,5,6,7,due,8,9,10,11,due,12,13,14,15,due,16",
        "17,18,19,20,due,21,22,23,24,due,25,26,27,28,due,29,30,31,32,due,33",
        "34,35,36,37,due,38,39,late",
    };
    EXPECT_EQ(calls, expected);
}

// A work that ends while destroy is joining posts to the main thread; that must not hang, and
// neither its completion nor queued main-thread functions may run afterwards.
TEST(TaskWorkerPool, DestroyWaitsForRunningWorkAndDropsItsCompletion) {
    // optional lets the test destroy the system at a chosen moment and build the next one
    // afterwards.
    std::optional<AsyncTaskSystem> system(std::in_place);
    ASSERT_TRUE(system->init());

    std::latch started(1);
    std::latch release(1);
    std::atomic<bool> workFinished = false;
    bool completionRan = false;
    bool postedDuringDestroyRan = false;
    bool queuedWorkRan = false;
    bool queuedMainRan = false;
    // The token is captured by the queued functions; its use count shows whether they were freed
    // without running.
    auto token = std::make_shared<int>(0);

    TaskWorkerPool::worker(0)->post(
        [&] {
            started.count_down();
            release.wait();
            AsyncTaskSystem::postToMain([&] { postedDuringDestroyRan = true; });
            workFinished = true;
        },
        nullptr, [&](void*) { completionRan = true; });
    // Queued behind the blocked work, so it never starts before destroy.
    TaskWorkerPool::worker(0)->post([&, token] { queuedWorkRan = true; }, nullptr, nullptr);
    AsyncTaskSystem::postToMain([&, token] { queuedMainRan = true; });
    started.wait();

    // The work is released only once the pool is gone, so it ends and posts while destroy is
    // joining.
    std::thread releaser([&] {
        waitUntil([] { return !TaskWorkerPool::exists(); });
        release.count_down();
    });
    system.reset();
    releaser.join();

    EXPECT_TRUE(workFinished);
    // A count of 1 means the queued work and the main-thread function were destroyed.
    EXPECT_EQ(token.use_count(), 1) << "queued work or main-thread function kept alive";
    EXPECT_EQ(threadsNamedAfterJoin("TavixAsyncTask"), 0);

    AsyncTaskSystem next;
    ASSERT_TRUE(next.init());
    // A new system drains its queue, and nothing left by the old one may run.
    next.runMainCallbacks();
    EXPECT_FALSE(completionRan);
    EXPECT_FALSE(postedDuringDestroyRan);
    EXPECT_FALSE(queuedWorkRan);
    EXPECT_FALSE(queuedMainRan);
}

TEST(AsyncTaskSystem, PostingWithoutPoolIsDropped) {
    auto postBoth = [](const std::shared_ptr<int>& token, bool& ran) {
        // Captures the token in all three functions so their destruction can be observed.
        AsyncTaskSystem::post([token, &ran] { ran = true; }, nullptr, [token, &ran](void*) { ran = true; });
        AsyncTaskSystem::postToMain([token, &ran] { ran = true; });
    };

    bool ran = false;
    auto token = std::make_shared<int>(0);
    postBoth(token, ran);
    // Before any system is initialised, posts are dropped and their functions freed at once.
    EXPECT_EQ(token.use_count(), 1) << "kept before any pool";

    {
        AsyncTaskSystem system;
        ASSERT_TRUE(system.init());
    }
    postBoth(token, ran);
    EXPECT_EQ(token.use_count(), 1) << "kept after destroy";

    AsyncTaskSystem system;
    // An uninitialised system's runMainCallbacks runs nothing either.
    system.runMainCallbacks();
    EXPECT_FALSE(ran);
}

TEST(AsyncTaskSystem, MainThreadWaitEndsWhenAFunctionIsPosted) {
    AsyncTaskSystem system;
    ASSERT_TRUE(system.init());
    // Nothing queued: the wait ends by its time-out.
    EXPECT_FALSE(AsyncTaskSystem::waitForMainCallbacks(std::chrono::milliseconds(5)));
    bool ran = false;
    // The post arrives about 20 milliseconds into the wait.
    std::thread poster([&ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        AsyncTaskSystem::postToMain([&ran] { ran = true; });
    });
    // A generous bound: the post wakes the wait long before it.
    EXPECT_TRUE(AsyncTaskSystem::waitForMainCallbacks(std::chrono::seconds(20)));
    poster.join();
    // Waiting does not take the function off the queue: a zero time-out still returns true while
    // it is queued.
    EXPECT_TRUE(AsyncTaskSystem::waitForMainCallbacks(std::chrono::milliseconds(0))) << "still queued";
    system.runMainCallbacks();
    EXPECT_TRUE(ran);
}

TEST(AsyncTaskSystem, WorkerThreadsAreNamedTavixAsyncTask) {
    {
        AsyncTaskSystem system;
        ASSERT_TRUE(system.init());
        // Each worker names itself before it runs its first work.
        std::latch ran(4);
        for (size_t i = 0; i < 4; ++i) {
            TaskWorkerPool::worker(i)->post([&] { ran.count_down(); }, nullptr, nullptr);
        }
        ran.wait();
        // All four workers carry the name while the system lives.
        EXPECT_EQ(threadsNamed("TavixAsyncTask"), 4);
    }
    // None remain once destroy has joined them.
    EXPECT_EQ(threadsNamedAfterJoin("TavixAsyncTask"), 0);
}

}  // namespace
}  // namespace tavix
