#pragma once

#include <chrono>
#include <memory>

#include "oskit/app/Application.h"

namespace tavix::player {

// What the programs that show the runtime (tavix-player, tavix-app) share around their application.

// Opens the application; a window that cannot be made (no display) falls back to headless. Null,
// with the reason on standard error under `program`'s name, when neither opens.
std::unique_ptr<oskit::Application> openApplication(const oskit::ApplicationOptions& options, const char* program);

// Turns the debug level on when `requested` (--verbose) or the environment asks (TAVIX_VERBOSE):
// the app's diagnostic lines (oskit::nsLogDebug) and the runtime's lines from its debug level up.
void useVerboseLog(bool requested);

// The orderly stop runs on the main loop, which a busy script can hold up, and the teardown waits
// for threads that may hang: a program not ended this long after a stop signal ends at once.
// Writing the screenshot and ending software GL take over a second on a loaded machine, hence three.
inline constexpr std::chrono::milliseconds kStopGrace{3000};
// A teardown after a run that ended by itself (the last frame, the window closed) that takes this
// long is stuck, not slow.
inline constexpr std::chrono::milliseconds kTeardownLimit{10000};
// Both limits count the main thread's time, running or waiting on something (a hung thread, a
// lock, a reply), but not the time it waited for a CPU while it could run: a stop needs a tenth of
// a second of the CPU, and at a load of 50 a program run at the lowest priority waited seconds for
// that tenth. A stop that hangs still ends on time. On the wall clock neither outlasts this.
inline constexpr std::chrono::seconds kWallClockLimit{30};

// Catches SIGINT and SIGTERM from now until the process ends: a game's start may already run its
// scripts, and the teardown after the run (the runtime, GL, audio, network) may hang as well as the
// run. A stop signal gives what is left of the program, its teardown and its end included,
// kStopGrace (as counted above); past that, or at a second signal, the process ends at once with
// 128 + the signal.
// Call it once, before the program's parts are made.
void catchStopSignals();
// Whether SIGINT or SIGTERM came.
bool stopRequested();
// The run is over and the teardown begins: what the run printed goes out now, and the rest of the
// program has kTeardownLimit (or what is left of a stop signal's grace) before the process ends
// at once with status 1.
void teardownBegins();
// Ends the process with `status` (oskit::endProcess) once the program's parts are gone, or at once
// after a stop signal once what the program keeps is written.
[[noreturn]] void endProgram(int status);
// A timer on the application's loop that quits it once a stop signal came; cancel it with the
// loop's cancel.
oskit::RunLoop::TimerId quitOnStopSignal(oskit::Application& app);

}  // namespace tavix::player
