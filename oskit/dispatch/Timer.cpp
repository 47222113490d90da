#include "oskit/dispatch/Timer.h"

#include <cmath>

namespace oskit {

namespace {
// A repeating timer never spins: intervals below this are raised to it, as NSTimer does.
constexpr double kShortestInterval = 0.0001;
}  // namespace

std::shared_ptr<Timer> Timer::scheduled(RunLoop& loop, double interval, bool repeats, Block block, bool fireNow) {
    std::shared_ptr<Timer> timer(new Timer(loop, interval, repeats, std::move(block)));
    timer->m_fireDate = loop.clock().now() + (fireNow ? 0.0 : timer->m_interval);
    timer->schedule();
    return timer;
}

Timer::Timer(RunLoop& loop, double interval, bool repeats, Block block)
    : m_loop(loop),
      m_interval(std::isfinite(interval) && interval > kShortestInterval ? interval : kShortestInterval),
      m_repeats(repeats),
      m_block(std::move(block)) {}

Timer::~Timer() {
    unschedule();
}

void Timer::setFireDate(double date) {
    if (!m_valid) {
        return;
    }
    m_fireDate = date;
    schedule();
}

void Timer::invalidate() {
    m_valid = false;
    unschedule();
    // The block may hold what owns the timer; let it go now, as NSTimer releases its target.
    m_block = nullptr;
}

void Timer::fire() {
    if (!m_valid) {
        return;
    }
    std::shared_ptr<Timer> keep = shared_from_this();
    Block block = m_block;
    if (block) {
        block(*this);
    }
    if (!m_repeats) {
        invalidate();
    }
}

void Timer::schedule() {
    unschedule();
    if (!m_valid || std::isinf(m_fireDate)) {
        return;
    }
    std::weak_ptr<Timer> weak = weak_from_this();
    m_pending.postDelayed(m_loop, m_fireDate - m_loop.clock().now(), [weak] {
        if (std::shared_ptr<Timer> timer = weak.lock()) {
            timer->tick();
        }
    });
}

void Timer::unschedule() {
    m_pending.cancel();
}

void Timer::tick() {
    m_pending.ran();
    if (!m_valid) {
        return;
    }
    if (m_repeats) {
        // Missed ticks are not replayed: a late timer goes on one interval from now.
        const double now = m_loop.clock().now();
        double next = m_fireDate + m_interval;
        if (next <= now) {
            next = now + m_interval;
        }
        m_fireDate = next;
        schedule();
    }
    fire();
}

}  // namespace oskit
