#include "oskit/dispatch/Clock.h"

#include <chrono>

namespace oskit {

double SystemClock::now() const {
    // std::chrono::steady_clock is CLOCK_MONOTONIC on Linux.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

SystemClock& SystemClock::shared() {
    // Never destroyed: RunLoop::main() (also never destroyed) reads it to the end of the process.
    static SystemClock* clock = new SystemClock();
    return *clock;
}

}  // namespace oskit
