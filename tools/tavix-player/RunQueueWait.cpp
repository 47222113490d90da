#include "tools/tavix-player/RunQueueWait.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace tavix::player
