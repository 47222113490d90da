// Draws the pages of pages/ (a WebGL scene, a DOM page, WebGL boxes, the canvas 2D pages) in
// tavix-player (direct calls and the batched GL path) and in headless Chromium at the same size,
// and compares the screenshots. The pictures and difference images stay in a folder per page under
// the test's working folder for inspection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/render/webgl/BrowserComparison.h"
#include "tests/runtime/render/webgl/ImageComparison.h"

namespace {

using namespace tavix::pagerun;
using namespace tavix::webgltest;

// Rasterisers may place a slanted edge one pixel apart and round colours differently.
constexpr int kTolerance = 8;
constexpr double kAllowedFraction = 0.005;
// No GL error, a complete framebuffer and a drawing buffer of the canvas size.
constexpr const char* kDrawn = "scene: drawn error=0 framebuffer=36053 buffer=480x320";
constexpr const char* kSceneReady = "scene: drawn ";

class WebGLBrowserComparison : public BrowserComparison {
protected:
    // The page in tavix-player, directly and batched, until `ready`: its lines with `prefix` as
    // Chromium's (`browser`, already run) and its picture within `allowedFraction` of Chromium's.
    void expectPlayerAsChromium(PageRun& run, const PageResult& browser, const std::string& ready,
                                const std::string& prefix, double allowedFraction) const {
        const std::string& out = run.directory;
        const std::vector<std::string> expected = linesWith(browser, prefix);
        const oskit::gl::Image expectedImage = loadPng(out + "/chromium.png");
        for (bool batched : {false, true}) {
            SCOPED_TRACE(batched ? "batched" : "direct");
            run.screenshot = out + (batched ? "/tavix-batched.png" : "/tavix-direct.png");
            const PageResult player = runPlayer(run, batched, ready);
            ASSERT_EQ(player.failure, "");
            EXPECT_EQ(linesWith(player, prefix), expected) << consoleText(player);
            EXPECT_EQ(runtimeErrors(player), "");
            const oskit::gl::Image image = loadPng(run.screenshot);
            const auto difference = compareImages(expectedImage, image, kTolerance);
            writeDifference(expectedImage, image, kTolerance,
                            out + (batched ? "/diff-batched.png" : "/diff-direct.png"));
            EXPECT_TRUE(difference.within(allowedFraction))
                << "tavix-player against chromium: " << difference.describe(kTolerance) << "; images in "
                << out;
        }
    }
};

}  // namespace

TEST_F(WebGLBrowserComparison, SceneMatchesChromiumDirectAndBatched) {
    PageRun run = pageRun("/x/index.html", "webgl-browser-comparison");
    const std::string out = run.directory;
    const PageResult browser = runChromium(run, kSceneReady);
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, kDrawn)) << consoleText(browser);

    run.screenshot = out + "/tavix-direct.png";
    const PageResult direct = runPlayer(run, false, kSceneReady);
    ASSERT_EQ(direct.failure, "");
    EXPECT_TRUE(sawLine(direct, std::string(kDrawn) + " batched=false")) << consoleText(direct);
    EXPECT_EQ(runtimeErrors(direct), "");

    run.screenshot = out + "/tavix-batched.png";
    const PageResult batched = runPlayer(run, true, kSceneReady);
    ASSERT_EQ(batched.failure, "");
    EXPECT_TRUE(sawLine(batched, std::string(kDrawn) + " batched=true")) << consoleText(batched);
    EXPECT_EQ(runtimeErrors(batched), "");

    const oskit::gl::Image expected = loadPng(out + "/chromium.png");
    const oskit::gl::Image directImage = loadPng(out + "/tavix-direct.png");
    const oskit::gl::Image batchedImage = loadPng(out + "/tavix-batched.png");
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kHeight);
    // Two empty screens would match too: the scene has far more colours than that.
    EXPECT_GT(distinctColours(expected), 50u) << "chromium drew no scene; see " << out;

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
    PageRun run = pageRun("/x/dom.html", "dom-browser-comparison");
    const PageResult browser = runChromium(run, "dom: drawn ");
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "dom: drawn precision=true")) << consoleText(browser);
    const std::vector<std::string> expected = linesWith(browser, "dom: ");
    // The parsed tree, sixteen steps, the detached node and the drawn line.
    ASSERT_EQ(expected.size(), 19u) << consoleText(browser);
    expectPlayerAsChromium(run, browser, "dom: drawn ", "dom: ", kAllowedFraction);
}

