#pragma once

#include <cstdint>
#include <functional>

namespace tavix {

// The script's millisecond time base: a steady clock counted from `start` (the end of a native
// context's init).
class Performance {
public:
    // Nanoseconds of a steady clock; tests pass their own.
    using NanosecondClock = std::function<std::int64_t()>;

    Performance();
    explicit Performance(NanosecondClock clock);

    void clear();
    void start();
    bool started() const { return m_started; }
    // Milliseconds (with fraction) since start; 0 before it.
    double now() const;

private:
    std::int64_t clockNow() const;

    NanosecondClock m_clock;
    std::int64_t m_start = 0;
    bool m_started = false;
};

}  // namespace tavix
