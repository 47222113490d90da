#pragma once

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
    // Thread-safe. Queues `block` and waits until it has run. Called from the queue's own thread
    // it runs the block at once (a plain serial queue would deadlock there).
    void sync(const Block& block);
    bool isQueueThread() const;

private:
    void loop();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Block> m_blocks;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace oskit
