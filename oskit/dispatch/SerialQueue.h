#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// A queue that runs its blocks one at a time, in order, on a thread of its own (named after
// the label, cut to the 15 characters Linux keeps). Destruction runs what is queued, then joins.
class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }

    // Thread-safe. Queues `block` behind everything queued before it.
    void async(Block block);
    // Thread-safe. As async, except that when the queue is idle (nothing queued, nothing running)
    // the block runs at once on the calling thread, as a block of this queue: no other block runs
    // meanwhile, blocks queued meanwhile run after it, and isQueueThread() holds inside it. Saves
    // the queue's thread a wake-up per block for callers whose blocks are short; like sync on an
    // idle queue, except that a busy queue does not make the caller wait.
    void asyncOrRunHere(Block block);
    // Thread-safe. Queues `block` and waits up to `timeout` until it has run: true when it has.
    // When the time runs out first a block not yet started is dropped (it never runs), and one
    // already running finishes on the queue's thread after sync has answered false. Called from
    // the queue's own thread it runs the block at once (a plain serial queue would deadlock there).
    [[nodiscard]] bool sync(Block block, std::chrono::milliseconds timeout);
    // Whether the calling thread is running a block of this queue (its own thread, or a caller
    // of asyncOrRunHere while its block runs).
    bool isQueueThread() const;

private:
    void loop();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Block> m_blocks;
    // A block is running (on the queue's thread or on a caller's).
    bool m_busy = false;
    bool m_stopping = false;
    std::atomic<std::thread::id> m_callerRunning{};
    std::thread m_thread;
};

}  // namespace oskit
