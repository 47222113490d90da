#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "oskit/dispatch/Clock.h"

namespace oskit {

using Block = std::function<void()>;

// The main run loop: blocks posted from any thread run on the loop's thread in the order they
// were posted; delayed blocks and repeating timers run when the loop's clock reaches their time.
// Delayed blocks and timers due at the same time run in the order they were added (a repeating
// timer keeps its place at each tick). Blocks run without the loop's lock held, so they may post,
// add timers and cancel.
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
    // not replayed. (A timer on time keeps its cadence: next due = due + interval.) Intervals below
    // 1 ms are raised to 1 ms. A repeating timer runs at most once per runUntilIdle().
    TimerId addTimer(double intervalSeconds, Block block);
    // Thread-safe. Cancels a delayed block or timer; unknown or finished ids are ignored. A timer
    // may cancel itself from its own block.
    void cancel(TimerId id);

    // Runs the loop on the calling thread until stop(); waits for work or the next timer.
    void run();
    // Thread-safe. Makes run() return after the block it is running (blocks still queued stay
    // queued). A stop() made while run() is not running makes the next run() return at once;
    // runOnce(), runUntilIdle() and advance() ignore it.
    void stop();
    // One bounded turn: runs what is ready now (posted blocks and due timers), then waits at most
    // `maxWaitSeconds` for more work (not at all when those left some ready) and runs what is ready
    // then, including what the first pass posted. Work posted after that waits for the next call, so
    // that work which keeps re-posting itself cannot hold the caller. Returns the number of blocks run.
    int runOnce(double maxWaitSeconds);
    // Runs posted blocks and due timers until none is ready, without waiting. Returns the count run.
    int runUntilIdle();
    // Virtual time only: moves the clock forward by `seconds` in steps, stopping at each timer's
    // due time on the way to run it (and whatever it posts), then runs what is ready at the end.
    // Aborts with a message if the loop's clock is not a VirtualClock.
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

    // Expires when the loop is destroyed: whoever keeps a timer id past the loop's life (a view's
    // animations, say) checks it before cancelling.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    struct Timer {
        TimerId id;
        double due;
        double interval;  // 0 for a one-shot delayed block
        std::uint64_t order;
        std::shared_ptr<Block> block;
        std::uint64_t lastDrain = 0;  // the drain a repeating timer last ran in
    };

    // One pass: the blocks posted before it, then the timers that were due at its start and
    // scheduled before it, one at a time. A repeating timer runs at most once per drain (`drainId`
    // numbers it), so a drain ends even on a real clock with a timer faster than its blocks.
    // Returns whether anything ran. With `stopOnRequest` it returns after the block during which
    // stop() was called, putting the rest of the posted blocks back in front.
    bool runReadyBlocks(int& count, std::uint64_t drainId, bool stopOnRequest);
    // Runs passes until one runs nothing; returns the number of blocks run.
    int drain();
    // A new number for a drain or a single pass.
    std::uint64_t nextDrain();
    void waitForWork(double maxWaitSeconds);
    TimerId schedule(double delay, double interval, Block block);
    void claimLoopThread();
    void callPoller();
    // Index into m_timers of the earliest timer (by due time, then order), or -1. Needs m_mutex.
    int earliestTimer() const;
    double secondsUntilNextWorkLocked() const;

    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Block> m_posted;
    std::vector<Timer> m_timers;
    TimerId m_nextTimerId = 1;
    std::uint64_t m_nextOrder = 0;
    std::uint64_t m_nextDrain = 1;
    std::atomic<bool> m_stopRequested{false};
    bool m_woken = false;
    Block m_poller;
    double m_pollerMaxWait = 0.0;
    std::thread::id m_thread;
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

}  // namespace oskit
