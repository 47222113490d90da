// Texture copies and reads from the screen canvas while the screen shows it scaled: the texture
// and the read hold the canvas rectangle at canvas-pixel size, and sub-copies land at canvas-pixel
// offsets.
#include <string>

#include "runtime/render/gl/ScreenMetrics.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// Blue canvas with a red square over canvas pixels 2-5 in x and y; `read()` reads the bound
// framebuffer's first 8 x 8 pixels, "R" for red, "B" for blue, "0" for zeros, "?" for anything
// else, rows from the bottom (`read(x, y)` those from (x, y) into 7s, which read as "7"); `copied(t)` reads texture t's texels so through a framebuffer.
constexpr const char* kScreenCopy = R"(
function paintScreen() {
    gl.bindFramebuffer(0x8D40, null);
    gl.disable(0x0C11);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(0x4000);
    gl.enable(0x0C11);
    gl.scissor(2, 2, 4, 4);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(0x4000);
    gl.disable(0x0C11);
}
function copied(t) {
    var f = gl.createFramebuffer();
    gl.bindFramebuffer(0x8D40, f);
    gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
    var out = read();
    gl.bindFramebuffer(0x8D40, null);
    gl.deleteFramebuffer(f);
    return out;
}
function read(x, y) {
    var px = new Uint8Array(8 * 8 * 4);
    if (x !== undefined) {
        px.fill(7);
    }
    gl.readPixels(x || 0, y || 0, 8, 8, 0x1908, 0x1401, px);
    return spell(px, {"255,0,0,255": "R", "0,0,255,255": "B", "0,0,0,0": "0", "7,7,7,7": "7"});
}
)";

// The 8 x 8 texels as copied() writes them: red where `red(x, y)`.
template <class Red>
std::string texels(Red red) {
    std::string out;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            out += red(x, y) ? 'R' : 'B';
        }
        out += '|';
    }
    return out;
}

// A canvas size and the screen pixels per canvas pixel it is shown at.
struct CanvasRow {
    const char* name;
    int canvasWidth;
    int canvasHeight;
    float scale;
};

class WebGLScreenCopy : public WebGLHostTest {
protected:
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
        eval(kScreenCopy);
    }
};

TEST_F(WebGLScreenCopy, CopiesAndReadsFromAScaledScreenAreCanvasPixelSized) {
    const int width = ScreenMetrics::getPhysicalWidth();
    const int height = ScreenMetrics::getPhysicalHeight();
    const CanvasRow rows[] = {
        {"screen pixels twice the canvas's", width / 2, height / 2, 2.0f},
        {"screen pixels half the canvas's", width * 2, height * 2, 0.5f},
    };
    const auto square = [](int x, int y) { return x >= 2 && x <= 5 && y >= 2 && y <= 5; };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        setCanvas(row.canvasWidth, row.canvasHeight, 0, 0);
        ASSERT_EQ(ScreenMetrics::getCanvasScaleX(), row.scale);
        // readPixels answers the drawing buffer's pixels, not the screen's at those coordinates.
        eval("paintScreen();");
        EXPECT_EQ(text("read()"), texels(square));
        EXPECT_EQ(eval("gl.getError()"), 0);
        eval(
            "paintScreen(); var t = gl.createTexture(); gl.bindTexture(0x0DE1, t);"
            "gl.copyTexImage2D(0x0DE1, 0, 0x1908, 0, 0, 8, 8, 0);");
        EXPECT_EQ(eval("gl.getError()"), 0);
        EXPECT_EQ(text("copied(t)"), texels(square));

        // Canvas pixels 0-2 (the square's corner at 2) into texels 4-6, 3 pixels wide under
        // alignments that would pad their rows.
        eval(
            "gl.bindTexture(0x0DE1, t); gl.pixelStorei(0x0D05, 8); gl.pixelStorei(0x0CF5, 8);"
            "gl.copyTexSubImage2D(0x0DE1, 0, 4, 4, 0, 0, 3, 3);");
        EXPECT_EQ(eval("gl.getError()"), 0);
        EXPECT_EQ(eval("gl.getParameter(0x0D05) + gl.getParameter(0x0CF5)"), 16) << "alignments kept";
        eval("gl.pixelStorei(0x0D05, 4); gl.pixelStorei(0x0CF5, 4);");
        const auto inCorner = [](int v) { return v >= 4 && v <= 6; };
        EXPECT_EQ(text("copied(t)"), texels([&](int x, int y) {
                      return inCorner(x) && inCorner(y) ? x == 6 && y == 6 : square(x, y);
                  }));
        // Only the texture changed: the screen and the game's texture binding are as they were.
        EXPECT_EQ(text("gl.getParameter(0x8069) === t"), "true");
        EXPECT_EQ(eval("gl.getParameter(0x8CA6) === null ? 1 : 0"), 1);
        eval("gl.deleteTexture(t);");
    }
}

// A copy reaching past the drawing buffer's edges gets zeros there, whatever the screen shows
// around the canvas; it took the screen's pixels beside a canvas shown scaled or moved. A read
// leaves the bytes there as they were (it wrote zeros). (The page comparison with Chromium covers
// the far edges of a page's canvas.)
TEST_F(WebGLScreenCopy, CopiesPastTheDrawingBufferGetZerosThere) {
    const int width = ScreenMetrics::getPhysicalWidth();
    const int height = ScreenMetrics::getPhysicalHeight();
    const CanvasRow rows[] = {
        {"moved", width / 2, height / 2, 1.0f},
        {"moved, screen pixels twice the canvas's", width / 4, height / 4, 2.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Half the window's size in its middle: the page shows around it on every side.
        const int styleWidth = ScreenMetrics::getWindowInnerWidth() / 2;
        const int styleHeight = ScreenMetrics::getWindowInnerHeight() / 2;
        ScreenMetrics::setCanvasWidth(row.canvasWidth);
        ScreenMetrics::setCanvasHeight(row.canvasHeight);
        ScreenMetrics::setCanvasStyleWidth(styleWidth);
        ScreenMetrics::setCanvasStyleHeight(styleHeight);
        ScreenMetrics::setCanvasStyleLeft(styleWidth / 2);
        ScreenMetrics::setCanvasStyleTop(styleHeight / 2);
        ScreenMetrics::update();
        ASSERT_EQ(ScreenMetrics::getCanvasScaleX(), row.scale);
        // Past the lower left corner: canvas pixel (x - 2, y - 2) in texel (x, y).
        eval(
            "paintScreen(); var t = gl.createTexture(); gl.bindTexture(0x0DE1, t);"
            "gl.copyTexImage2D(0x0DE1, 0, 0x1908, -2, -2, 8, 8, 0);");
        EXPECT_EQ(eval("gl.getError()"), 0);
        std::string expected = texels([](int x, int y) { return x >= 4 && y >= 4; });
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (x < 2 || y < 2) {
                    expected[static_cast<size_t>(y * 9 + x)] = '0';
                }
            }
        }
        EXPECT_EQ(text("copied(t)"), expected);
        eval("gl.deleteTexture(t);");
        for (char& texel : expected) {
            texel = texel == '0' ? '7' : texel;
        }
        EXPECT_EQ(text("read(-2, -2)"), expected);
    }
}

}  // namespace
}  // namespace tavix
