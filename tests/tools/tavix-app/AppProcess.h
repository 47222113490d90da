#pragma once

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestArtifacts.h"
#include "tools/page-runner/ChildProcess.h"

namespace apptest {

using testsupport::artifactPath;

// tavix-app as a process (headless unless asked for a window on $DISPLAY), software GL, its data in
// a scratch folder of its own.
class AppProcess {
public:
    enum class Window { Headless, OnTheDisplay };
    explicit AppProcess(std::vector<std::string> arguments, Window window = Window::Headless)
        : AppProcess(std::move(arguments), window, {}, {}) {}
    // The same with `environment` added to the child's and its data in `dataHome` (kept by the
    // caller from one start to the next) when that is given.
    AppProcess(std::vector<std::string> arguments, Window window,
               std::vector<std::pair<std::string, std::string>> environment, std::string dataHome) {
        tavix::pagerun::ChildOptions options;
        options.arguments = {TAVIX_APP_BINARY};
        if (window == Window::Headless) {
            options.arguments.push_back("--headless");
        }
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.directory = m_directory.path();
        options.outputName = "tavix-app";
        options.environment = {{"LIBGL_ALWAYS_SOFTWARE", "1"},
                               {"TAVIX_DATA_HOME", dataHome.empty() ? m_directory / "data" : dataHome}};
        options.environment.insert(options.environment.end(), environment.begin(), environment.end());
        m_child = std::make_unique<tavix::pagerun::Child>(options);
    }

    bool started() const { return m_child->started(); }
    bool alive() { return !m_child->exited(); }
    pid_t pid() const { return m_child->pid(); }
    std::string log() const { return m_child->errText(); }
    // Its standard output, then its standard error.
    std::string output() const { return m_child->outText() + m_child->errText(); }

    // Waits (polling) until `done` holds, the app ends or `seconds` pass; whether `done` held.
    bool waitFor(const std::function<bool()>& done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) {
                return true;
            }
            if (m_child->exited()) {
                return done();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    bool waitForLine(const std::string& text, double seconds = 60) {
        return waitFor([&] { return log().find(text) != std::string::npos; }, seconds);
    }

    struct Stop {
        // -1: ended by a signal, or not ended in time. 0 after a stop signal means the app's own
        // stop ended within the stop grace (past it, the app ends itself with 128 + the signal):
        // how long that took on the wall clock depends on the machine's load, down to the kernel's
        // end of the process (two seconds of it seen under load 60), which the app cannot promise.
        int exitCode = -1;
        double seconds = 0;  // until the process ended
    };
    // The exit status of an app that has ended (-1 when a signal ended it); ends one still running.
    int exitCode() { return m_child->finish().exitCode; }

    // Sends `signal` and waits up to 10 s for the app to end: its exit code and how long it took.
    // Under the sanitizers the leak check at the end comes on top, the sanitizer's own work, which
    // took more than 7 s on a loaded machine.
    Stop stopWith(int signal) {
#if defined(__SANITIZE_ADDRESS__)
        constexpr double kLimit = 60;
#else
        constexpr double kLimit = 10;
#endif
        Stop stop;
        const auto sent = std::chrono::steady_clock::now();
        const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(); };
        ::kill(m_child->pid(), signal);
        while (!m_child->exited() && since() < kLimit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stop.seconds = since();
        stop.exitCode = m_child->finish().exitCode;
        return stop;
    }

private:
    testsupport::ScratchDirectory m_directory{"tavix-app-process"};
    std::unique_ptr<tavix::pagerun::Child> m_child;
};

}  // namespace apptest
