// Draws the pages of pages/ (a WebGL scene, a DOM page, the canvas 2D pages) in tavix-player (direct
// calls and the batched GL path) and in headless Chromium at the same size, and compares the
// screenshots. The pictures and difference images stay in a folder per page under the test's
// working folder for inspection.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "oskit/app/Png.h"
#include "tests/runtime/render/webgl/ImageComparison.h"
#include "tests/support/TestHttpServer.h"
#include "tools/page-runner/PageRunner.h"

namespace {

using namespace tavix::pagerun;
using tavix::webgltest::compareImages;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// Rasterisers may place a slanted edge one pixel apart and round colours differently.
constexpr int kTolerance = 8;
constexpr double kAllowedFraction = 0.005;
constexpr int kPlayerFrames = 30;
constexpr std::chrono::seconds kTimeout{90};
// No GL error, a complete framebuffer and a drawing buffer of the canvas size.
constexpr const char* kDrawn = "scene: drawn error=0 framebuffer=36053 buffer=480x320";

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
    return text.empty() ? "  (no console lines)\n" : text;
}

// The runtime's own error lines (a call it dropped logs one even when GL saw nothing wrong).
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

oskit::gl::Image load(const std::string& path) {
    std::string error;
    oskit::gl::Image image = oskit::readPng(path, &error);
    EXPECT_FALSE(image.empty()) << path << ": " << error;
    return image;
}

void writeDifference(const oskit::gl::Image& expected, const oskit::gl::Image& actual, int tolerance,
                     const std::string& path) {
    oskit::writePng(path, tavix::webgltest::differenceImage(expected, actual, tolerance));
}

// The console lines that start with `prefix`, in order.
std::vector<std::string> linesWith(const PageResult& result, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : result.console) {
        const size_t at = line.find(prefix);
        if (at != std::string::npos) {
            found.push_back(line.substr(at));
        }
    }
    return found;
}

// Chromium and the pages/ folder served on the loopback.
class WebGLBrowserComparison : public ::testing::Test {
protected:
    void SetUp() override {
        chromium = findChromium();
        ASSERT_FALSE(chromium.empty())
            << "chromium is not installed: run scripts/install-packages (CI installs it)";
        ASSERT_TRUE(
            server.server().set_mount_point("/x", TAVIX_SOURCE_DIR "/tests/runtime/render/webgl/pages"));
        ASSERT_TRUE(server.start());
    }

    // A run of one page at the comparison size; its pictures and logs go to a fresh `folder` under
    // the test's working folder.
    PageRun pageRun(const std::string& page, const std::string& folder) const {
        const std::string out = (std::filesystem::current_path() / folder).string();
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        PageRun run;
        run.url = server.url("/x/" + page);
        run.width = kWidth;
        run.height = kHeight;
        run.directory = out;
        run.timeout = kTimeout;
        return run;
    }

    // The page in Chromium, its screenshot as "chromium.png" in the run's folder.
    PageResult runChromium(PageRun& run) const {
        run.screenshot = run.directory + "/chromium.png";
        PageResult result = runInChromium(chromium, run);
        std::filesystem::remove_all(run.directory + "/chromium-profile");
        return result;
    }

    std::string chromium;
    tavix::test::TestHttpServer server;
};

}  // namespace

TEST_F(WebGLBrowserComparison, SceneMatchesChromiumDirectAndBatched) {
    PageRun run = pageRun("index.html", "webgl-browser-comparison");
    const std::string out = run.directory;
    const PageResult browser = runChromium(run);
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, kDrawn)) << consoleText(browser);

    run.screenshot = out + "/tavix-direct.png";
    const PageResult direct = runInPlayer(TAVIX_PLAYER_BINARY, run, kPlayerFrames, false);
    ASSERT_EQ(direct.failure, "");
    EXPECT_TRUE(sawLine(direct, std::string(kDrawn) + " batched=false")) << consoleText(direct);
    EXPECT_EQ(runtimeErrors(direct), "");

    run.screenshot = out + "/tavix-batched.png";
    const PageResult batched = runInPlayer(TAVIX_PLAYER_BINARY, run, kPlayerFrames, true);
    ASSERT_EQ(batched.failure, "");
    EXPECT_TRUE(sawLine(batched, std::string(kDrawn) + " batched=true")) << consoleText(batched);
    EXPECT_EQ(runtimeErrors(batched), "");

    const oskit::gl::Image expected = load(out + "/chromium.png");
    const oskit::gl::Image directImage = load(out + "/tavix-direct.png");
    const oskit::gl::Image batchedImage = load(out + "/tavix-batched.png");
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kHeight);
    // Two empty screens would match too: the scene has far more colours than that.
    EXPECT_GT(tavix::webgltest::distinctColours(expected), 50u) << "chromium drew no scene; see " << out;

    const auto versusBrowser = compareImages(expected, directImage, kTolerance);
    writeDifference(expected, directImage, kTolerance, out + "/diff-chromium-direct.png");
    EXPECT_TRUE(versusBrowser.within(kAllowedFraction))
        << "tavix-player (direct) against chromium: " << versusBrowser.describe(kTolerance) << "; images in "
        << out;

    const auto versusDirect = compareImages(directImage, batchedImage, 0);
    writeDifference(directImage, batchedImage, 0, out + "/diff-direct-batched.png");
    EXPECT_EQ(versusDirect.differing, 0u)
        << "tavix-player batched against direct: " << versusDirect.describe(0) << "; images in " << out;
    EXPECT_TRUE(versusDirect.sameSize);
}

