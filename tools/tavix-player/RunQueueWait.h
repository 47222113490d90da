#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace tavix::player {

// How long thread `tid` of this process has waited, in all, for a CPU while it could run (the
// kernel's scheduler statistics); nothing where the kernel keeps none.
std::optional<std::chrono::nanoseconds> runQueueWait(pid_t tid);

// The same for every thread of this process, by thread id; empty where the kernel keeps none.
std::map<pid_t, std::chrono::nanoseconds> runQueueWaits();

// How long a process waited for a CPU, from samples of its threads' totals (runQueueWaits), as
// time on the clock: threads wait side by side (the main thread for the GL driver's, that one for
// a CPU), so their waits overlap instead of adding up. The kernel adds a wait to a thread's total
// only when the thread gets its CPU: a wait longer than the time between two samples shows up
// whole in the later one, and is counted back over the samples before it, not cut to the last
// one. Nothing before the first sample counts, and in all never more than the time since then.
class CpuWaitClock {
public:
    using Clock = std::chrono::steady_clock;
    using Waits = std::map<pid_t, std::chrono::nanoseconds>;

    // `horizon`: how far back a late wait is counted; waits older than that are forgotten.
    explicit CpuWaitClock(Clock::duration horizon) : m_horizon(horizon) {}
    // The wait counted with the sample `totals` taken at `now` (none at the first sample).
    Clock::duration sample(Clock::time_point now, const Waits& totals);

private:
    Clock::duration m_horizon;
    std::optional<Clock::time_point> m_first;
    Waits m_totals;
    // The stretches of the clock counted as waits so far, apart and in order.
    std::deque<std::pair<Clock::time_point, Clock::time_point>> m_counted;
};

}  // namespace tavix::player
