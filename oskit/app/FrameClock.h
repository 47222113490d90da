#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/dispatch/RunLoop.h"

namespace oskit {

// The display link: calls its tick once per display refresh (or once every `frameInterval`
// refreshes) on a run loop, until stopped.
//
// Pacing:
// - Steady: refreshes at `refreshRate` per second on the loop's clock, at times start + n / rate
//   (no drift, so 60 Hz gives exactly 60 refreshes per second of virtual time). A refresh that runs
//   late by more than one period starts a new cadence from now (missed refreshes are not replayed).
//   Windowed, the buffer swap with swap interval 1 blocks until the vertical refresh, so the next
//   refresh is usually due at once and vsync paces the loop; where swaps do not block (software
//   rendering, a hidden window) the cadence still holds the rate.
// - AsFastAsPossible: each refresh reposts the next with no delay (`--frames N` runs).
//
// The clock does not know the application's state; the tick decides what to do (the application's
// frame step skips drawing while the application is inactive).
class FrameClock {
public:
    enum class Pacing { Steady, AsFastAsPossible };

    explicit FrameClock(RunLoop& loop, double refreshRate = 60.0, Pacing pacing = Pacing::Steady);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    RunLoop& runLoop() const { return m_loop; }

    // What runs at each tick. May stop, restart or reconfigure the clock.
    void setTick(std::function<void()> tick) { m_tick = std::move(tick); }

    // Display refreshes per tick (CADisplayLink.frameInterval); 0 or less counts as 1.
    void setFrameInterval(int refreshesPerTick);
    int frameInterval() const { return m_interval; }

    void setRefreshRate(double refreshesPerSecond);
    double refreshRate() const { return m_rate; }
    void setPacing(Pacing pacing);
    Pacing pacing() const { return m_pacing; }

    // The first refresh comes one period from now (at once when AsFastAsPossible).
    void start();
    void stop();
    bool isRunning() const { return m_running; }

    // Refreshes since construction, and ticks (refreshes that reached the tick).
    std::uint64_t refreshCount() const { return m_refreshes; }
    std::uint64_t tickCount() const { return m_ticks; }

private:
    void schedule();
    void refresh(std::uint64_t generation);

    RunLoop& m_loop;
    double m_rate;
    Pacing m_pacing;
    int m_interval = 1;
    std::function<void()> m_tick;
    bool m_running = false;
    std::uint64_t m_generation = 0;   // changes at each start/stop: stale refreshes are dropped
    LoopTimer m_pending;              // the next refresh; the loop may end before the clock
    double m_cadenceStart = 0.0;      // time of refresh number 0 of the current cadence
    std::uint64_t m_cadenceIndex = 0; // refreshes of the current cadence so far
    std::uint64_t m_refreshes = 0;
    std::uint64_t m_ticks = 0;
    std::uint64_t m_sinceTick = 0;
    std::shared_ptr<FrameClock*> m_self;  // lets posted blocks find out that the clock is gone
};

}  // namespace oskit
