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
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "oskit/app/ProcessEnd.h"
#include "oskit/foundation/Log.h"
#include "runtime/core/Log.h"
#include "tools/tavix-player/RunQueueWait.h"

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

using Clock = std::chrono::steady_clock;

// How often the watch looks at the threads' waits for a CPU while a limit runs.
constexpr std::chrono::milliseconds kWaitSample{100};

// One of the time limits the watch keeps. Its length counts the program's time, running or waiting
// on something, but not the time it waited for a CPU while it could have run. A stop that hangs
// (its threads asleep, or one spinning on a free CPU) still ends on time.
class TimeLimit {
public:
    bool running() const { return m_start.has_value(); }
    void begin(Clock::duration length) {
        m_start = Clock::now();
        m_length = length;
    }
    void addWait(Clock::duration waited) {
        if (m_start) {
            m_waited += waited;
        }
    }
    // When the limit runs out, as far as is known now; nothing before it begins.
    std::optional<Clock::time_point> end() const {
        if (!m_start) {
            return std::nullopt;
        }
        return *m_start + std::min(m_length + m_waited, Clock::duration(kWallClockLimit));
    }

private:
    std::optional<Clock::time_point> m_start;
    Clock::duration m_length{};
    Clock::duration m_waited{};
};

std::optional<Clock::time_point> earlier(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b) {
    if (!a || !b) {
        return a ? a : b;
    }
    return std::min(*a, *b);
}

// The first stop signal gives the program kStopGrace, the teardown kTeardownLimit, whichever ends
// first; a second signal ends it at once.
void watch() {
    TimeLimit stop;
    TimeLimit teardown;
    CpuWaitClock cpuWait(kWallClockLimit);
    for (;;) {
        std::optional<Clock::time_point> wake = earlier(stop.end(), teardown.end());
        if (wake) {
            wake = std::min(*wake, Clock::now() + kWaitSample);
        }
        int woken = 0;
        if (wake) {
            // The steady clock is CLOCK_MONOTONIC.
            const auto at = wake->time_since_epoch();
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
        std::map<pid_t, std::chrono::nanoseconds> waits = runQueueWaits();
        const Clock::duration waited = cpuWait.sample(Clock::now(), waits);
        stop.addWait(waited);
        teardown.addWait(waited);
        if (signals == 1 && !stop.running()) {
            stop.begin(kStopGrace);
        }
        if (g_teardown.load() && !teardown.running()) {
            teardown.begin(kTeardownLimit);
        }
        const std::optional<Clock::time_point> end = earlier(stop.end(), teardown.end());
        if (end && Clock::now() >= *end) {
            if (stop.running()) {
                endNow("stopping took too long after the signal; exiting now\n", 128 + g_signalNumber.load());
            }
            endNow("the teardown took too long; exiting now\n", 1);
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

void useVerboseLog(bool requested) {
    if (requested) {
        oskit::setVerboseLog(true);
    }
    if (oskit::isVerboseLog()) {
        tavix::setLogLevel(tavix::LogDebug);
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
