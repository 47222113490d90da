/*
 * Reads each thread's CPU time and run-queue wait for a process from Linux's /proc task entries,
 * and subtracts two such readings. threadTimes takes one snapshot, and threadTimesBetween pairs
 * two snapshots of one process by thread id, so a caller reads once before and once after the span
 * it measures.
 */
#include "tools/page-runner/ThreadTimes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tavix::pagerun {

std::vector<ThreadTime> threadTimes(pid_t pid) {
    std::vector<ThreadTime> times;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // The error_code overload means a process whose /proc folder is gone ends the loop with no
    // entries instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        ThreadTime time;
        // The folder name is the thread id. atoi gives 0 for a name that is not a number, and the
        // check below skips it.
        time.id = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
        // The time on a CPU and the time waiting for one, in nanoseconds (the scheduler's own
        // account, finer than the clock ticks of the stat file).
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long nanoseconds = 0;
        unsigned long long queued = 0;
        if (time.id <= 0 || !(schedstat >> nanoseconds >> queued)) {
            continue;  // the thread ended meanwhile
        }
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, time.name);
        time.main = time.id == pid;
        time.seconds = static_cast<double>(nanoseconds) / 1e9;
        time.queuedSeconds = static_cast<double>(queued) / 1e9;
        times.push_back(time);
    }
    return times;
}

std::vector<ThreadTime> threadTimesBetween(const std::vector<ThreadTime>& before,
                                           const std::vector<ThreadTime>& after) {
    std::vector<ThreadTime> used;
    for (const ThreadTime& now : after) {
        ThreadTime time = now;
        for (const ThreadTime& then : before) {
            // Readings are paired by id: 2.0 s before and 2.5 s after give 0.5 s. With no match,
            // the thread's whole total stays.
            if (then.id == now.id) {
                time.seconds -= then.seconds;
                time.queuedSeconds -= then.queuedSeconds;
                break;
            }
        }
        used.push_back(time);
    }
    return used;
}

}  // namespace tavix::pagerun
