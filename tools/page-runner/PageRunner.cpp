/*
 * Builds the command lines and environment for runs of a page in the player or in Chromium, runs
 * each one through runChild or a one-page ChromiumSession, then turns the child's error output
 * into the page's console lines and judges the result. The builders (playerOptions,
 * chromiumArguments, chromiumPageOptions) only assemble ChildOptions, and the run functions pass
 * their ChildResult to describe, whose empty text means the page passed. chromiumArguments is
 * shared with ChromiumSession, which adds its own pipe switches.
 */
#include "tools/page-runner/PageRunner.h"

#include <fstream>
#include <sstream>

#include "tools/page-runner/ChromiumSession.h"

namespace tavix::pagerun {

namespace {

std::string sizeText(const PageRun& run, char separator) {
    return std::to_string(run.width) + separator + std::to_string(run.height);
}

// Keeps the last `length` characters behind "...", so a 2500-character log becomes "..." plus its
// final 2000.
std::string tail(const std::string& text, size_t length = 2000) {
    return text.size() > length ? "..." + text.substr(text.size() - length) : text;
}

// The runtime writes console lines as ":THREAD:JS:LEVEL:text".
std::vector<std::string> playerConsoleLines(const std::string& log) {
    std::vector<std::string> lines;
    std::stringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tag = line.find(":JS:");
        if (tag == std::string::npos) {
            continue;
        }
        // The text starts after the colon that ends LEVEL, so ":1:JS:log:a:b" gives "a:b" (":JS:"
        // at 2, next colon from 6 is at 9), and later colons stay in the text; a line with no
        // colon after LEVEL is dropped.
        const size_t text = line.find(':', tag + 4);
        if (text != std::string::npos) {
            lines.push_back(line.substr(text + 1));
        }
    }
    return lines;
}

// The checks run in order, and the first that applies gives the text: not started, then timed out,
// then marker expected but not seen. A nonzero exit code fails only runs without a marker, because
// a child ended on its marker may have no clean exit code.
std::string describe(const ChildResult& child, const std::string& who, const PageRun& run) {
    if (!child.started) {
        return who + " did not start: " + child.err;
    }
    if (child.timedOut) {
        return who + " was ended after " + std::to_string(run.timeout.count()) +
               " ms without finishing; its error output ends with:\n" + tail(child.err);
    }
    if (!run.marker.empty() && !child.sawMarker) {
        return who + " ended (exit code " + std::to_string(child.exitCode) + ") before the page printed \"" +
               run.marker + "\"; its error output ends with:\n" + tail(child.err);
    }
    if (run.marker.empty() && child.exitCode != 0) {
        return who + " failed with exit code " + std::to_string(child.exitCode) +
               "; its error output ends with:\n" + tail(child.err);
    }
    return "";
}

}  // namespace

ChildOptions playerOptions(const std::string& playerBinary, const PageRun& run, int frames, bool batched) {
    ChildOptions options;
    options.arguments = {playerBinary, "--frames", std::to_string(frames), "--size", sizeText(run, 'x'),
                         "--scale", "1"};
    // Inserted right after the binary, so "--headless" comes before all other arguments.
    if (run.display.empty()) {
        options.arguments.insert(options.arguments.begin() + 1, "--headless");
    }
    if (!run.screenshot.empty()) {
        options.arguments.insert(options.arguments.end(), {"--screenshot", run.screenshot});
    }
    if (batched) {
        options.arguments.insert(options.arguments.end(), {"--option", "nativeGLBatch=YES"});
    }
    // The page's URL is always the last argument, after any screenshot or batching options.
    options.arguments.push_back(run.url);
    options.directory = run.directory;
    options.outputName = batched ? "player-batched" : "player-direct";
    options.timeout = run.timeout;
    options.marker = run.marker;
    // On its ready line the player is asked to stop: it ends its loop and still writes the
    // screenshot, of the frame it shows then.
    options.markerEndsPolitely = true;
    options.cpuMarks = run.cpuMarks;
    // The same software GL everywhere, whatever the machine's GPU.
    options.environment = {{"LIBGL_ALWAYS_SOFTWARE", "1"}};
    if (!run.display.empty()) {
        options.environment.emplace_back("DISPLAY", run.display);
    }
    // The run's own variables come after the defaults.
    options.environment.insert(options.environment.end(), run.environment.begin(), run.environment.end());
    return options;
}

PageResult runInPlayer(const std::string& playerBinary, const PageRun& run, int frames, bool batched) {
    PageResult result;
    result.child = runChild(playerOptions(playerBinary, run, frames, batched));
    result.console = playerConsoleLines(result.child.err);
    const std::string who = batched ? "tavix-player (batched)" : "tavix-player";
    result.failure = describe(result.child, who, run);
    // Stopped at its ready line, the player still ends by itself: a crash or an unwritten
    // screenshot then is a failure too.
    if (result.failure.empty() && !run.marker.empty() && result.child.exitCode != 0) {
        result.failure = who + " was stopped at the page's ready line and then failed (exit code " +
                         std::to_string(result.child.exitCode) + "); its error output ends with:\n" +
                         tail(result.child.err);
    }
    return result;
}

