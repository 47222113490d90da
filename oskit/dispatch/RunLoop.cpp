/*
 * Runs posted blocks and clock-driven timers on whichever thread drives the loop. Producers on any
 * thread append to m_posted or m_timers under m_mutex and notify m_wake. run(), runOnce(),
 * runUntilIdle() and advance() consume that work through runReadyBlocks passes; runUntilIdle() and
 * advance() group the passes into drains numbered by nextDrain(). Between turns, waitForWork
 * sleeps on m_wake until work is ready, a timer comes due, stop() or wakeUp() is called, or the
 * caller's or the poller's limit runs out. advance() instead moves a VirtualClock from one timer's
 * due time to the next.
 */
#include "oskit/dispatch/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace oskit {

namespace {

// Repeating timers shorter than this would make advance() step without end.
constexpr double kMinimumInterval = 0.001;
// Longest single sleep; longer waits (run() with nothing scheduled) sleep again.
constexpr double kLongestSleep = 3600.0;

}  // namespace

RunLoop::RunLoop(Clock& clock) : m_clock(clock) {}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may still post to it while the process exits.
    static RunLoop* loop = new RunLoop(SystemClock::shared());
    return *loop;
}

void RunLoop::post(Block block) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(std::move(block));
    }
    m_wake.notify_one();
}

RunLoop::TimerId RunLoop::postDelayed(double delaySeconds, Block block) {
    // A negative delay is clamped to 0: postDelayed(-2, b) is due at now. It still waits for a
    // later pass, because its order is taken after that pass began.
    return schedule(delaySeconds > 0.0 ? delaySeconds : 0.0, 0.0, std::move(block));
}

RunLoop::TimerId RunLoop::addTimer(double intervalSeconds, Block block) {
    // Example: addTimer(0.0002) becomes a 0.001 s interval, first due at now + 0.001.
    double interval = std::max(intervalSeconds, kMinimumInterval);
    return schedule(interval, interval, std::move(block));
}

RunLoop::TimerId RunLoop::schedule(double delay, double interval, Block block) {
    // The clock is read before taking the lock, so due is measured from the moment of the call.
    double now = m_clock.now();
    TimerId id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ids start at 1, so 0 never names a timer and holders can use it as "none". m_nextOrder
        // is a separate counter, shared by all timers, that breaks ties in due time and marks
        // which timers a pass may run.
        id = m_nextTimerId++;
        m_timers.push_back(Timer{id, now + delay, interval, m_nextOrder++,
                                 std::make_shared<Block>(std::move(block))});
    }
    // A loop already waiting recomputes its sleep against the new due time.
    m_wake.notify_one();
    return id;
}

void RunLoop::cancel(TimerId id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Linear search. A one-shot that already ran has been erased, so cancelling it finds nothing.
    // A repeating timer stays in m_timers while its block runs, so cancelling it from that block
    // removes it.
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [id](const Timer& timer) { return timer.id == id; });
    if (it != m_timers.end()) {
        m_timers.erase(it);
    }
}

