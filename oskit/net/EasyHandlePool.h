#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

typedef void CURL;

namespace oskit::net {

// Finished curl easy handles kept for a session's next transfers. A new handle is a large zeroed
// allocation, and a burst of downloads would make and free hundreds of them on the network thread.
// Handles unused for `keep` are freed. Used by one thread only.
class EasyHandlePool {
public:
    using Clock = std::chrono::steady_clock;

    EasyHandlePool(std::size_t capacity, Clock::duration keep) : m_capacity(capacity), m_keep(keep) {}
    ~EasyHandlePool() { clear(); }
    EasyHandlePool(const EasyHandlePool&) = delete;
    EasyHandlePool& operator=(const EasyHandlePool&) = delete;

    // A handle with every option at its default: a kept one, or a new one (null when curl cannot
    // make one).
    CURL* take();
    // Resets the handle, whose options still point at the finished transfer's data, and keeps it;
    // frees it when the pool is full.
    void give(CURL* easy, Clock::time_point now = Clock::now());
    // Frees the handles that have not been taken for longer than the keep time.
    void trim(Clock::time_point now = Clock::now());
    void clear();
    std::size_t size() const { return m_idle.size(); }

private:
    struct Idle {
        CURL* easy;
        Clock::time_point since;
    };

    std::size_t m_capacity;
    Clock::duration m_keep;
    // Oldest first; the newest is taken first, so the old end is what trim frees.
    std::deque<Idle> m_idle;
};

}  // namespace oskit::net
