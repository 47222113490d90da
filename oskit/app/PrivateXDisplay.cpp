/*
 * Starts a private Xvfb server once per process and exports its name as DISPLAY. The child holds a
 * pipe's write end as fd 3 and runs Xvfb with -displayfd 3. The parent polls the read end until it
 * gets a newline, the time runs out or the pipe reaches end of file. On failure the child is
 * killed and reaped, and an empty name is returned.
 */
#include "oskit/app/PrivateXDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "oskit/app/ChildEnvironment.h"

namespace oskit {

namespace {

// The fd the server writes its display number to.
constexpr int kDisplayFd = 3;

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Only async-signal-safe calls between fork and exec: the process may have threads.
[[noreturn]] void execServer(int writeEnd, pid_t parent, char* const* envp) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal is only set after the fork, so a parent that already died would leave the
    // server unwatched; the child exits instead.
    if (::getppid() != parent) {
        ::_exit(127);
    }
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    // dup2's copy does not carry close-on-exec. When the write end already is fd 3, the O_CLOEXEC
    // flag from pipe2 has to be cleared by hand, or exec would close it.
    if (writeEnd != kDisplayFd) {
        ::dup2(writeEnd, kDisplayFd);
    } else {
        ::fcntl(kDisplayFd, F_SETFD, 0);
    }
    // Nothing else of ours (listening sockets, files) stays open in the server.
    ::close_range(kDisplayFd + 1, ~0U, 0);
    // -nolisten tcp keeps the server on local sockets only.
    const char* argv[] = {"Xvfb", "-displayfd",   "3",          "-nolisten", "tcp", "-screen",
                          "0",    "1920x1080x24", "-terminate", nullptr};
    ::execvpe("Xvfb", const_cast<char* const*>(argv), envp);
    ::_exit(127);
}

// Reads the display number the server writes once it listens; empty on time-out or exit.
std::string readDisplayNumber(int readEnd, pid_t child, double timeoutSeconds, std::string& why) {
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            why = "no answer in time";
            return {};
        }
        pollfd p{readEnd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A zero (time-out) or any other poll failure loops back, and the remaining time then
        // decides whether to give up.
        if (ready <= 0) {
            continue;
        }
        char buffer[16];
        const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file or a read error ends the wait. Status 127 comes from execServer's _exit
        // after execvpe fails. A child not yet reaped by the WNOHANG wait gets the generic reason.
        if (got <= 0) {
            int status = 0;
            why =
                ::waitpid(child, &status, WNOHANG) == child && WIFEXITED(status) && WEXITSTATUS(status) == 127
                    ? "Xvfb is not installed"
                    : "the server ended at start";
            return {};
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                return number.empty() ? std::string{} : ":" + number;
            }
            // The number is at most five digits; for example, "99\n" gives ":99".
            if (buffer[i] < '0' || buffer[i] > '9' || number.size() >= 5) {
                why = "an unreadable display number";
                return {};
            }
            number += buffer[i];
        }
    }
}

std::string startServer(double timeoutSeconds) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "private display: pipe failed\n");
        return {};
    }
    const pid_t parent = ::getpid();
    const ChildEnvironment environment;
    const pid_t child = ::fork();
    if (child == 0) {
        execServer(ends[1], parent, environment.envp());
    }
    closeFd(ends[1]);
    if (child < 0) {
        closeFd(ends[0]);
        std::fprintf(stderr, "private display: fork failed\n");
        return {};
    }
    std::string why;
    const std::string display = readDisplayNumber(ends[0], child, timeoutSeconds, why);
    closeFd(ends[0]);
    if (display.empty()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::fprintf(stderr, "private display: not started: %s\n", why.c_str());
    }
    return display;
}

}  // namespace

bool PrivateXDisplay::startedWithDisplay() {
    // Computed on the first call only. start() calls it before it overwrites DISPLAY, so the
    // answer reflects the environment the process launched with.
    static const bool had = [] {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            if (value && *value) {
                return true;
            }
        }
        return false;
    }();
    return had;
}

std::string PrivateXDisplay::start(double timeoutSeconds) {
    static std::once_flag once;
    static std::string display;
    // Runs once per process. Later calls return the cached name, which is empty if that first
    // attempt failed, whatever timeout they pass.
    std::call_once(once, [&] {
        startedWithDisplay();
        display = startServer(timeoutSeconds);
        if (!display.empty()) {
            ::setenv("DISPLAY", display.c_str(), 1);
        }
    });
    return display;
}

}  // namespace oskit
