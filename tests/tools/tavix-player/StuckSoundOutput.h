#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A sound output that hangs on stop, for a program started with environment(): OpenAL's wave
// writer mixes into a pipe nobody reads, so once the pipe is full its mixer thread waits in the
// write (threadWaitsIn(pid, "pipe_write")), and closing the output waits for that thread.
class StuckSoundOutput {
public:
    explicit StuckSoundOutput(const std::string& directory)
        : m_fifo(directory + "/sound.fifo"), m_config(directory + "/openal.conf") {
        ::mkfifo(m_fifo.c_str(), 0600);
        // Open for reading first, so that the program's open for writing does not wait.
        m_readEnd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::ofstream(m_config) << "[wave]\nfile = " << m_fifo << "\n";
    }
    ~StuckSoundOutput() {
        if (m_readEnd >= 0) {
            ::close(m_readEnd);
        }
    }
    StuckSoundOutput(const StuckSoundOutput&) = delete;
    StuckSoundOutput& operator=(const StuckSoundOutput&) = delete;

    bool ready() const { return m_readEnd >= 0; }
    std::vector<std::pair<std::string, std::string>> environment() const {
        return {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", m_config}};
    }

private:
    std::string m_fifo;
    std::string m_config;
    int m_readEnd = -1;
};

// What thread `tid` of process `pid` waits for in the kernel (its wait channel); empty once it ended.
inline std::string waitChannel(pid_t pid, pid_t tid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/wchan";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char channel[128];
    const ssize_t got = ::read(fd, channel, sizeof channel);
    ::close(fd);
    return got > 0 ? std::string(channel, static_cast<size_t>(got)) : std::string();
}

// Whether a thread of process `pid` waits in the kernel in a function named with `where` (its
// wait channel: "pipe_write" is "anon_pipe_write" in some kernels). A process or thread that ends
// while it is read waits nowhere: its files fail to read (a stream would throw), which is no error.
inline bool threadWaitsIn(pid_t pid, const std::string& where) {
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end;
         task.increment(error)) {
        const pid_t tid = static_cast<pid_t>(std::strtol(task->path().filename().c_str(), nullptr, 10));
        if (waitChannel(pid, tid).find(where) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace testsupport
