#pragma once

#include <chrono>
#include <functional>

#include "oskit/dispatch/RunLoop.h"

namespace testsupport {

// Runs `loop` (without moving a virtual clock) until `done` holds or `seconds` of real time have
// passed, for results that worker threads post; whether `done` holds.
inline bool runLoopUntil(oskit::RunLoop& loop, const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        loop.runOnce(0.005);
    }
    return true;
}

}  // namespace testsupport
