/*
 * Runs queued work on one thread. post appends an entry under the mutex and wakes the thread. run
 * takes one entry at a time, calls its work outside the lock, and then sends the completion to the
 * main thread unless a stop was requested meanwhile. requestStop sets the flag and empties the
 * queue, and join waits for the thread to return.
 */
#include "runtime/core/TaskWorker.h"

#include "runtime/core/AsyncTaskSystem.h"
#include "runtime/core/Log.h"
#include "runtime/core/ThreadName.h"

#include <system_error>
#include <utility>

namespace tavix {

TaskWorker::~TaskWorker() {
    stop();
}

bool TaskWorker::start() {
    try {
        // A thread that cannot be made throws std::system_error, which becomes a false result.
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        logMessage(LogError, "AsyncTask: cannot start a worker thread: %s", error.what());
        return false;
    }
    return true;
}

void TaskWorker::post(Work work, void* data, Completion completion) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_queue.push_back(Entry{std::move(work), std::move(completion), data});
    }
    // Notified after the lock is released, so the woken thread does not block on it at once.
    m_wake.notify_one();
}

void TaskWorker::clear() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
    }
    // Captured state is released outside the lock, so its destructors may post again.
}

void TaskWorker::stop() {
    requestStop();
    join();
}

void TaskWorker::requestStop() {
    std::deque<Entry> dropped;
    {
        // Stopping and emptying in one step, so the thread cannot start queued work in between.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
}

void TaskWorker::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

size_t TaskWorker::queuedWorkCount() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

void TaskWorker::run() {
    setCurrentThreadName("TavixAsyncTask");
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // The wait ends with an empty queue only when stopping, so the thread returns here.
            if (m_queue.empty()) {
                return;
            }
            entry = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (entry.work) {
            entry.work();
        }
        // Releases the work's captured state here on the worker, before the completion is sent.
        entry.work = nullptr;
        bool stopping;
        {
            std::lock_guard lock(m_mutex);
            stopping = m_stopping;
        }
        // Read after the work, so a stop requested while the work ran drops its completion.
        if (!stopping && entry.completion) {
            AsyncTaskSystem::postToMain(
                [completion = std::move(entry.completion), data = entry.data] { completion(data); });
        }
    }
}

}  // namespace tavix
