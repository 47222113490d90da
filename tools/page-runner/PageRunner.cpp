#include "tools/page-runner/PageRunner.h"

#include <sstream>

namespace tavix::pagerun {

namespace {

std::string sizeText(const PageRun& run, char separator) {
    return std::to_string(run.width) + separator + std::to_string(run.height);
}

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
        const size_t text = line.find(':', tag + 4);
        if (text != std::string::npos) {
            lines.push_back(line.substr(text + 1));
        }
    }
    return lines;
}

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

PageResult runInPlayer(const std::string& playerBinary, const PageRun& run, int frames, bool batched) {
    ChildOptions options;
    options.arguments = {playerBinary, "--headless",       "--frames", std::to_string(frames),
                         "--size",     sizeText(run, 'x'), "--scale",  "1"};
    if (!run.screenshot.empty()) {
        options.arguments.insert(options.arguments.end(), {"--screenshot", run.screenshot});
    }
    if (batched) {
        options.arguments.insert(options.arguments.end(), {"--option", "nativeGLBatch=YES"});
    }
    options.arguments.push_back(run.url);
    options.directory = run.directory;
    options.outputName = batched ? "player-batched" : "player-direct";
    options.timeout = run.timeout;
    options.marker = run.marker;
    // The same software GL everywhere, whatever the machine's GPU.
    options.environment = {{"LIBGL_ALWAYS_SOFTWARE", "1"}};
    options.environment.insert(options.environment.end(), run.environment.begin(), run.environment.end());

    PageResult result;
    result.child = runChild(options);
    result.console = playerConsoleLines(result.child.err);
    result.failure = describe(result.child, batched ? "tavix-player (batched)" : "tavix-player", run);
    return result;
}

PageResult runInChromium(const std::string& chromium, const PageRun& run, bool unthrottled) {
    ChildOptions options;
    options.arguments = {chromium,
                         "--headless=new",
                         "--no-sandbox",
                         "--use-angle=swiftshader",
                         "--enable-unsafe-swiftshader",
                         "--no-first-run",
                         "--no-default-browser-check",
                         "--disable-extensions",
                         "--hide-scrollbars",
                         "--force-device-scale-factor=1",
                         "--user-data-dir=" + run.directory + "/chromium-profile",
                         "--window-size=" + sizeText(run, ','),
                         "--enable-logging=stderr",
                         "--v=0"};
    if (unthrottled) {
        options.arguments.insert(options.arguments.end(),
                                 {"--disable-gpu-vsync", "--disable-frame-rate-limit"});
    }
    if (!run.screenshot.empty()) {
        options.arguments.push_back("--screenshot=" + run.screenshot);
    }
    options.arguments.push_back(run.url);
    options.directory = run.directory;
    options.outputName = "chromium";
    options.environment = run.environment;
    options.timeout = run.timeout;
    options.marker = run.marker;

    PageResult result;
    result.child = runChild(options);
    result.console = chromiumConsoleLines(result.child.err);
    result.failure = describe(result.child, "chromium", run);
    return result;
}

std::string findChromium() {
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
        const size_t open = line.find("] \"", tag);
        const size_t close = line.rfind("\", source:");
        if (open != std::string::npos && close != std::string::npos && close >= open + 3) {
            lines.push_back(line.substr(open + 3, close - open - 3));
        }
    }
    return lines;
}

}  // namespace tavix::pagerun
