// tavix-player: see PlayerOptions.cpp (--help) for what it does.

#include <cstdio>
#include <string>
#include <vector>

#include "oskit/gl/Display.h"
#include "tools/tavix-player/ApplicationLauncher.h"
#include "tools/tavix-player/Player.h"
#include "tools/tavix-player/PlayerOptions.h"

int main(int argc, char** argv) {
    using namespace tavix::player;
    PlayerOptions options;
    std::string error;
    if (!parsePlayerArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "tavix-player: %s\n\n%s", error.c_str(), playerUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", playerUsage().c_str());
        return 0;
    }
    if (options.glThread) {
        // Before any thread starts: the request goes through the environment.
        oskit::gl::Display::requestThreadedDispatch();
    }
    useVerboseLog(options.verbose);
    catchStopSignals();
    int status = 0;
    {
        Player player(std::move(options));
        status = player.run();
        teardownBegins();
        if (stopRequested()) {
            // Stopped by a signal: what must be kept is written by now (the screenshot and the
            // game's storage by the run; caches and the log as they were written, each write
            // committed), and the teardown (the runtime, sound, the network's threads, GL) is not
            // waited for.
            endProgram(status);
        }
    }
    // The screenshot is written and the runtime is closed with its storage, caches and log by now.
    endProgram(status);
}
