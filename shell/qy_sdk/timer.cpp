/*
 * Counts whole seconds on a run loop. createTimerWithTime cancels both sources, then arms an
 * immediate one-shot and a one-second repeating timer, each calling tick. The destructor cancels
 * them only while the loop is still alive.
 */
#include "shell/qy_sdk/timer.h"

#include <limits>

namespace {

timer* g_sharedCounter = nullptr;

}  // namespace

timer::timer(oskit::RunLoop& loop) : m_loop(loop), m_loopLifetime(loop.lifetime()) {}

timer::~timer() {
    if (!m_loopLifetime.expired()) {
        m_loop.cancel(m_first);
        m_loop.cancel(m_tick);
    }
    if (g_sharedCounter == this) {
        g_sharedCounter = nullptr;
    }
}

timer& timer::sharedInstance() {
    if (g_sharedCounter) {
        return *g_sharedCounter;
    }
    static timer counter;
    return counter;
}

void timer::setSharedInstance(timer* counter) {
    g_sharedCounter = counter;
}

void timer::createTimerWithTime() {
    // The old source stops before the new one starts, so a restart never counts twice a second.
    m_loop.cancel(m_first);
    m_loop.cancel(m_tick);
    m_first = m_loop.postDelayed(0, [this] {
        // The id is cleared before ticking so a later cancel does not name a finished one-shot.
        m_first = 0;
        tick();
    });
    m_tick = m_loop.addTimer(1.0, [this] { tick(); });
}

void timer::tick() {
    // The count stops at the int32 maximum instead of overflowing.
    if (m_count < std::numeric_limits<std::int32_t>::max()) {
        ++m_count;
    }
}
