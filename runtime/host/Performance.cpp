/*
 * Keeps a steady-clock start point in nanoseconds and reports elapsed milliseconds from it; an
 * injected clock replaces the steady clock.
 */
#include "runtime/host/Performance.h"

#include <chrono>

namespace tavix {

Performance::Performance() = default;

Performance::Performance(NanosecondClock clock) : m_clock(std::move(clock)) {}

void Performance::clear() {
    m_start = 0;
    m_started = false;
}

void Performance::start() {
    m_start = clockNow();
    m_started = true;
}

double Performance::now() const {
    if (!m_started) {
        return 0;
    }
    // Nanoseconds divided by 1e6 give milliseconds, so 2,500,000 ns reads as 2.5.
    return static_cast<double>(clockNow() - m_start) / 1e6;
}

std::int64_t Performance::clockNow() const {
    if (m_clock) {
        return m_clock();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace tavix
