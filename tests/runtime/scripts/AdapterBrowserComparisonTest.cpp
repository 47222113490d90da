// Runs pages in tavix-player and in headless Chromium and compares every line they printed: the
// adapter page of pages/ (touches from dictionaries, pointer offsets, media queries on the pixel
// ratio and a download's progress events), and pages nested far deeper than any tree keeps. The
// outputs stay in adapter-browser-comparison/ under the test's working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/HttpTestRoutes.h"
#include "tests/support/TestHttpServer.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;

constexpr const char* kDone = "adapter: done";

std::string pageText(const PageResult& result, const std::string& prefix = "adapter: ") {
    std::string text;
    for (const std::string& line : result.console) {
        if (line.rfind(prefix, 0) == 0) {
            text += line + "\n";
        }
    }
    return text;
}

}  // namespace

TEST(AdapterBrowserComparison, PageSeesWhatChromiumSees) {
    const std::string chromium = findChromium();
    ASSERT_FALSE(chromium.empty())
        << "chromium is not installed: run scripts/install-packages (CI installs it)";

    const std::string out = (std::filesystem::current_path() / "adapter-browser-comparison").string();
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);

    tavix::test::TestHttpServer server;
    tavix::test::addHttpTestRoutes(server);
    ASSERT_TRUE(server.server().set_mount_point("/a", TAVIX_SOURCE_DIR "/tests/runtime/scripts/pages"));
    ASSERT_TRUE(server.start());

    PageRun run;
    run.directory = out;
    run.timeout = std::chrono::seconds(60);
    run.marker = kDone;
    run.url = server.url("/a/index.html");
    const PageResult browser = runInChromium(chromium, run);
    ASSERT_EQ(browser.failure, "");
    const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, 100000, false);
    ASSERT_EQ(player.failure, "");

    const std::string expected = pageText(browser);
    ASSERT_NE(expected.find(kDone), std::string::npos) << "chromium printed:\n" << expected;
    EXPECT_EQ(pageText(player), expected);
}

// Pages nested 100,000 deep and with 34,000 unclosed formatting elements load as in Chromium: every
// element is there, the tree is no deeper than a browser keeps it, and the script after them runs.
TEST(AdapterBrowserComparison, DeepPagesLoadAsInChromium) {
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
        run.timeout = std::chrono::seconds(60);
        run.marker = "deep: done";
        run.url = server.url(std::string("/d/") + page.file);
        const PageResult browser = runInChromium(chromium, run);
        ASSERT_EQ(browser.failure, "");
        const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, 100000, false);
        ASSERT_EQ(player.failure, "");
        const std::string expected = pageText(browser, "deep: ");
        ASSERT_NE(expected.find("deep: done"), std::string::npos) << "chromium printed:\n" << expected;
        EXPECT_EQ(pageText(player, "deep: "), expected);
    }
}
