#pragma once

#include <functional>
#include <memory>

#include "oskit/app/Application.h"

namespace tavix::player {

// What the programs that show the runtime (tavix-player, tavix-app) share around their application.

// Opens the application; a window that cannot be made (no display) falls back to headless. Null,
// with the reason on standard error under `program`'s name, when neither opens.
std::unique_ptr<oskit::Application> openApplication(const oskit::ApplicationOptions& options, const char* program);

// Runs `body` with SIGINT and SIGTERM caught (from the first moment: a game's start may already run
// its scripts), then restores the handlers. Returns `body`'s result. A body that has not returned
// 1.6 s after a stop signal (or at a second one) ends the process at once, with 128 + the signal.
int runWithStopSignals(const std::function<int()>& body);
// Whether SIGINT or SIGTERM came during runWithStopSignals.
bool stopRequested();
// A timer on the application's loop that quits it once a stop signal came; cancel it with the
// loop's cancel.
oskit::RunLoop::TimerId quitOnStopSignal(oskit::Application& app);

}  // namespace tavix::player