// The page's DOM after every change and refusal, as script reads it, and the canvas the screen
// shows when a throw-away WebGL context was made before the page's own canvas joined the page.
TEST_F(WebGLBrowserComparison, DomChangesAndTheShownCanvasMatchChromium) {
    PageRun run = pageRun("dom.html", "dom-browser-comparison");
    const std::string out = run.directory;
    const PageResult browser = runChromium(run);
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "dom: drawn precision=true")) << consoleText(browser);
    const std::vector<std::string> expected = linesWith(browser, "dom: ");
    // The parsed tree, sixteen steps, the detached node and the drawn line.
    ASSERT_EQ(expected.size(), 19u) << consoleText(browser);
    const oskit::gl::Image expectedImage = load(out + "/chromium.png");

    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        run.screenshot = out + (batched ? "/tavix-batched.png" : "/tavix-direct.png");
        const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, kPlayerFrames, batched);
        ASSERT_EQ(player.failure, "");
        EXPECT_EQ(linesWith(player, "dom: "), expected) << consoleText(player);
        EXPECT_EQ(runtimeErrors(player), "");
        const oskit::gl::Image image = load(run.screenshot);
        const auto difference = compareImages(expectedImage, image, kTolerance);
        writeDifference(expectedImage, image, kTolerance,
                        out + (batched ? "/diff-batched.png" : "/diff-direct.png"));
        EXPECT_TRUE(difference.within(kAllowedFraction))
            << "tavix-player against chromium: " << difference.describe(kTolerance) << "; images in " << out;
    }
}

namespace {

// One canvas 2D page of pages/ and how close the runtime must come to Chromium on it. Rasterisers
// place anti-aliased edges and glyphs a little apart: text gets more room than shapes and fills.
struct CanvasPage {
    const char* name;
    int tolerance;
    double allowedFraction;
    std::size_t leastColours;  // fewer means a page that drew next to nothing
};

const CanvasPage kCanvasPages[] = {
    {"shapes", 24, 0.015, 50},
    {"paint", 24, 0.015, 200},
    {"text", 64, 0.045, 30},
    {"pixels", 24, 0.005, 200},
};

class CanvasBrowserComparison : public WebGLBrowserComparison,
                                public ::testing::WithParamInterface<CanvasPage> {};

}  // namespace

// Each canvas 2D page (canvas2d-NAME.html) drawn by tavix-player directly and batched against
// Chromium; the two paths of the player draw the same pixels.
TEST_P(CanvasBrowserComparison, PageMatchesChromiumDirectAndBatched) {
    const CanvasPage& page = GetParam();
    const std::string name = page.name;
    PageRun run = pageRun("canvas2d-" + name + ".html", "canvas2d-browser-comparison/" + name);
    const std::string out = run.directory;
    const std::string drawn = "canvas2d: drawn " + name;
    const PageResult browser = runChromium(run);
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, drawn)) << consoleText(browser);
    const oskit::gl::Image expected = load(out + "/chromium.png");
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kHeight);
    // Two empty screens would match too: each page has far more colours than that.
    EXPECT_GT(tavix::webgltest::distinctColours(expected), page.leastColours)
        << "chromium drew nothing; see " << out;

    oskit::gl::Image images[2];
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        run.screenshot = out + (batched ? "/tavix-batched.png" : "/tavix-direct.png");
        const PageResult player = runInPlayer(TAVIX_PLAYER_BINARY, run, kPlayerFrames, batched);
        ASSERT_EQ(player.failure, "");
        EXPECT_TRUE(sawLine(player, drawn)) << consoleText(player);
        EXPECT_EQ(runtimeErrors(player), "");
        images[batched] = load(run.screenshot);
    }
    const auto versusBrowser = compareImages(expected, images[0], page.tolerance);
    writeDifference(expected, images[0], page.tolerance, out + "/diff-chromium-direct.png");
    EXPECT_TRUE(versusBrowser.within(page.allowedFraction))
        << "tavix-player (direct) against chromium: " << versusBrowser.describe(page.tolerance)
        << "; images in " << out;
    const auto versusDirect = compareImages(images[0], images[1], 0);
    writeDifference(images[0], images[1], 0, out + "/diff-direct-batched.png");
    EXPECT_TRUE(versusDirect.sameSize);
    EXPECT_EQ(versusDirect.differing, 0u)
        << "tavix-player batched against direct: " << versusDirect.describe(0) << "; images in " << out;
}

INSTANTIATE_TEST_SUITE_P(Pages, CanvasBrowserComparison, ::testing::ValuesIn(kCanvasPages),
                         [](const ::testing::TestParamInfo<CanvasPage>& info) { return info.param.name; });
