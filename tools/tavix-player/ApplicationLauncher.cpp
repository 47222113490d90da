#include "tools/tavix-player/ApplicationLauncher.h"

#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "oskit/app/ProcessEnd.h"

namespace tavix::player {

namespace {

std::atomic<int> g_stopSignals{0};
std::atomic<int> g_signalNumber{0};
std::atomic<bool> g_teardown{false};
// Whether the watch stands down: the process's end is the sanitizer's leak check now.
std::atomic<bool> g_watchDone{false};
// Wakes the watch for each stop signal and for the teardown; sem_post is safe in a signal handler.
sem_t g_wake;

extern "C" void onStopSignal(int number) {
    g_signalNumber.store(number);
    g_stopSignals.fetch_add(1);
    sem_post(&g_wake);
}

[[noreturn]] void endNow(const char* message, int status) {
    [[maybe_unused]] const ssize_t written = ::write(2, message, std::strlen(message));
    ::_exit(status);
}

// The first stop signal gives the program kStopGrace, the teardown kTeardownLimit, whichever ends
// first; a second signal ends it at once.
void watch() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    bool signalled = false;
    bool tearingDown = false;
    for (;;) {
        int woken = 0;
        if (deadline) {
            // The steady clock is CLOCK_MONOTONIC.
            const auto at = deadline->time_since_epoch();
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at);
            timespec until{};
            until.tv_sec = static_cast<time_t>(seconds.count());
            until.tv_nsec =
                static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(at - seconds).count());
            woken = sem_clockwait(&g_wake, CLOCK_MONOTONIC, &until);
        } else {
            woken = sem_wait(&g_wake);
        }
        if (woken != 0 && errno == EINTR) {
            continue;
        }
        if (g_watchDone.load()) {
            return;
        }
        const int signals = g_stopSignals.load();
        if (signals >= 2) {
            endNow("a second stop signal; exiting now\n", 128 + g_signalNumber.load());
        }
        if (deadline && Clock::now() >= *deadline) {
            if (signalled) {
                endNow("stopping took too long after the signal; exiting now\n", 128 + g_signalNumber.load());
            }
            endNow("the teardown took too long; exiting now\n", 1);
        }
        if (signals == 1 && !signalled) {
            signalled = true;
            deadline = std::min(deadline.value_or(Clock::time_point::max()), Clock::now() + kStopGrace);
        }
        if (g_teardown.load() && !tearingDown) {
            tearingDown = true;
            deadline = std::min(deadline.value_or(Clock::time_point::max()), Clock::now() + kTeardownLimit);
        }
    }
}

// How often the loop looks at the stop flag: a stop waits for this on top of the frame under way.
constexpr double kSignalPollSeconds = 0.02;

}  // namespace

std::unique_ptr<oskit::Application> openApplication(const oskit::ApplicationOptions& options, const char* program) {
    try {
        return std::make_unique<oskit::Application>(options);
    } catch (const std::exception& windowed) {
        if (options.headless) {
            std::fprintf(stderr, "%s: %s\n", program, windowed.what());
            return nullptr;
        }
        std::fprintf(stderr, "%s: no window (%s); running headless\n", program, windowed.what());
    }
    oskit::ApplicationOptions headless = options;
    headless.headless = true;
    try {
        return std::make_unique<oskit::Application>(headless);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        return nullptr;
    }
}

void catchStopSignals() {
    // SDL turns SIGINT into a quit event too; this covers headless runs. A script that never
    // returns is ended by the engine's time limit, after which the loop sees the signal. The
    // handlers stay until the process ends: the teardown is the grace's too.
    static std::once_flag once;
    std::call_once(once, [] {
        sem_init(&g_wake, 0, 0);
        std::thread(watch).detach();
        std::signal(SIGINT, onStopSignal);
        std::signal(SIGTERM, onStopSignal);
    });
}

bool stopRequested() {
    return g_stopSignals.load() > 0;
}

void teardownBegins() {
    // The watch may end the process without a flush from here on.
    std::fflush(stdout);
    g_teardown.store(true);
    sem_post(&g_wake);
}

void endProgram(int status) {
    // Within the watch: the flush may wait on a pipe nobody reads. Only the program's own output:
    // flushing every stream would wait for one a library's thread holds while its write is stuck
    // (the sound output's wave writer on a full pipe).
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // What is left is the leak check, the sanitizer's own work (seconds on a loaded machine).
    g_watchDone.store(true);
    sem_post(&g_wake);
#endif
    oskit::endProcess(status);
}

oskit::RunLoop::TimerId quitOnStopSignal(oskit::Application& app) {
    return app.runLoop().addTimer(kSignalPollSeconds, [&app] {
        if (stopRequested()) {
            app.requestQuit();
        }
    });
}

}  // namespace tavix::player
