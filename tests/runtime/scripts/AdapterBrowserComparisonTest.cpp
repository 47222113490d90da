// Runs pages in tavix-player and in headless Chromium and compares every line they printed: the
// pages of pages/ (each tries one corner of what games use of the web platform), and pages nested
// far deeper than any tree keeps. The outputs stay in adapter-browser-comparison-*/ under the
// test's working folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/GateRoutes.h"
#include "tests/support/HttpTestRoutes.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WebSocketTestServer.h"
#include "tools/page-runner/ChromiumSession.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

// Headless frames of a page that draws little take microseconds, and pages wait for the network
// in real time: the run ends at the page's done line (or the run's time-out), not at this.
constexpr int kPlayerFrameCeiling = 100000000;
// Only a page that never finishes meets this: the sanitizer build on a loaded machine takes over a
// minute to start the player and run the adapter page.
constexpr std::chrono::seconds kPageTimeout{240};

// The runtime plays sound without a tap first; the browser is told to do the same. Every page of
// the program is shown by one browser (each in a context of its own), started with these.
const std::vector<std::string> kBrowserSwitches = {"--autoplay-policy=no-user-gesture-required"};

// A page of pages/ and the prefix of the lines it prints; it ends with "PREFIX: done".
struct ComparedPage {
    const char* file;
    const char* prefix;
};

std::string pageText(const PageResult& result, const std::string& prefix) {
    std::string text;
    for (const std::string& line : result.console) {
        if (line.rfind(prefix, 0) == 0) {
            text += line + "\n";
        }
    }
    return text;
}

// Named by its file in test output.
void PrintTo(const ComparedPage& page, std::ostream* out) {
    *out << page.file;
}

class AdapterBrowserComparison : public ::testing::TestWithParam<ComparedPage> {};

}  // namespace

TEST_P(AdapterBrowserComparison, PageSeesWhatChromiumSees) {
    const std::string chromium = findChromium();
    ASSERT_FALSE(chromium.empty())
        << "chromium is not installed: run scripts/install-packages (CI installs it)";

    const ComparedPage page = GetParam();
    const std::string prefix = std::string(page.prefix) + ": ";
    const std::string done = prefix + "done";
    const std::string out =
        (std::filesystem::current_path() / ("adapter-browser-comparison-" + std::string(page.prefix))).string();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);

    tavix::test::TestHttpServer server;
    tavix::test::addHttpTestRoutes(server);
    ASSERT_TRUE(server.server().set_mount_point("/a", TAVIX_SOURCE_DIR "/tests/runtime/scripts/pages"));
    // Files a page holds back until it opens their gate; a page that never does fails its compare.
    tavix::test::GateRoutes gates(server, TAVIX_SOURCE_DIR "/tests/runtime/scripts/pages",
                                  std::chrono::seconds(40));
    // The web font the fonts page loads: an installed monospaced face, served as a game serves its own.
    ASSERT_TRUE(server.server().set_mount_point("/fonts", "/usr/share/fonts/truetype/dejavu"));
    ASSERT_TRUE(server.start());
    const int refused = tavix::test::refusedPort();
    ASSERT_GT(refused, 0);
    // The peer of the pages' WebSockets ("?ws=P"), which also shows the bytes a message arrived as.
    tavix::test::WebSocketTestServer sockets;
    ASSERT_TRUE(sockets.start());

    PageRun run;
    run.directory = out;
    run.timeout = kPageTimeout;
    run.marker = done;
    // Its own download cache and storage: other players on the machine keep theirs.
    run.environment = {{"TAVIX_DATA_HOME", out + "/player-data"}};
    run.url = server.url("/a/" + std::string(page.file) + "?refused=" + std::to_string(refused) +
                         "&ws=" + std::to_string(sockets.port()));
    const PageResult browser = sharedChromiumSession(chromium, kBrowserSwitches).show(run);
    ASSERT_EQ(browser.failure, "");
    const std::string expected = pageText(browser, prefix);
    std::ofstream(out + "/chromium.txt") << expected;
    gates.closeAll();
    const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, kPlayerFrameCeiling, false);
    ASSERT_EQ(player.failure, "");

    const std::string actual = pageText(player, prefix);
    std::ofstream(out + "/tavix.txt") << actual;
    ASSERT_NE(expected.find(done), std::string::npos) << "chromium printed:\n" << expected;
    EXPECT_EQ(actual, expected) << "lines in " << out;
}

