// Runs the storage page of pages/ in tavix-player and in headless Chromium, twice each with the
// same profile (the second visit is a new process that reads back what the first one stored), and
// compares every line the page printed. The outputs stay in storage-browser-comparison/ under the
// test's working folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestHttpServer.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr const char* kDone = "storage: done";
// Only a visit that never finishes meets this: the sanitizer build on a loaded machine took over a
// minute and a half to fill the quota and run the page.
constexpr std::chrono::seconds kTimeout{240};
// Chromium writes localStorage to its disk a few seconds after a change, so its visits wait
// before they print their last line (and get ended).
constexpr int kChromiumWaitMs = 6000;

std::vector<std::string> pageLines(const PageResult& result) {
    std::vector<std::string> lines;
    for (const std::string& line : result.console) {
        if (line.rfind("storage: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

}  // namespace

TEST(StorageBrowserComparison, PageSeesWhatChromiumSeesInBothVisits) {
    const std::string chromium = findChromium();
    ASSERT_FALSE(chromium.empty())
        << "chromium is not installed: run scripts/install-packages (CI installs it)";

    const std::string out = (std::filesystem::current_path() / "storage-browser-comparison").string();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out + "/player-data");

    // One server for all four visits: storage belongs to its host and port.
    tavix::test::TestHttpServer server;
    ASSERT_TRUE(
        server.server().set_mount_point("/s", TAVIX_SOURCE_DIR "/tests/runtime/services/storage/pages"));
    ASSERT_TRUE(server.start());

    PageRun run;
    run.directory = out;
    run.timeout = kTimeout;
    run.marker = kDone;
    run.environment = {{"TAVIX_DATA_HOME", out + "/player-data"}};

    for (const char* visit : {"first", "second"}) {
        SCOPED_TRACE(visit);
        run.url = server.url("/s/index.html?wait=" + std::to_string(kChromiumWaitMs));
        const PageResult browser = runInChromium(chromium, run);
        ASSERT_EQ(browser.failure, "");
        run.url = server.url("/s/index.html");
        const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, 100000, false);
        ASSERT_EQ(player.failure, "");

        const std::vector<std::string> expected = pageLines(browser);
        ASSERT_GT(expected.size(), 3u) << "chromium printed too little:\n" << joined(expected);
        EXPECT_EQ(expected.back(), kDone);
        EXPECT_EQ(pageLines(player), expected) << "chromium:\n"
                                               << joined(expected) << "tavix-player:\n"
                                               << joined(pageLines(player));
    }
}
