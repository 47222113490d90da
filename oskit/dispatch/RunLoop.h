#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "oskit/dispatch/Clock.h"

namespace oskit {

using Block = std::function<void()>;

// The main run loop: blocks posted from any thread run on the loop's thread in the order they
// were posted; delayed blocks and repeating timers run when the loop's clock reaches their time.
// Everything of the runtime and the views runs here.
class RunLoop {
public:
    using TimerId = std::uint64_t;

    explicit RunLoop(Clock& clock = SystemClock::shared());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's main loop (made on first use, on the system clock). Tests make their own.
    static RunLoop& main();

    Clock& clock() const { return m_clock; }

    // Thread-safe. Runs `block` on the loop's thread after everything posted before it.
    void post(Block block);
    // Thread-safe. Runs `block` once, `delaySeconds` after now (0 or less: at the next turn,
    // after the blocks already posted).
    TimerId postDelayed(double delaySeconds, Block block);
    // Thread-safe. Runs `block` every `intervalSeconds` (first run one interval from now) until
    // cancelled. A late timer runs once and is rescheduled from the current time; missed ticks are
    // not replayed.
    TimerId addTimer(double intervalSeconds, Block block);
    // Thread-safe. Cancels a delayed block or timer; unknown or finished ids are ignored. A timer
    // may cancel itself from its own block.
    void cancel(TimerId id);

    // Runs the loop on the calling thread until stop(); waits for work or the next timer.
    void run();
    // Thread-safe. Makes run() return after the block it is running.
    void stop();
    // Runs what is ready now (posted blocks and due timers, including what they post), then
    // waits at most `maxWaitSeconds` for more work and runs that too. Returns the number of blocks run.
    int runOnce(double maxWaitSeconds);
    // Runs posted blocks and due timers until none is ready, without waiting. Returns the count run.
    int runUntilIdle();
    // Virtual time only: moves the clock forward by `seconds` in steps, stopping at each timer's
    // due time on the way to run it (and whatever it posts), then runs what is ready at the end.
    void advance(double seconds);

    // Seconds until the next timer is due (0 when work is ready, negative when there is none).
    double secondsUntilNextWork() const;
    // Thread-safe. Wakes a loop that is waiting (for example after an outside event source
    // has something to deliver).
    void wakeUp();

    // Called at the start of each turn of run()/runOnce() on the loop's thread: the window back end
    // pumps its events here. `maxWaitSeconds` caps how long the loop may sleep while a poller is set,
    // so that a source with no file descriptor is still polled.
    void setPoller(Block poller, double maxWaitSeconds);

    bool isLoopThread() const;

private:
    struct Timer {
        TimerId id;
        double due;
        double interval;  // 0 for a one-shot delayed block
        std::uint64_t order;
        std::shared_ptr<Block> block;
    };

    bool runReadyBlocks(int& count);
    void waitForWork(double maxWaitSeconds);
    TimerId schedule(double delay, double interval, Block block);

    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Block> m_posted;
    std::vector<Timer> m_timers;
    TimerId m_nextTimerId = 1;
    std::uint64_t m_nextOrder = 0;
    bool m_stopRequested = false;
    bool m_woken = false;
    Block m_poller;
    double m_pollerMaxWait = 0.0;
    std::thread::id m_thread;
};

}  // namespace oskit
