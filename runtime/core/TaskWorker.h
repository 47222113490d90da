#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavix {

// One background thread of the task pool, running its queued work in posting order. A finished
// work's completion goes to the main thread through AsyncTaskSystem::postToMain.
class TaskWorker {
public:
    using Work = std::function<void()>;
    using Completion = std::function<void(void*)>;

    TaskWorker() = default;
    // Stops and joins the thread when it still runs.
    ~TaskWorker();

    TaskWorker(const TaskWorker&) = delete;
    TaskWorker& operator=(const TaskWorker&) = delete;

    // Starts the thread; false when the system cannot make one.
    bool start();

    // Queues the work and its completion; dropped while stopping. Completion may be empty.
    void post(Work work, void* data, Completion completion);
    // Drops the queued work that has not started.
    void clear();
    // Drops queued work, waits for the running work to end and joins the thread. The running
    // work's completion is not delivered.
    void stop();
    // stop() in two halves, so that several workers wind down at once: the first drops the queue
    // and tells the thread to end, the second joins it.
    void requestStop();
    void join();

    size_t queuedWorkCount() const;

private:
    struct Entry {
        Work work;
        Completion completion;
        void* data = nullptr;
    };

    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace tavix
