#include "oskit/app/FrameClock.h"

#include <cmath>

namespace oskit {

namespace {
// A refresh is scheduled this much before its exact time, so that rounding in the loop's
// "now + delay" never pushes it past the moment it belongs to.
constexpr double kEarly = 1e-9;
}  // namespace

FrameClock::FrameClock(RunLoop& loop, double refreshRate, Pacing pacing)
    : m_loop(loop), m_rate(refreshRate > 0 ? refreshRate : 60.0), m_pacing(pacing),
      m_self(std::make_shared<FrameClock*>(this)) {}

FrameClock::~FrameClock() {
    stop();
    *m_self = nullptr;
}

void FrameClock::setFrameInterval(int refreshesPerTick) {
    m_interval = refreshesPerTick > 0 ? refreshesPerTick : 1;
}

void FrameClock::setRefreshRate(double refreshesPerSecond) {
    if (refreshesPerSecond <= 0 || refreshesPerSecond == m_rate) {
        return;
    }
    m_rate = refreshesPerSecond;
    // A new cadence from the last refresh.
    m_cadenceStart = m_loop.clock().now();
    m_cadenceIndex = 0;
}

void FrameClock::setPacing(Pacing pacing) {
    if (pacing == m_pacing) {
        return;
    }
    m_pacing = pacing;
    if (m_running) {
        stop();
        start();
    }
}

void FrameClock::start() {
    if (m_running) {
        return;
    }
    m_running = true;
    ++m_generation;
    m_sinceTick = 0;
    m_cadenceStart = m_loop.clock().now();
    m_cadenceIndex = 0;
    schedule();
}

void FrameClock::stop() {
    if (!m_running) {
        return;
    }
    m_running = false;
    ++m_generation;
    m_pending.cancel();
}

void FrameClock::schedule() {
    double delay = 0.0;
    if (m_pacing == Pacing::Steady) {
        const double period = 1.0 / m_rate;
        const double now = m_loop.clock().now();
        double due = m_cadenceStart + static_cast<double>(m_cadenceIndex + 1) / m_rate;
        if (now - due > period) {
            // Far behind (a long block, a stalled swap): start a new cadence from now.
            m_cadenceStart = now;
            m_cadenceIndex = 0;
            due = now + period;
        }
        delay = std::max(due - now - kEarly, 0.0);
    }
    std::weak_ptr<FrameClock*> self = m_self;
    const std::uint64_t generation = m_generation;
    m_pending.postDelayed(m_loop, delay, [self, generation] {
        if (auto clock = self.lock(); clock && *clock) {
            (*clock)->refresh(generation);
        }
    });
}

void FrameClock::refresh(std::uint64_t generation) {
    if (!m_running || generation != m_generation) {
        return;
    }
    m_pending.ran();
    ++m_refreshes;
    ++m_cadenceIndex;
    if (++m_sinceTick >= static_cast<std::uint64_t>(m_interval)) {
        m_sinceTick = 0;
        ++m_ticks;
        if (m_tick) {
            m_tick();
        }
    }
    // The tick may have stopped or restarted the clock (a restart has scheduled its own refresh).
    if (m_running && generation == m_generation && !m_pending.active()) {
        schedule();
    }
}

}  // namespace oskit
