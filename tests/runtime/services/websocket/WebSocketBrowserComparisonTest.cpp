// The page of pages/ opens sockets against one local WebSocket peer in tavix-player and in headless
// Chromium and logs every event it sees; the two logs must be the same, line for line. The logs stay
// in websocket-browser-comparison/ under the test's working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RefusedPort.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WebSocketTestServer.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr const char* kPrefix = "ws: ";
constexpr const char* kDone = "ws: done";
constexpr std::chrono::seconds kTimeout{90};

std::vector<std::string> socketLines(const PageResult& result) {
    std::vector<std::string> lines;
    for (const std::string& line : result.console) {
        if (line.rfind(kPrefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const std::string& line : lines) {
        out << line << "\n";
    }
}

}  // namespace

TEST(WebSocketBrowserComparison, EventsMatchChromiumAgainstTheSamePeer) {
    const std::string chromium = findChromium();
    ASSERT_FALSE(chromium.empty())
        << "chromium is not installed: run scripts/install-packages (CI installs it)";

    const std::string out = (std::filesystem::current_path() / "websocket-browser-comparison").string();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);

    tavix::test::WebSocketTestServer peer;
    ASSERT_TRUE(peer.start());
    const int refused = tavix::test::refusedPort();
    ASSERT_GT(refused, 0);
    tavix::test::TestHttpServer server;
    ASSERT_TRUE(
        server.server().set_mount_point("/x", TAVIX_SOURCE_DIR "/tests/runtime/services/websocket/pages"));
    ASSERT_TRUE(server.start());

    PageRun run;
    run.url = server.url("/x/index.html?port=" + std::to_string(peer.port()) +
                         "&refused=" + std::to_string(refused));
    run.directory = out;
    run.timeout = kTimeout;
    run.marker = kDone;

    const PageResult browser = runInChromium(chromium, run);
    std::filesystem::remove_all(out + "/chromium-profile");
    ASSERT_EQ(browser.failure, "");
    const std::vector<std::string> expected = socketLines(browser);
    writeLines(out + "/chromium.txt", expected);

    // Frames only bound the run: the marker ends it as soon as the page is done.
    const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, 100000, false);
    const std::vector<std::string> actual = socketLines(player);
    writeLines(out + "/tavix.txt", actual);
    ASSERT_EQ(player.failure, "");

    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.back(), kDone);
    // Every case ran: the page logs a close for each of its sockets.
    EXPECT_GE(expected.size(), 20u);
    EXPECT_EQ(actual, expected) << "logs in " << out;
}
