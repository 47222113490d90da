/*
 * Gives calendar seconds since the epoch from the system clock, or from a replaceable source
 * function kept in a mutex-guarded global.
 */
#include "oskit/foundation/WallClock.h"

#include <chrono>
#include <mutex>

namespace oskit {

namespace {

std::mutex g_clockMutex;
std::function<double()> g_clockSource;

}  // namespace

double WallClock::now() {
    // The source is copied under the lock and called outside it, so a source may itself call into
    // WallClock.
    std::function<double()> source;
    {
        std::lock_guard lock(g_clockMutex);
        source = g_clockSource;
    }
    if (source) {
        return source();
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void WallClock::setSource(std::function<double()> source) {
    std::lock_guard lock(g_clockMutex);
    g_clockSource = std::move(source);
}

void WallClock::reset() {
    setSource(nullptr);
}

}  // namespace oskit