// Without a display Chromium runs headless; with one it uses X11. The window size is separated by
// a comma, for example 800,600, unlike the player's "800x600".
std::vector<std::string> chromiumArguments(const std::string& chromium, const PageRun& run, bool unthrottled) {
    std::vector<std::string> arguments = {chromium,
                                          run.display.empty() ? "--headless=new" : "--ozone-platform=x11",
                                          "--no-sandbox",
                                          "--no-first-run",
                                          "--no-default-browser-check",
                                          "--disable-extensions",
                                          "--hide-scrollbars",
                                          "--force-device-scale-factor=1",
                                          "--user-data-dir=" + run.directory + "/chromium-profile",
                                          "--window-size=" + sizeText(run, ','),
                                          "--enable-logging=stderr",
                                          "--v=0"};
    // SwiftShader gives software rendering through ANGLE; any other ChromiumGl value asks for
    // ANGLE over the system's EGL and ignores the GPU blocklist.
    if (run.chromiumGl == ChromiumGl::SwiftShader) {
        arguments.insert(arguments.end(), {"--use-angle=swiftshader", "--enable-unsafe-swiftshader"});
    } else {
        arguments.insert(arguments.end(), {"--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist"});
    }
    if (unthrottled) {
        arguments.insert(arguments.end(), {"--disable-gpu-vsync", "--disable-frame-rate-limit"});
    }
    // The run's switches go last, after all of the defaults.
    arguments.insert(arguments.end(), run.browserSwitches.begin(), run.browserSwitches.end());
    return arguments;
}

namespace {

// This sets up a plain run without pipes or a marker; callers add what their kind of run needs.
ChildOptions chromiumOptions(const std::string& chromium, const PageRun& run, bool unthrottled) {
    ChildOptions options;
    options.arguments = chromiumArguments(chromium, run, unthrottled);
    options.directory = run.directory;
    options.outputName = "chromium";
    if (!run.display.empty()) {
        options.environment.emplace_back("DISPLAY", run.display);
    }
    options.environment.insert(options.environment.end(), run.environment.begin(), run.environment.end());
    options.timeout = run.timeout;
    return options;
}

}  // namespace

ChildOptions chromiumPageOptions(const std::string& chromium, const PageRun& run, bool unthrottled) {
    ChildOptions options = chromiumOptions(chromium, run, unthrottled);
    if (!run.screenshot.empty()) {
        options.arguments.push_back("--screenshot=" + run.screenshot);
    }
    // In a window: an app window, without the tab strip and toolbar around the page.
    options.arguments.push_back(run.display.empty() ? run.url : "--app=" + run.url);
    // With --enable-logging=stderr the page's console lines reach stderr, so the marker is found
    // there. Because markerEndsPolitely is left off, the browser is ended at once on the marker.
    options.marker = run.marker;
    return options;
}

PageResult runInChromium(const std::string& chromium, const PageRun& run, bool unthrottled) {
    const ChildOptions options = chromiumPageOptions(chromium, run, unthrottled);

    PageResult result;
    result.child = runChild(options);
    // Console lines come only from Chromium's log in stderr, so they arrive at the end of the run,
    // not while it is going.
    result.console = chromiumConsoleLines(result.child.err);
    result.failure = describe(result.child, "chromium", run);
    return result;
}

PageResult runInChromiumDevTools(const std::string& chromium, const PageRun& run, bool unthrottled) {
    ChromiumSession::Options options;
    options.chromium = chromium;
    options.directory = run.directory;
    options.browserSwitches = run.browserSwitches;
    options.gl = run.chromiumGl;
    options.display = run.display;
    options.environment = run.environment;
    options.unthrottled = unthrottled;
    // The session shows a single page and is destroyed on return, which stops the browser, so a
    // separate browser context would add nothing. The window takes the page's own size.
    options.freshContexts = false;
    options.windowWidth = run.width;
    options.windowHeight = run.height;
    ChromiumSession session(options);
    return session.show(run);
}

std::string findChromium() {
    // The names are tried in this order, and the first one found on PATH wins.
    for (const char* name : {"chromium", "chromium-browser"}) {
        if (std::string path = findProgram(name); !path.empty()) {
            return path;
        }
    }
    return "";
}

std::vector<std::string> chromiumConsoleLines(const std::string& log) {
    std::vector<std::string> lines;
    std::stringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tag = line.find(":CONSOLE");
        if (tag == std::string::npos) {
            continue;
        }
        // A log line looks like `[...:CONSOLE(3)] "hi", source: x (3)`, and the text between `] "`
        // and the last `", source:` is kept, giving "hi". When close equals open + 3, an empty
        // message gives an empty line. A message that spans several lines has no `", source:` on
        // its first line, so that line is dropped.
        const size_t open = line.find("] \"", tag);
        const size_t close = line.rfind("\", source:");
        if (open != std::string::npos && close != std::string::npos && close >= open + 3) {
            lines.push_back(line.substr(open + 3, close - open - 3));
        }
    }
    return lines;
}

}  // namespace tavix::pagerun