// index.html: touches from dictionaries, pointer offsets, media queries on the pixel ratio and a
// download's progress events. The others are named after what they try.
INSTANTIATE_TEST_SUITE_P(Pages, AdapterBrowserComparison,
                         ::testing::Values(ComparedPage{"index.html", "adapter"}, ComparedPage{"net.html", "net"},
                                           ComparedPage{"images.html", "images"}, ComparedPage{"timers.html", "timers"},
                                           ComparedPage{"events.html", "events"}, ComparedPage{"canvas.html", "canvas"},
                                           ComparedPage{"text.html", "text"}, ComparedPage{"audio.html", "audio"},
                                           ComparedPage{"files.html", "files"},
                                           ComparedPage{"frames.html", "frames"},
                                           ComparedPage{"formats.html", "formats"},
                                           ComparedPage{"fonts.html", "fonts"},
                                           ComparedPage{"playback.html", "playback"},
                                           ComparedPage{"drawing.html", "drawing"},
                                           ComparedPage{"blending.html", "blending"},
                                           ComparedPage{"paths.html", "paths"},
                                           ComparedPage{"rates.html", "rates"},
                                           ComparedPage{"webfonts.html", "webfonts"},
                                           ComparedPage{"loader.html", "loader"},
                                           ComparedPage{"elements.html", "elements"},
                                           ComparedPage{"clones.html", "clones"},
                                           ComparedPage{"inputs.html", "inputs"},
                                           ComparedPage{"quirks.html", "quirks"},
                                           ComparedPage{"transforms.html", "transforms"},
                                           ComparedPage{"services.html", "services"},
                                           ComparedPage{"indexeddb.html", "indexeddb"}),
                         [](const ::testing::TestParamInfo<ComparedPage>& info) {
                             return std::string(info.param.prefix);
                         });

// Pages nested 100,000 deep and with 34,000 unclosed formatting elements load as in Chromium: every
// element is there, the tree is no deeper than a browser keeps it, and the script after them runs.
TEST(AdapterDeepPagesBrowserComparison, DeepPagesLoadAsInChromium) {
    const std::string chromium = findChromium();
    ASSERT_FALSE(chromium.empty())
        << "chromium is not installed: run scripts/install-packages (CI installs it)";

    const std::string out = (std::filesystem::current_path() / "adapter-browser-comparison-deep").string();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out + "/pages");
    const struct {
        const char* file;
        const char* unit;
        int count;
        const char* tag;
    } pages[] = {{"divs.html", "<div>", 100000, "div"}, {"bold.html", "<b>x", 34000, "b"}};
    for (const auto& page : pages) {
        std::ofstream html(out + "/pages/" + page.file);
        html << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><canvas></canvas>";
        for (int i = 0; i < page.count; ++i) {
            html << page.unit;
        }
        html << "<i id=deep></i><script>"
                "var depth = 0; for (var n = document.getElementById('deep'); n; n = n.parentNode) { depth++; }"
                "console.log('deep: " << page.tag << " ' + document.getElementsByTagName('" << page.tag
             << "').length);"
                "console.log('deep: depth within a browser tree ' + (depth > 2 && depth <= 520));"
                "console.log('deep: done');</script>";
    }

    tavix::test::TestHttpServer server;
    ASSERT_TRUE(server.server().set_mount_point("/d", out + "/pages"));
    ASSERT_TRUE(server.start());
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        PageRun run;
        run.directory = out;
        run.timeout = kPageTimeout;
        run.marker = "deep: done";
        run.url = server.url(std::string("/d/") + page.file);
        const PageResult browser = sharedChromiumSession(chromium, kBrowserSwitches).show(run);
        ASSERT_EQ(browser.failure, "");
        const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, 100000, false);
        ASSERT_EQ(player.failure, "");
        const std::string expected = pageText(browser, "deep: ");
        ASSERT_NE(expected.find("deep: done"), std::string::npos) << "chromium printed:\n" << expected;
        EXPECT_EQ(pageText(player, "deep: "), expected);
    }
}
