#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavix::pagerun {

// CPU time one thread of a process has used so far.
struct ThreadTime {
    pid_t id = 0;
    std::string name;  // the thread's own name ("llvmpipe-3", "player:gl0" ...)
    bool main = false;  // the process's first thread
    double seconds = 0;  // time on a CPU
    double queuedSeconds = 0;  // time ready to run but kept off a CPU by other work (the machine's load)
};

// The threads `pid` has now, each with the CPU time it used; empty when the process is gone.
std::vector<ThreadTime> threadTimes(pid_t pid);

// The CPU (and queued) seconds threads used between two readings of one process: threads that
// ended between them are not counted, threads started between them count in full.
std::vector<ThreadTime> threadTimesBetween(const std::vector<ThreadTime>& before,
                                           const std::vector<ThreadTime>& after);

}  // namespace tavix::pagerun
