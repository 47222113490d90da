// tavix-app: the whole app (see AppOptions.cpp, --help).

#include <cstdio>
#include <string>
#include <vector>

#include "oskit/foundation/Keychain.h"
#include "oskit/gl/Display.h"
#include "tools/tavix-app/AppOptions.h"
#include "tools/tavix-app/TavixApp.h"
#include "tools/tavix-player/ApplicationLauncher.h"

int main(int argc, char** argv) {
    using namespace tavix::app;
    AppOptions options;
    std::string error;
    if (!parseAppArguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "tavix-app: %s\n\n%s", error.c_str(), appUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", appUsage().c_str());
        return 0;
    }
    if (options.window.glThread) {
        // Before any thread starts: the request goes through the environment.
        oskit::gl::Display::requestThreadedDispatch();
    }
    tavix::player::useVerboseLog(options.window.verbose);
    // Passwords and tokens go to the desktop's Secret Service where one runs.
    oskit::Keychain::useSecretServiceIfRunning();
    tavix::player::catchStopSignals();
    int status = 0;
    {
        TavixApp app(std::move(options));
        status = app.run();
    }
    // Everything the app keeps is written and closed by now (the runtime with its storage, the
    // SDKs, the window).
    tavix::player::endProgram(status);
}
