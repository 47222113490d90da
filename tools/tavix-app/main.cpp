// tavix-app: the whole app (see AppOptions.cpp, --help).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "oskit/foundation/Keychain.h"
#include "tools/tavix-app/AppOptions.h"
#include "tools/tavix-app/TavixApp.h"

namespace {

// Ends the process once the app has stopped. Everything it keeps is written and closed by then
// (the runtime with its storage, the SDKs, the window); what is left are process-wide server
// clients, network watchers and the GL driver's queues, whose threads hold nothing to keep. They
// end with the process rather than being joined one after another by exit handlers: on a loaded
// machine each join waits for its thread to be scheduled, seconds in all.
[[noreturn]] void endProcess(int status) {
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check would have run at exit: it runs here (a leak ends the process with its code).
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

}  // namespace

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
    // Passwords and tokens go to the desktop's Secret Service where one runs.
    oskit::Keychain::useSecretServiceIfRunning();
    int status = 0;
    {
        TavixApp app(std::move(options));
        status = app.run();
    }
    endProcess(status);
}
