#include "oskit/foundation/WallClock.h"

#include <chrono>
#include <mutex>

namespace oskit {

namespace {

std::mutex g_mutex;
std::function<double()> g_source;

}  // namespace

double WallClock::now() {
    std::function<double()> source;
    {
        std::lock_guard lock(g_mutex);
        source = g_source;
    }
    if (source) {
        return source();
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void WallClock::setSource(std::function<double()> source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

void WallClock::reset() {
    setSource(nullptr);
}

}  // namespace oskit
