#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

typedef void CURL;

namespace oskit::net {

// Finished curl easy handles kept for a session's next transfers. A new handle is a large zeroed
// allocation, and a burst of downloads would make and free hundreds of them on the network thread;
// a handle whose options mostly stay as they are spares setting them again. Handles unused for
// `keep` are freed. Used by one thread only.
class EasyHandlePool {
public:
    using Clock = std::chrono::steady_clock;

    EasyHandlePool(std::size_t capacity, Clock::duration keep) : m_capacity(capacity), m_keep(keep) {}
    ~EasyHandlePool() { clear(); }
    EasyHandlePool(const EasyHandlePool&) = delete;
    EasyHandlePool& operator=(const EasyHandlePool&) = delete;

    struct Handle {
        CURL* easy = nullptr;
        // The handle keeps the options of its last transfer, whose next user sets again what
        // differs; else every option is at its default.
        bool configured = false;
    };

    // A kept handle, or a new one (null when curl cannot make one).
    Handle take();
    // Keeps the handle of a finished transfer, reset unless `keepOptions` (its next user sets every
    // option of the transfer again); frees it when the pool is full.
    void give(CURL* easy, bool keepOptions, Clock::time_point now = Clock::now());
    // Frees the handles that have not been taken for longer than the keep time.
    void trim(Clock::time_point now = Clock::now());
    void clear();
    std::size_t size() const { return m_idle.size(); }

private:
    struct Idle {
        CURL* easy;
        bool configured;
        Clock::time_point since;
    };

    std::size_t m_capacity;
    Clock::duration m_keep;
    // Oldest first; the newest is taken first, so the old end is what trim frees.
    std::deque<Idle> m_idle;
};

}  // namespace oskit::net