int RunLoop::earliestTimer() const {
    // Ties in due time go to the lower order, i.e. the timer added first. The caller holds
    // m_mutex.
    int best = -1;
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        const Timer& timer = m_timers[i];
        if (best < 0 || timer.due < m_timers[best].due ||
            (timer.due == m_timers[best].due && timer.order < m_timers[best].order)) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool RunLoop::runReadyBlocks(int& count, std::uint64_t drainId, bool stopOnRequest) {
    std::vector<Block> batch;
    // Snapshot of the time: a timer that becomes due while this pass runs waits for the next pass.
    double passNow = m_clock.now();
    std::uint64_t passOrder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Takes every posted block at once. Blocks posted while the batch runs land in the
        // now-empty m_posted and wait for the next pass.
        batch.swap(m_posted);
        // Timers added during this pass get order >= passOrder and are skipped. Example:
        // m_nextOrder is 5 here, and a block calls postDelayed(0); the new timer has order 5, so
        // this pass does not run it.
        passOrder = m_nextOrder;
    }
    bool ran = false;

    for (std::size_t i = 0; i < batch.size(); ++i) {
        Block block = std::move(batch[i]);
        block();
        ++count;
        ran = true;
        if (stopOnRequest && m_stopRequested.load()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The unrun rest of the batch goes back in front of anything posted meanwhile, so
            // posting order is kept for the next turn.
            m_posted.insert(m_posted.begin(), std::make_move_iterator(batch.begin() + i + 1),
                            std::make_move_iterator(batch.end()));
            return true;
        }
    }

    // Timers one at a time, choosing under the lock each time, so that a timer cancelled by a
    // block that ran before it in this pass does not run.
    for (;;) {
        std::shared_ptr<Block> block;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            int best = -1;
            for (std::size_t i = 0; i < m_timers.size(); ++i) {
                const Timer& timer = m_timers[i];
                // Skipped: not yet due at passNow, added during this pass, or a repeating timer
                // that already ran in this drain.
                if (timer.due > passNow || timer.order >= passOrder ||
                    (timer.interval > 0.0 && timer.lastDrain == drainId)) {
                    continue;
                }
                if (best < 0 || timer.due < m_timers[best].due ||
                    (timer.due == m_timers[best].due && timer.order < m_timers[best].order)) {
                    best = static_cast<int>(i);
                }
            }
            if (best < 0) {
                break;
            }
            Timer& timer = m_timers[best];
            // A copy of the shared pointer, so the block stays alive even if it is erased or
            // cancelled while it runs.
            block = timer.block;
            if (timer.interval > 0.0) {
                // Rescheduled before it runs, so that its block can cancel it.
                double now = m_clock.now();
                // Example: due 10, interval 1. At now 10.4 the next due is 11. At now 12.5, 11 <=
                // 12.5, so the next due becomes 13.5.
                double next = timer.due + timer.interval;
                if (next <= now) {
                    next = now + timer.interval;  // late: missed ticks are not replayed
                }
                timer.due = next;
                timer.lastDrain = drainId;  // keeps its order: ties go by when it was added
            } else {
                m_timers.erase(m_timers.begin() + best);
            }
        }
        (*block)();
        ++count;
        ran = true;
        if (stopOnRequest && m_stopRequested.load()) {
            return true;
        }
    }
    // True if any block or timer ran, which tells drain() to try another pass.
    return ran;
}

std::uint64_t RunLoop::nextDrain() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drain numbers start at 1 and Timer::lastDrain starts at 0, so a new repeating timer never
    // counts as having run in the current drain.
    return m_nextDrain++;
}

int RunLoop::drain() {
    const std::uint64_t drainId = nextDrain();
    int count = 0;
    // Ends on the first pass that runs nothing.
    while (runReadyBlocks(count, drainId, false)) {
    }
    return count;
}

void RunLoop::claimLoopThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first caller claims the loop; later calls from other threads leave m_thread as it
    // is.
    if (m_thread == std::thread::id()) {
        m_thread = std::this_thread::get_id();
    }
}

bool RunLoop::isLoopThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread == std::this_thread::get_id();
}

void RunLoop::callPoller() {
    Block poller;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock and called without it, so the poller may itself call setPoller,
        // post or wakeUp.
        poller = m_poller;
    }
    if (poller) {
        poller();
    }
}

void RunLoop::setPoller(Block poller, double maxWaitSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_poller = std::move(poller);
    // A negative cap becomes 0.
    m_pollerMaxWait = std::max(maxWaitSeconds, 0.0);
}

void RunLoop::run() {
    claimLoopThread();
    while (!m_stopRequested.load()) {
        callPoller();
        if (m_stopRequested.load()) {
            break;
        }
        int count = 0;
        // With stopOnRequest, a stop() from inside a block ends the pass after that block.
        runReadyBlocks(count, nextDrain(), true);
        if (m_stopRequested.load()) {
            break;
        }
        // -1: no limit from the caller; only timers, the poller's cap, stop() and wakeUp() end the
        // wait.
        waitForWork(-1.0);
    }
    // The request is consumed here, so the next run() starts fresh.
    m_stopRequested.store(false);
}

