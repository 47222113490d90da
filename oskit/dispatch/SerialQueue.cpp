/*
 * Runs blocks one at a time in queue order, on a dedicated thread or, through asyncOrRunHere,
 * briefly on a caller's thread. The worker thread and those callers share the deque, m_busy and
 * m_stopping under m_mutex; m_busy makes sure two blocks never overlap. sync wraps a block in a
 * queued closure that reports its stage through state shared with the waiting caller. The
 * destructor sets m_stopping, lets the worker run everything still queued, then joins it.
 */
#include "oskit/dispatch/SerialQueue.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace oskit {

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label)), m_thread([this] { loop(); }) {}

SerialQueue::~SerialQueue() {
    // Joining from its own thread cannot succeed, so the destructor aborts with the queue's label
    // instead.
    if (isQueueThread()) {
        std::fprintf(stderr, "oskit::SerialQueue '%s' destroyed from its own thread\n",
                     m_label.c_str());
        std::abort();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_cv.notify_one();
    // Returns once loop() has run every queued block and returned.
    m_thread.join();
}

void SerialQueue::async(Block block) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_cv.notify_one();
}

void SerialQueue::asyncOrRunHere(Block block) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Runs here only when the queue is idle, not stopping and nothing is queued; otherwise it
        // queues, so order is kept.
        if (m_busy || m_stopping || !m_blocks.empty()) {
            m_blocks.push_back(std::move(block));
            m_cv.notify_one();
            return;
        }
        m_busy = true;
        // Makes isQueueThread() true for this caller while its block runs.
        m_callerRunning.store(std::this_thread::get_id());
    }
    block();
    // Releases the block's captures before taking the lock again.
    block = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callerRunning.store(std::thread::id());
        m_busy = false;
        // The worker's wait also requires !m_busy, so blocks queued during the run, or a waiting
        // destructor, need a notify.
        if (m_blocks.empty() && !m_stopping) {
            return;
        }
    }
    // Blocks queued while this one ran (or the destructor waiting): the queue's thread goes on.
    m_cv.notify_one();
}

bool SerialQueue::sync(Block block, std::chrono::milliseconds timeout) {
    if (isQueueThread()) {
        block();
        return true;
    }
    // Shared with the queued block, which may outlive this call when the wait gives up.
    struct Wait {
        std::mutex mutex;
        std::condition_variable cv;
        enum class Stage { Queued, Running, Done, Dropped } stage = Stage::Queued;
    };
    // Shared pointer: a queued closure may run after sync has returned false.
    auto wait = std::make_shared<Wait>();
    async([wait, block = std::move(block)] {
        {
            std::lock_guard<std::mutex> lock(wait->mutex);
            // The waiter gave up before this block started, so it is skipped.
            if (wait->stage == Wait::Stage::Dropped) {
                return;
            }
            wait->stage = Wait::Stage::Running;
        }
        block();
        std::lock_guard<std::mutex> lock(wait->mutex);
        wait->stage = Wait::Stage::Done;
        wait->cv.notify_one();
    });
    std::unique_lock<std::mutex> lock(wait->mutex);
    if (wait->cv.wait_for(lock, timeout, [&] { return wait->stage == Wait::Stage::Done; })) {
        return true;
    }
    // A block already Running is left to finish; it sets Done with no one waiting.
    if (wait->stage == Wait::Stage::Queued) {
        wait->stage = Wait::Stage::Dropped;
    }
    return false;
}

bool SerialQueue::isQueueThread() const {
    const std::thread::id self = std::this_thread::get_id();
    // m_callerRunning is atomic, so this reads it without the lock.
    return self == m_thread.get_id() || self == m_callerRunning.load();
}

void SerialQueue::loop() {
    // Linux keeps 15 characters of a thread's name.
    std::string name = m_label.substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());

    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Also waits while a caller of asyncOrRunHere runs a block.
        m_cv.wait(lock, [this] { return !m_busy && (m_stopping || !m_blocks.empty()); });
        if (m_blocks.empty()) {
            return;  // stopping, and everything queued has run
        }
        Block block = std::move(m_blocks.front());
        m_blocks.pop_front();
        // Set before unlocking, so asyncOrRunHere queues instead of running alongside this block.
        m_busy = true;
        lock.unlock();
        block();
        block = nullptr;  // release what it holds before taking the lock again
        lock.lock();
        m_busy = false;
    }
}

}  // namespace oskit
