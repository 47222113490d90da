#include "runtime/core/TaskWorkerPool.h"

#include <condition_variable>
#include <iterator>
#include <mutex>
#include <utility>

namespace tavix {

namespace {

// Guards the pointer and the pool's main-thread list. It is never held while a worker is joined:
// a worker finishing its work takes it to post the completion.
std::mutex s_mutex;
TaskWorkerPool* s_pool = nullptr;
// Signalled after each post to the main thread, for a main thread that waits for work.
std::condition_variable s_mainPosted;

}  // namespace

TaskWorkerPool::~TaskWorkerPool() = default;

bool TaskWorkerPool::create() {
    destroy();
    std::lock_guard lock(s_mutex);
    s_pool = new TaskWorkerPool();
    return true;
}

void TaskWorkerPool::destroy() {
    std::unique_ptr<TaskWorkerPool> pool;
    {
        std::lock_guard lock(s_mutex);
        pool.reset(s_pool);
        s_pool = nullptr;
    }
    if (!pool) {
        return;
    }
    // With the pointer cleared, a completion posted by work that ends now is dropped. Every
    // worker is told first and joined after, so they end together rather than one by one.
    for (auto& worker : pool->m_workers) {
        worker->requestStop();
    }
    for (auto& worker : pool->m_workers) {
        worker->join();
    }
    // Workers and main-thread functions are released here, outside the lock.
}

bool TaskWorkerPool::startWorker() {
    if (!s_pool) {
        return false;
    }
    auto worker = std::make_unique<TaskWorker>();
    if (!worker->start()) {
        return false;
    }
    s_pool->m_workers.push_back(std::move(worker));
    return true;
}

bool TaskWorkerPool::exists() {
    std::lock_guard lock(s_mutex);
    return s_pool != nullptr;
}

TaskWorker* TaskWorkerPool::leastBusyWorker() {
    if (!s_pool || s_pool->m_workers.empty()) {
        return nullptr;
    }
    TaskWorker* chosen = s_pool->m_workers.front().get();
    size_t chosenCount = chosen->queuedWorkCount();
    for (size_t i = 1; i < s_pool->m_workers.size(); ++i) {
        size_t count = s_pool->m_workers[i]->queuedWorkCount();
        if (count < chosenCount) {
            chosen = s_pool->m_workers[i].get();
            chosenCount = count;
        }
    }
    return chosen;
}

size_t TaskWorkerPool::workerCount() {
    return s_pool ? s_pool->m_workers.size() : 0;
}

TaskWorker* TaskWorkerPool::worker(size_t index) {
    if (!s_pool || index >= s_pool->m_workers.size()) {
        return nullptr;
    }
    return s_pool->m_workers[index].get();
}

bool TaskWorkerPool::postToMain(MainFunction function) {
    bool posted = false;
    {
        std::lock_guard lock(s_mutex);
        if (s_pool) {
            s_pool->m_mainCallbacks.push_back(std::move(function));
            posted = true;
        }
    }
    if (posted) {
        s_mainPosted.notify_one();
        return true;
    }
    // Released outside the lock, in case its captured state posts again.
    function = nullptr;
    return false;
}

bool TaskWorkerPool::waitForMainCallbacks(std::chrono::microseconds timeout) {
    std::unique_lock lock(s_mutex);
    return s_mainPosted.wait_for(lock, timeout, [] { return s_pool && !s_pool->m_mainCallbacks.empty(); });
}

std::vector<TaskWorkerPool::MainFunction> TaskWorkerPool::takeMainCallbacks() {
    std::vector<MainFunction> taken;
    std::lock_guard lock(s_mutex);
    if (s_pool) {
        taken.swap(s_pool->m_mainCallbacks);
    }
    return taken;
}

void TaskWorkerPool::returnMainCallbacks(std::vector<MainFunction> functions) {
    if (functions.empty()) {
        return;
    }
    {
        std::lock_guard lock(s_mutex);
        if (s_pool) {
            auto& list = s_pool->m_mainCallbacks;
            list.insert(list.begin(), std::make_move_iterator(functions.begin()),
                        std::make_move_iterator(functions.end()));
            functions.clear();
        }
    }
    // Without a pool they are released here, outside the lock.
}

}  // namespace tavix
