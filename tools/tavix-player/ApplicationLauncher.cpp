#include "tools/tavix-player/ApplicationLauncher.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>

namespace tavix::player {

namespace {

std::atomic<bool> g_stopSignal{false};

extern "C" void onStopSignal(int) {
    g_stopSignal.store(true);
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
    auto previousInt = std::signal(SIGINT, onStopSignal);
    auto previousTerm = std::signal(SIGTERM, onStopSignal);
    const int code = body();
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