// The viewport and scissor boxes of new contexts (on the page's canvas, shown scaled, and off the
// page), as script reads them before and after setting them, and what a scissored clear and a draw
// through the default viewport reach.
TEST_F(WebGLBrowserComparison, DefaultViewportAndScissorBoxesMatchChromium) {
    PageRun run = pageRun("/x/webgl-boxes.html", "webgl-boxes-browser-comparison");
    const PageResult browser = runChromium(run, "boxes: drawn");
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "boxes: drawn")) << consoleText(browser);
    const std::vector<std::string> expected = linesWith(browser, "boxes: ");
    ASSERT_EQ(expected.size(), 7u) << consoleText(browser);
    ASSERT_EQ(expected[0], "boxes: page canvas 240x160 viewport=0,0,240,160 scissor=0,0,240,160");
    // Chromium filters the canvas it shows at twice its size, blending the square's edge rows and
    // columns (1,600 pixels); a square of another place or size would differ in far more.
    expectPlayerAsChromium(run, browser, "boxes: drawn", "boxes: ", 0.015);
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
    {"textpaint", 64, 0.03, 200},  // text under gradients
    {"pixels", 24, 0.005, 200},
    {"clipped", 24, 0.015, 50},
    // Chromium covers a clip's edge pixels in quarters (four samples a pixel), the runtime by the
    // part inside: up to 64 apart at a few dozen pixels, where whole-pixel clips differ at over 1,000.
    {"clipedges", 64, 0.002, 100},
    {"composite", 32, 0.02, 50},  // text in half its cells
    {"placement", 64, 0.02, 30},
    {"crowd", 64, 0.02, 200},  // small shapes and labels drawn on the CPU, between draws GL makes
    // Translucent shapes under two pixels across. Chromium spreads one under a pixel wide over two
    // pixels (up to ~45 from the exact area the runtime gives, on the CPU as well); pixels blended
    // twice where opposite edges meet went past that at ~700 pixels.
    {"thin", 48, 0.001, 50},
};

class CanvasBrowserComparison : public WebGLBrowserComparison,
                                public ::testing::WithParamInterface<CanvasPage> {};

}  // namespace

// Each canvas 2D page (canvas2d-NAME.html) drawn by tavix-player directly and batched against
// Chromium; the two paths of the player draw the same pixels.
TEST_P(CanvasBrowserComparison, PageMatchesChromiumDirectAndBatched) {
    const CanvasPage& page = GetParam();
    const std::string name = page.name;
    PageRun run = pageRun("/x/canvas2d-" + name + ".html", "canvas2d-browser-comparison/" + name);
    const std::string out = run.directory;
    const std::string drawn = "canvas2d: drawn " + name;
    const PageResult browser = runChromium(run, drawn);
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, drawn)) << consoleText(browser);
    const oskit::gl::Image expected = loadPng(out + "/chromium.png");
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kHeight);
    // Two empty screens would match too: each page has far more colours than that.
    EXPECT_GT(distinctColours(expected), page.leastColours) << "chromium drew nothing; see " << out;

    oskit::gl::Image images[2];
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        run.screenshot = out + (batched ? "/tavix-batched.png" : "/tavix-direct.png");
        const PageResult player = runPlayer(run, batched, drawn);
        ASSERT_EQ(player.failure, "");
        EXPECT_TRUE(sawLine(player, drawn)) << consoleText(player);
        EXPECT_EQ(runtimeErrors(player), "");
        images[batched] = loadPng(run.screenshot);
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

// The page's canvas resized a size a frame (800 x 600 shown at 400 x 300, then 400 x 300,
// 200 x 150 and 400 x 300) shows its last picture over the whole canvas, at the top of the window,
// as Chromium does: drawn after each restyle (page-resize), and with the viewport and scissor set
// before each restyle and never again (page-restyle). A canvas shorter than the window once showed
// at its bottom, and boxes set before a restyle kept their old place on the screen.
TEST_F(WebGLBrowserComparison, PageCanvasThroughAResizeSequenceMatchesChromium) {
    const struct {
        const char* page;
        const char* prefix;
    } pages[] = {{"page-resize", "resize-seq: "}, {"page-restyle", "restyle: "}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        const std::string prefix = page.prefix;
        PageRun run =
            pageRun("/x/" + std::string(page.page) + ".html", std::string(page.page) + "-browser-comparison");
        const PageResult browser = runChromium(run, prefix + "drawn");
        ASSERT_EQ(browser.failure, "");
        ASSERT_TRUE(sawLine(browser, prefix + "drawn 400x300 error=0")) << consoleText(browser);
        expectPlayerAsChromium(run, browser, prefix + "drawn", prefix, kAllowedFraction);
    }
}

// A canvas shown at twice its size inside the window, drawn through viewports and a scissor box
// that reach past its edges: the window around it stays black as in Chromium, the scissor state
// reads back as the page set it, and readPixels and texture copies answer the drawing buffer's own
// pixels at its own coordinates; from a framebuffer object, copies past its edges get zeros there,
// sub-copies and reads leave the texels and bytes there as they were. Draws once painted the window
// around the canvas, reads took an unscaled block of the screen, copies took the screen's pixels
// beside the canvas, and copies from an object kept old texels where they read nothing.
TEST_F(WebGLBrowserComparison, DrawsAndReadsStayInsideACanvasShownScaledMatchingChromium) {
    PageRun run = pageRun("/x/webgl-bounds.html", "webgl-bounds-browser-comparison");
    const PageResult browser = runChromium(run, "bounds: drawn");
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, "bounds: drawn error=0")) << consoleText(browser);
    ASSERT_TRUE(sawLine(browser, "bounds: whole green=4800 red=9600 yellow=4800")) << consoleText(browser);
    ASSERT_TRUE(sawLine(browser,
                        "bounds: texture object, lower left: copy zero zero zero zero zero zero zero zero zero zero "
                        "red red zero zero red red"))
        << consoleText(browser);
    // Chromium filters the canvas it shows at twice its size, blending the rows and columns where
    // the colours meet; paint outside the canvas would differ in far more.
    expectPlayerAsChromium(run, browser, "bounds: drawn", "bounds: ", 0.015);
}
