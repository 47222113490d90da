#include "tools/tavix-player/RunQueueWait.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tavix::player {

std::optional<std::chrono::nanoseconds> runQueueWait(pid_t tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", static_cast<int>(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // "time on the CPU" "time waiting for one" "time slices", each a decimal number.
    char text[128];
    ssize_t length = -1;
    do {
        length = ::read(fd, text, sizeof text - 1);
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0) {
        return std::nullopt;
    }
    const std::string_view fields(text, static_cast<std::size_t>(length));
    const std::size_t space = fields.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view waited = fields.substr(space + 1);
    long long nanoseconds = 0;
    const auto [end, error] = std::from_chars(waited.data(), waited.data() + waited.size(), nanoseconds);
    if (error != std::errc() || end == waited.data() || nanoseconds < 0) {
        return std::nullopt;
    }
    return std::chrono::nanoseconds(nanoseconds);
}

std::map<pid_t, std::chrono::nanoseconds> runQueueWaits() {
    std::map<pid_t, std::chrono::nanoseconds> waits;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        return waits;
    }
    // A process has as many threads as it made: the listing ends.
    while (const dirent* entry = ::readdir(tasks)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || tid <= 0) {
            continue;
        }
        if (const auto waited = runQueueWait(static_cast<pid_t>(tid))) {
            waits.emplace(static_cast<pid_t>(tid), *waited);
        }
    }
    ::closedir(tasks);
    return waits;
}

CpuWaitClock::Clock::duration CpuWaitClock::sample(Clock::time_point now, const Waits& totals) {
    if (!m_first) {
        m_first = now;
        m_totals = totals;
        return {};
    }
    // The longest of the threads' waits that ended since the last sample. A thread that came since
    // then waited only since then.
    std::chrono::nanoseconds longest{};
    for (const auto& [tid, total] : totals) {
        const auto before = m_totals.find(tid);
        longest = std::max(longest, before == m_totals.end() ? total : total - before->second);
    }
    m_totals = totals;
    // It ended at the latest now, so it covers the stretch up to now; where that overlaps what is
    // counted already (the waits of other threads, or the same wait's start seen through another
    // thread), the overlap is not counted twice.
    const Clock::time_point floor = std::max(*m_first, now - m_horizon);
    while (!m_counted.empty() && m_counted.front().second <= floor) {
        m_counted.pop_front();
    }
    Clock::time_point start = now - std::min(std::chrono::duration_cast<Clock::duration>(longest), now - floor);
    if (start >= now) {
        return {};
    }
    Clock::duration added = now - start;
    while (!m_counted.empty() && m_counted.back().second > start) {
        const auto [from, to] = m_counted.back();
        added -= std::min(to, now) - std::max(from, start);
        start = std::min(start, from);
        m_counted.pop_back();
    }
    m_counted.emplace_back(start, now);
    return added;
}

}  // namespace tavix::player
