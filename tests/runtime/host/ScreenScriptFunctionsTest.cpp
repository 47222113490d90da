// The screen and canvas-style functions of `tavix_native`, reached as a game reaches them: through
// the web-game adapter's window and canvas style, in the real host, against the screen metrics.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "runtime/render/gl/ScreenMetrics.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/TestHttpServer.h"

namespace tavix {
namespace {

// A start page with a body in a window of 80 x 60 points at two pixels a point (160 x 120 pixels).
// The game's first canvas, appended to the body, is the main one: its style is the screen's.
class ScreenScriptFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        server.server().set_mount_point("/", std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/pages");
        ASSERT_TRUE(server.start());
        start();
    }
    // A new host on the page (the adapter takes the first canvas it ever saw as the main one).
    void start() {
        host.reset();
        host = std::make_unique<hosttest::HostFixture>(hosttest::kClearGame, 80, 60, 2);
        host->front->startGame(server.url("/console.html"));
        hosttest::HostFixture::deliverHostCalls();
        // The download is real, so the wait is bounded by a count, not checked against a time.
        for (int i = 0; i < 2000 && host->context()->state() == RunStateInitial; ++i) {
            host->tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(text("String(!!document.body._node)"), "true");
    }
    std::string text(const std::string& script) { return host->evalText(script); }

    test::TestHttpServer server;
    std::unique_ptr<hosttest::HostFixture> host;
};

TEST_F(ScreenScriptFunctionsTest, WindowAndPixelRatioAreTheScreens) {
    EXPECT_EQ(text("[innerWidth, innerHeight, devicePixelRatio, screen.width, screen.height].join()"),
              "80,60,2,80,60");
}

TEST_F(ScreenScriptFunctionsTest, MainCanvasStyleMapsTheCanvasOntoTheScreen) {
    // 40 x 30 canvas units; the style places them in points, so a unit spans
    // (160 / 40) * style width / 80 pixels.
    text(
        "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
        "canvas.width = 40; canvas.height = 30;");
    const struct {
        const char* name;
        const char* script;
        const char* style;  // left, top, width, height as the script reads them
        float scaleX, scaleY, offsetX, offsetY;
    } rows[] = {
        {"no style: the style follows the first size the canvas got", "", "0px,0px,40px,30px", 2, 2, 0, 0},
        {"the window's size",
         "canvas.style.width = innerWidth + 'px'; canvas.style.height = innerHeight + 'px';",
         "0px,0px,80px,60px", 4, 4, 0, 0},
        {"half the window, centred",
         "canvas.style.width = '40px'; canvas.style.height = '30px'; canvas.style.left = '20px';"
         "canvas.style.top = '15px';",
         "20px,15px,40px,30px", 2, 2, 40, 30},
        {"fractions", "canvas.style.width = '20.7px'; canvas.style.left = '-4.5px';",
         "-4px,15px,20px,30px", 1, 2, -8, 30},
        {"a plain number is no length: the style stays, as in a browser", "canvas.style.width = 60;",
         "-4px,15px,20px,30px", 1, 2, -8, 30},
        {"a negative size counts by its magnitude", "tavix_native.setCanvasStyleWidth(-80);",
         "-4px,15px,80px,30px", 4, 2, -8, 30},
        {"a scaling transform sizes the style from the canvas",
         "canvas.style.left = '0px'; canvas.style.top = '0px';"
         "tavix_native.setCanvasStyleTransform(2, 0, 0, 0.5, 8, 4);",
         "0px,0px,80px,15px", 4, 1, 16, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        text(row.script);
        EXPECT_EQ(
            text("['left', 'top', 'width', 'height'].map(function (k) { return canvas.style[k]; }).join()"),
            row.style);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleX(), row.scaleX);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleY(), row.scaleY);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetX(), row.offsetX);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetY(), row.offsetY);
    }
}

// Without a style the canvas is as large in points as in units, whether it was sized before or after
// it joined the page: a canvas of the window's size fills the view.
TEST_F(ScreenScriptFunctionsTest, UnstyledCanvasOfTheWindowsSizeFillsTheView) {
    const struct {
        const char* name;
        const char* script;
    } rows[] = {
        {"sized, then appended",
         "var canvas = document.createElement('canvas'); canvas.width = innerWidth; canvas.height = "
         "innerHeight;"
         "document.body.appendChild(canvas);"},
        {"appended, then sized",
         "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
         "canvas.width = innerWidth; canvas.height = innerHeight;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        text(row.script);
        EXPECT_EQ(text("[canvas.style.width, canvas.style.height].join()"), "80px,60px");
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleX(), 2);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasScaleY(), 2);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetX(), 0);
        EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetY(), 0);
    }
}

TEST_F(ScreenScriptFunctionsTest, OtherCanvasesKeepTheirStyleToThemselves) {
    text(
        "var canvas = document.createElement('canvas'); document.body.appendChild(canvas);"
        "canvas.width = 40; canvas.height = 30; var other = document.createElement('canvas');"
        "other.style.width = '10px'; other.style.left = '3px';");
    EXPECT_EQ(text("[other.style.width, other.style.left, canvas.style.width].join()"), "10px,3px,40px");
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasStyleWidth(), 40);
    EXPECT_FLOAT_EQ(ScreenMetrics::getCanvasOffsetX(), 0);
}

TEST_F(ScreenScriptFunctionsTest, NativeRenderScaleIsStored) {
    text("tavix_native.nrSetCanvasScaleFactor(3, 0.5, 0.25);");
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrCanvasScaleFactor(), 3);
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrScaleX(), 0.5);
    EXPECT_FLOAT_EQ(ScreenMetrics::getNrScaleY(), 0.25);
}

}  // namespace
}  // namespace tavix
