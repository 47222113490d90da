#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tools/page-runner/ChildProcess.h"

namespace tavix::pagerun {

// Chromium's software GL: SwiftShader, or ANGLE over the system's GL (Mesa llvmpipe without a GPU),
// which is several times faster for many small draw calls and slower for big fills.
enum class ChromiumGl { SwiftShader, AngleOnSystemGl };

// One page shown by one renderer at a fixed size.
struct PageRun {
    std::string url;
    int width = 320;
    int height = 240;
    std::string directory;   // scratch folder: output files and the browser's profile go here
    std::string screenshot;  // PNG written at the end, or "" for none
    std::chrono::milliseconds timeout{60000};
    std::string marker;                                            // see ChildOptions::marker
    std::vector<std::pair<std::string, std::string>> environment;  // variables set for the renderer
    std::vector<std::string> browserSwitches;                      // added to Chromium's command line
    ChromiumGl chromiumGl = ChromiumGl::SwiftShader;
    // An X display (":N"): both renderers show the page in a window there and present every frame,
    // instead of running headless. "" runs headless.
    std::string display;
    // See ChildOptions::cpuMarks (tavix-player only).
    std::vector<std::string> cpuMarks;
};

struct PageResult {
    ChildResult child;
    std::vector<std::string> console;  // the page's console lines, in order
    // "" when the run went as asked; else what went wrong, with the end of its error output.
    std::string failure;
};

// Runs tavix-player headless (in a window on run.display when set) for `frames` frames at scale 1; `batched` turns on the batched GL path.
// With run.marker the run ends sooner, once a console line contains it: the player is stopped
// (SIGTERM) and writes the screenshot of the frame it shows then. `frames` is then a ceiling.
PageResult runInPlayer(const std::string& playerBinary, const PageRun& run, int frames, bool batched);
// The child process runInPlayer starts, for a caller that watches it while it runs.
ChildOptions playerOptions(const std::string& playerBinary, const PageRun& run, int frames, bool batched);

// Runs headless Chromium (an app window on run.display when set) with run.chromiumGl and a profile of its own under run.directory.
// `unthrottled` lets animation frames run faster than the display rate (for frame-rate benchmarks).
PageResult runInChromium(const std::string& chromium, const PageRun& run, bool unthrottled = false);
// The child process runInChromium starts, for a caller that watches it while it runs.
ChildOptions chromiumPageOptions(const std::string& chromium, const PageRun& run, bool unthrottled = false);

// Chromium's command line for showing pages like `run` (its profile in run.directory), without a page.
std::vector<std::string> chromiumArguments(const std::string& chromium, const PageRun& run, bool unthrottled);

// Runs headless Chromium driven over its DevTools pipe, so the page runs with animation frames as
// in a browser window: the page opens at the run's size, runs until one of its console lines
// contains run.marker (its ready line), and then the screenshot of its viewport is taken. Console
// lines come in order, uncaught exceptions among them as "exception: ...".
PageResult runInChromiumDevTools(const std::string& chromium, const PageRun& run, bool unthrottled = false);

// The installed Chromium, or "" when there is none.
std::string findChromium();

// The page's console lines in Chromium's log: `... INFO:CONSOLE:NN] "text", source: ...`.
std::vector<std::string> chromiumConsoleLines(const std::string& log);

}  // namespace tavix::pagerun
