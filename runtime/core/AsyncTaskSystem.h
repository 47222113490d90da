#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "runtime/core/TaskWorker.h"

namespace tavix {

// The runtime's background work and its way back to the main thread. init starts the process's
// pool of four workers; post runs work on the least busy one and queues its completion for the
// main thread; update runs the queued main-thread functions within a per-frame budget, and those
// the budget leaves wait for the next frame.
class AsyncTaskSystem {
public:
    // Microseconds of a monotonic clock; tests step it to exercise the frame budget.
    using MicrosecondClock = std::function<int64_t()>;

    static constexpr int kWorkerCount = 4;
    static constexpr int64_t kFrameBudgetMicros = 16000;
    // How long queued functions may run before the frame's other due work gets a turn.
    static constexpr int64_t kTurnMicros = 4000;

    // An empty clock reads std::chrono::steady_clock.
    explicit AsyncTaskSystem(MicrosecondClock clock = {});
    // Destroys the pool: queued work and main-thread functions are dropped, running work awaited.
    virtual ~AsyncTaskSystem();

    AsyncTaskSystem(const AsyncTaskSystem&) = delete;
    AsyncTaskSystem& operator=(const AsyncTaskSystem&) = delete;

    virtual bool init();
    // dt plays no part: the budget is measured on the clock. `dueWork` as in runMainCallbacks.
    virtual void update(float dt, const std::function<void()>& dueWork = {});
    // Workers go on while the game is paused; waiting completions run after resume.
    virtual void pause() {}
    virtual void resume() {}

    // Main thread. Dropped without a pool or workers. An empty work runs nothing; its completion
    // is still delivered.
    static void post(TaskWorker::Work work, void* data, TaskWorker::Completion completion);
    // Any thread. Empty functions are ignored; without a pool the function is dropped.
    static void postToMain(std::function<void()> function);

    // Main thread. Runs queued functions in posting order until none are left or the budget is
    // spent; those not run stay queued, ahead of later ones. A long queue does not hold back the
    // rest of the frame's work: `dueWork` (the due timers, say) runs between two functions each
    // time they have run for a turn's length.
    void runMainCallbacks(const std::function<void()>& dueWork = {});
    // Main thread. Sleeps until a function is queued for the main thread or `timeout` passed (a
    // main loop without frames to wait for); whether one is queued.
    static bool waitForMainCallbacks(std::chrono::microseconds timeout);

private:
    MicrosecondClock m_clock;
};

}  // namespace tavix
