#pragma once

#include <memory>

#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// A delayed block or repeating timer owned by an object that may outlive its run loop (a view
// on a test's loop, say): cancelling it then does nothing, as the loop took its timers with it.
// Cancels on destruction.
class LoopTimer {
public:
    LoopTimer() = default;
    ~LoopTimer() { cancel(); }
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    void postDelayed(RunLoop& loop, double delaySeconds, Block block) {
        cancel();
        attach(loop);
        m_id = loop.postDelayed(delaySeconds, std::move(block));
    }
    void addTimer(RunLoop& loop, double intervalSeconds, Block block) {
        cancel();
        attach(loop);
        m_id = loop.addTimer(intervalSeconds, std::move(block));
    }
    void cancel() {
        if (m_id && !m_alive.expired()) {
            m_loop->cancel(m_id);
        }
        m_id = 0;
    }
    // A delayed block calls this when it runs: there is nothing left to cancel.
    void ran() { m_id = 0; }
    bool active() const { return m_id != 0 && !m_alive.expired(); }
    // The loop last scheduled on, while it lives.
    RunLoop* loop() const { return m_alive.expired() ? nullptr : m_loop; }

private:
    void attach(RunLoop& loop) {
        m_loop = &loop;
        m_alive = loop.lifetime();
    }

    RunLoop* m_loop = nullptr;
    std::weak_ptr<const void> m_alive;
    RunLoop::TimerId m_id = 0;
};

}  // namespace oskit
