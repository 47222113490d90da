#include "tools/tavix-player/ApplicationLauncher.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace tavix::player {

namespace {

std::atomic<bool> g_stopSignal{false};
std::atomic<int> g_signalNumber{0};
// Counts stop signals for the watchdog; sem_post is safe in a signal handler.
sem_t g_signalSemaphore;
// Set once the program's body has returned: its orderly stop is done, and what exit handlers do
// after it is not the watchdog's to cut short.
std::atomic<bool> g_bodyReturned{false};

extern "C" void onStopSignal(int number) {
    g_signalNumber.store(number);
    g_stopSignal.store(true);
    sem_post(&g_signalSemaphore);
}

// The orderly stop runs on the main loop, which a busy script can hold up: a program whose body has
// not returned this long after the signal (or at a second signal) ends at once. Writing the
// screenshot and ending software GL take over a second on a loaded machine, hence three.
constexpr auto kStopGrace = std::chrono::milliseconds(3000);

void watchStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sem_init(&g_signalSemaphore, 0, 0);
        std::thread([] {
            for (;;) {
                while (sem_wait(&g_signalSemaphore) != 0) {
                }
                const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
                timespec until{};
                clock_gettime(CLOCK_REALTIME, &until);
                until.tv_sec += kStopGrace.count() / 1000;
                until.tv_nsec += (kStopGrace.count() % 1000) * 1000000;
                if (until.tv_nsec >= 1000000000) {
                    until.tv_sec += 1;
                    until.tv_nsec -= 1000000000;
                }
                // A second signal does not wait for the rest of the grace.
                while (sem_timedwait(&g_signalSemaphore, &until) != 0 && std::chrono::steady_clock::now() < deadline) {
                }
                if (g_bodyReturned.load()) {
                    continue;
                }
                static const char message[] = "stopping took too long after the signal; exiting now\n";
                [[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
                ::_exit(128 + g_signalNumber.load());
            }
        }).detach();
    });
}

// How often the loop looks at the stop flag.
constexpr double kSignalPollSeconds = 0.1;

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

int runWithStopSignals(const std::function<int()>& body) {
    // SDL turns SIGINT into a quit event too; this covers headless runs. A script that never
    // returns is ended by the engine's time limit, after which the loop sees the signal.
    g_stopSignal.store(false);
    g_bodyReturned.store(false);
    watchStopSignals();
    auto previousInt = std::signal(SIGINT, onStopSignal);
    auto previousTerm = std::signal(SIGTERM, onStopSignal);
    const int code = body();
    g_bodyReturned.store(true);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    return code;
}

bool stopRequested() {
    return g_stopSignal.load();
}

oskit::RunLoop::TimerId quitOnStopSignal(oskit::Application& app) {
    return app.runLoop().addTimer(kSignalPollSeconds, [&app] {
        if (g_stopSignal.load()) {
            app.requestQuit();
        }
    });
}

}  // namespace tavix::player
