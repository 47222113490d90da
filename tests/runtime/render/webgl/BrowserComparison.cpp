/*
 * Helpers that read a page run's console lines and the player's stderr, load PNGs and write
 * difference images, plus the BrowserComparison fixture. SetUp finds Chromium, mounts the test
 * pages and engines on the server and starts it. pageRun builds a run in an emptied folder.
 * runPlayer and runChromium run that page until a ready marker, setting the marker on a copy of
 * the run.
 */
#include "tests/runtime/render/webgl/BrowserComparison.h"

#include <filesystem>
#include <sstream>

#include "oskit/app/Png.h"
#include "tests/runtime/render/webgl/ImageComparison.h"
#include "tools/page-runner/ChromiumSession.h"

namespace tavix::webgltest {

using namespace pagerun;

// A substring match anywhere in the line, on any console line.
bool sawLine(const PageResult& result, const std::string& text) {
    for (const std::string& line : result.console) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string consoleText(const PageResult& result) {
    std::string text;
    for (const std::string& line : result.console) {
        text += "  " + line + "\n";
    }
    // The placeholder keeps a failure message from ending blank when the page logged nothing.
    return text.empty() ? "  (no console lines)\n" : text;
}

// Reads the child process's stderr rather than the page console, keeping only lines containing
// ":ERROR:".
std::string runtimeErrors(const PageResult& result) {
    std::string errors;
    std::stringstream lines(result.child.err);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(":ERROR:") != std::string::npos) {
            errors += "  " + line + "\n";
        }
    }
    return errors;
}

std::vector<std::string> linesWith(const PageResult& result, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : result.console) {
        const size_t at = line.find(prefix);
        if (at != std::string::npos) {
            // Text before the prefix is dropped, so "log: boxes: drawn" becomes "boxes: drawn" and
            // lines from both runs compare equal.
            found.push_back(line.substr(at));
        }
    }
    return found;
}

oskit::gl::Image loadPng(const std::string& path) {
    std::string error;
    oskit::gl::Image image = oskit::readPng(path, &error);
    // A non-fatal check: the empty image is still returned, so the comparisons that follow report
    // their own failures.
    EXPECT_FALSE(image.empty()) << path << ": " << error;
    return image;
}

void writeDifference(const oskit::gl::Image& expected, const oskit::gl::Image& actual, int tolerance,
                     const std::string& path) {
    // Pixels within `tolerance` of each other are not marked as different.
    oskit::writePng(path, differenceImage(expected, actual, tolerance));
}

void BrowserComparison::SetUp() {
    chromium = findChromium();
    // Without Chromium there is nothing to compare against, so the test stops here.
    ASSERT_FALSE(chromium.empty()) << "chromium is not installed: run scripts/install-packages (CI installs it)";
    ASSERT_TRUE(server.server().set_mount_point("/x", TAVIX_SOURCE_DIR "/tests/runtime/render/webgl/pages"));
    ASSERT_TRUE(server.server().set_mount_point("/engines", TAVIX_SOURCE_DIR "/tests/engines"));
    ASSERT_TRUE(server.start());
}

PageRun BrowserComparison::pageRun(const std::string& path, const std::string& folder) const {
    // Removing the folder first means a screenshot left by an earlier run can never be loaded as
    // this run's picture.
    const std::string out = (std::filesystem::current_path() / folder).string();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    PageRun run;
    run.url = server.url(path);
    run.width = kWidth;
    run.height = kHeight;
    run.directory = out;
    run.timeout = kTimeout;
    return run;
}

PageResult BrowserComparison::runPlayer(const PageRun& run, bool batched, const std::string& ready) const {
    // The marker goes on a copy, so the caller's run stays reusable for the other path and for
    // Chromium.
    PageRun untilReady = run;
    untilReady.marker = ready;
    return runInPlayer(TAVIX_PLAYER_BINARY, untilReady, kPlayerFrameCeiling, batched);
}

PageResult BrowserComparison::runChromium(PageRun& run, const std::string& ready) const {
    // Set on the caller's run so that later loads of run.directory + "/chromium.png" find the file
    // this run writes.
    run.screenshot = run.directory + "/chromium.png";
    PageRun untilReady = run;
    untilReady.marker = ready;
    return sharedChromiumSession(chromium).show(untilReady);
}

}  // namespace tavix::webgltest
