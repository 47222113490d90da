// Game engines installed from npm (tests/engines/package.json, by scripts/install-engines) run
// scenes of their own in tavix-player, directly and batched, and in headless Chromium driven over
// the DevTools protocol; each page prints "engine: ready NAME" once its scene has stopped moving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/runtime/render/webgl/BrowserComparison.h"
#include "tests/runtime/render/webgl/ImageComparison.h"

namespace {

using namespace tavix::pagerun;
using namespace tavix::webgltest;

struct EnginePage {
    const char* name;     // pages/NAME.html, and the engine's name in its ready line
    const char* details;  // what the ready line must also say
    int tolerance;
    double allowedFraction;
    std::size_t leastColours;  // fewer means a page that drew next to nothing
};

// Text and anti-aliased edges come from different rasterisers: a loose tolerance for the few
// pixels they cover, a tight one everywhere else.
const EnginePage kEnginePages[] = {
    // PixiJS 7 makes a throw-away WebGL context before its canvas joins the page.
    {"pixi", "renderer=1 connected=true", 48, 0.02, 40},
    {"phaser", "renderer=webgl", 48, 0.02, 40},
    // The label is a canvas texture uploaded with UNPACK_FLIP_Y: upside down it would differ in ~2%.
    {"three", "revision=162", 48, 0.002, 40},
    // The Phaser scene again, drawn by its 2D canvas renderer.
    {"phasercanvas", "renderer=canvas", 48, 0.03, 40},
    {"easel", "version=1.0.0", 48, 0.03, 40},
    // Babylon.js held to WebGL 1.
    {"babylon", "webgl=1", 48, 0.03, 40},
};

class EngineComparison : public BrowserComparison, public ::testing::WithParamInterface<EnginePage> {
protected:
    void SetUp() override {
        BrowserComparison::SetUp();
        ASSERT_TRUE(std::filesystem::exists(TAVIX_SOURCE_DIR "/tests/engines/node_modules/.installed-lock"))
            << "the engines are not installed: run scripts/install-packages (it runs scripts/install-engines)";
    }
};

bool sawError(const PageResult& result) {
    return sawLine(result, "engine: error") || sawLine(result, "exception: ");
}

}  // namespace

TEST_P(EngineComparison, SceneMatchesChromiumDirectAndBatched) {
    const EnginePage& page = GetParam();
    const std::string name = page.name;
    const std::string ready = "engine: ready " + name + " " + page.details;
    PageRun run = pageRun("/engines/pages/" + name + ".html", "engine-comparison/" + name);
    const std::string out = run.directory;
    const PageResult browser = runChromium(run, "engine: ready " + name);
    ASSERT_EQ(browser.failure, "");
    ASSERT_TRUE(sawLine(browser, ready)) << consoleText(browser);
    ASSERT_FALSE(sawError(browser)) << consoleText(browser);
    const oskit::gl::Image expected = loadPng(out + "/chromium.png");
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kHeight);
    EXPECT_GT(distinctColours(expected), page.leastColours) << "chromium drew nothing; see " << out;

    oskit::gl::Image images[2];
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        run.screenshot = out + (batched ? "/tavix-batched.png" : "/tavix-direct.png");
        const PageResult player = runPlayer(run, batched, "engine: ready " + name);
        ASSERT_EQ(player.failure, "");
        EXPECT_TRUE(sawLine(player, ready)) << consoleText(player);
        EXPECT_FALSE(sawError(player)) << consoleText(player);
        EXPECT_EQ(runtimeErrors(player), "");
        images[batched] = loadPng(run.screenshot);
        const auto difference = compareImages(expected, images[batched], page.tolerance);
        writeDifference(expected, images[batched], page.tolerance,
                        out + (batched ? "/diff-chromium-batched.png" : "/diff-chromium-direct.png"));
        EXPECT_TRUE(difference.within(page.allowedFraction))
            << "tavix-player against chromium: " << difference.describe(page.tolerance) << "; images in " << out;
    }
    const auto versusDirect = compareImages(images[0], images[1], 0);
    writeDifference(images[0], images[1], 0, out + "/diff-direct-batched.png");
    EXPECT_TRUE(versusDirect.sameSize);
    EXPECT_EQ(versusDirect.differing, 0u)
        << "tavix-player batched against direct: " << versusDirect.describe(0) << "; images in " << out;
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineComparison, ::testing::ValuesIn(kEnginePages),
                         [](const ::testing::TestParamInfo<EnginePage>& info) { return info.param.name; });
