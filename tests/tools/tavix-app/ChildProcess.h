#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// A child process with its standard output and error in a file; ended (SIGTERM, then SIGKILL)
// when the object goes unless it was waited for.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `arguments` (the program first, looked up in PATH) with `environment` added to this
    // process's.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& outputFile);
    pid_t pid() const { return m_pid; }
    bool running();
    // Waits up to `seconds` for the exit; its status (the exit code, 128 + signal), or -1 on time-out.
    int wait(double seconds);
    void stop();

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

}  // namespace testsupport
