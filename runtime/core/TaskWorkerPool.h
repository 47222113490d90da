#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/TaskWorker.h"

namespace tavix {

// The process's pool of task workers and its list of functions waiting for the main thread.
// There is at most one pool; every operation reaches it through a process-wide pointer, which is
// guarded by a lock that outlives the pool so other threads may post to the main thread at any
// time. Workers are created, chosen and destroyed on the main thread only.
class TaskWorkerPool {
public:
    using MainFunction = std::function<void()>;

    // Destroys an existing pool, then makes an empty one.
    static bool create();
    // Stops and joins every worker and drops the queued main-thread functions, including the
    // completions of work that was running.
    static void destroy();
    // Adds a running worker; false without a pool or when no thread can be started.
    static bool startWorker();
    static bool exists();

    // The first worker with the strictly shortest work queue; null without workers.
    static TaskWorker* leastBusyWorker();
    static size_t workerCount();
    // Null when out of range or without a pool.
    static TaskWorker* worker(size_t index);

    // Appends to the main-thread list; false (and the function dropped) without a pool. Any thread.
    static bool postToMain(MainFunction function);
    // Takes the whole main-thread list out, leaving an empty one.
    static std::vector<MainFunction> takeMainCallbacks();
    // Puts functions taken and not run back at the front of the list, ahead of those posted
    // since, so the posting order holds; dropped without a pool.
    static void returnMainCallbacks(std::vector<MainFunction> functions);
    // Blocks until the main-thread list holds something or `timeout` passed; whether it does.
    static bool waitForMainCallbacks(std::chrono::microseconds timeout);

    ~TaskWorkerPool();

private:
    TaskWorkerPool() = default;

    std::vector<std::unique_ptr<TaskWorker>> m_workers;
    std::vector<MainFunction> m_mainCallbacks;
};

}  // namespace tavix
