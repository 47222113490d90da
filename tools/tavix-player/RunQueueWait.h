#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>

namespace tavix::player {

// How long thread `tid` of this process has waited, in all, for a CPU while it could run (the
// kernel's scheduler statistics); nothing where the kernel keeps none.
std::optional<std::chrono::nanoseconds> runQueueWait(pid_t tid);

// The same for every thread of this process, by thread id; empty where the kernel keeps none.
std::map<pid_t, std::chrono::nanoseconds> runQueueWaits();

}  // namespace tavix::player
