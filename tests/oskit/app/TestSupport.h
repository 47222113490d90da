#pragma once

// Helpers for the oskit/app tests: temporary folders, environment overrides, a private Xvfb.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/ScratchDirectory.h"

namespace oskit::apptest {

// A D-Bus session address that connects nowhere, for windowed tests (see WindowedTest.cpp).
inline constexpr const char* kNoBus = "unix:path=/nonexistent/tavix-test-bus";

// A fresh folder removed with everything in it at the end.
using TemporaryDirectory = testsupport::ScratchDirectory;

// Sets (or with nullopt unsets) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// In a child about to start a helper program: its standard streams go to /dev/null.
inline void silenceStandardStreams() {
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
}

// An Xvfb server of our own on a free display number (-displayfd), with one screen of `screen`
// ("WIDTHxHEIGHTxDEPTH"). display() is empty when Xvfb is missing or did not come up.
class Xvfb {
public:
    explicit Xvfb(const std::string& screen = "1024x1024x24") {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string binary;
        for (const char* candidate : candidates) {
            if (::access(candidate, X_OK) == 0) {
                binary = candidate;
                break;
            }
        }
        if (binary.empty()) {
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            silenceStandardStreams();
            const std::string fd = std::to_string(fds[1]);
            ::execl(binary.c_str(), binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                    "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (m_pid < 0) {
            ::close(fds[0]);
            return;
        }
        // Xvfb writes the display number and a newline once it accepts connections: seconds on a
        // machine loaded by the other test programs starting at the same time, so the wait is long.
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            char c;
            const ssize_t n = ::read(fds[0], &c, 1);
            if (n == 1) {
                if (c == '\n') {
                    m_display = ":" + number;
                    break;
                }
                number += c;
            } else if (n == 0) {
                break;  // Xvfb exited
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ::close(fds[0]);
    }

    ~Xvfb() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace oskit::apptest