void RunLoop::stop() {
    {
        // Under the lock, so that a waiter between its check and its wait cannot miss it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested.store(true);
    }
    // notify_all, so every waiter rechecks m_stopRequested.
    m_wake.notify_all();
}

int RunLoop::runOnce(double maxWaitSeconds) {
    claimLoopThread();
    callPoller();
    // One pass each side of the wait, as a turn of run(): a block or timer that keeps scheduling
    // itself (frames paced as fast as possible) would keep a drain going for ever.
    int count = 0;
    runReadyBlocks(count, nextDrain(), false);
    // If the first pass left work ready, secondsUntilNextWorkLocked returns 0 and this returns at
    // once.
    waitForWork(std::max(maxWaitSeconds, 0.0));
    runReadyBlocks(count, nextDrain(), false);
    return count;
}

int RunLoop::runUntilIdle() {
    claimLoopThread();
    return drain();
}

void RunLoop::advance(double seconds) {
    // advance() moves time itself, which only a VirtualClock supports.
    auto* virtualClock = dynamic_cast<VirtualClock*>(&m_clock);
    if (virtualClock == nullptr) {
        std::fprintf(stderr, "oskit::RunLoop::advance: the loop's clock is not a VirtualClock\n");
        std::abort();
    }
    claimLoopThread();
    // The target is fixed before any block runs, and a negative step counts as 0.
    double target = virtualClock->now() + std::max(seconds, 0.0);
    drain();
    for (;;) {
        double due;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            int best = earliestTimer();
            // Stops when no timer is due by the target.
            if (best < 0 || m_timers[best].due > target) {
                break;
            }
            due = m_timers[best].due;
        }
        // The clock never moves backwards, even when a timer was already overdue.
        if (due > virtualClock->now()) {
            virtualClock->set(due);
        }
        // Example: now 0, a repeating timer with interval 0.5, advance(1). The clock goes to 0.5
        // and the timer runs (next due 1.0); then to 1.0 and it runs again (next due 1.5, past the
        // target), so the loop ends.
        drain();
    }
    if (target > virtualClock->now()) {
        virtualClock->set(target);
    }
    drain();
}

double RunLoop::secondsUntilNextWorkLocked() const {
    if (!m_posted.empty()) {
        return 0.0;
    }
    int best = earliestTimer();
    if (best < 0) {
        return -1.0;
    }
    // An overdue timer gives 0, not a negative wait.
    return std::max(m_timers[best].due - m_clock.now(), 0.0);
}

double RunLoop::secondsUntilNextWork() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return secondsUntilNextWorkLocked();
}

void RunLoop::wakeUp() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A flag as well as the notify: a wakeUp() that comes before waitForWork takes the lock
        // still ends that wait.
        m_woken = true;
    }
    m_wake.notify_all();
}

void RunLoop::waitForWork(double maxWaitSeconds) {
    using SteadyClock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Negative: no limit but the timers (and the poller's cap).
    double limit = maxWaitSeconds;
    // The tighter limit wins. Example: a caller limit of -1 with a poller cap of 0.05 gives 0.05;
    // a limit of 0.01 with the same cap stays 0.01.
    if (m_poller && (limit < 0.0 || m_pollerMaxWait < limit)) {
        limit = m_pollerMaxWait;
    }
    const auto start = SteadyClock::now();
    for (;;) {
        // Rechecked after every wake, spurious ones included.
        if (m_woken || m_stopRequested.load()) {
            break;
        }
        double untilWork = secondsUntilNextWorkLocked();
        if (untilWork == 0.0) {
            break;
        }
        // The limit is measured on steady_clock in real time, while untilWork comes from the
        // loop's own Clock.
        double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
        double sleep = kLongestSleep;
        if (limit >= 0.0) {
            if (elapsed >= limit) {
                break;
            }
            sleep = std::min(sleep, limit - elapsed);
        }
        if (untilWork > 0.0) {
            sleep = std::min(sleep, untilWork);
        }
        // At most kLongestSleep, so a wait with no end simply goes round again.
        m_wake.wait_for(lock, std::chrono::duration<double>(sleep));
    }
    // Cleared so that one wakeUp() ends only one wait.
    m_woken = false;
}

}  // namespace oskit
