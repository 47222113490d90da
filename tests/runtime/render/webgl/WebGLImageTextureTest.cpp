// Image textures: a fixture PNG loaded as an Image, uploaded with texImage2D, sampled in a drawn
// quad and read back; and the same texture through a low-memory swap and back.
#include <chrono>
#include <string>
#include <thread>

#include "runtime/core/JsConvert.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/render/image/ImageCache.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// rgba.png is 3 x 2: red, green, blue over white, half grey, transparent black.
constexpr const char* kTexturedQuad = R"(
function loadFixture(path) {
    var image = new tavix_native.Image();
    image.onload = function () { imageLoaded = true; };
    image.loadByPath(path);
    return image;
}
function drawTextured(image, flipY) {
    var prog = makeProgram(
        "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }",
        "precision mediump float; varying vec2 uv; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, uv); }");
    gl.useProgram(prog);
    quad(prog, "p");
    var indices = gl.createBuffer();
    gl.bindBuffer(0x8893, indices);
    gl.bufferData(0x8893, new Uint16Array([0, 1, 2, 3]), 0x88E4);
    target = offscreen(3, 2);
    texture = gl.createTexture();
    gl.bindTexture(0x0DE1, texture);
    gl.texParameteri(0x0DE1, 0x2801, 0x2600);
    gl.texParameteri(0x0DE1, 0x2800, 0x2600);
    gl.pixelStorei(0x9240, flipY ? 1 : 0);
    gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);
    gl.drawElements(5, 4, 0x1403, 0);
}
function redraw() {
    gl.bindFramebuffer(0x8D40, target.framebuffer);
    gl.bindTexture(0x0DE1, texture);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(0x4000);
    gl.drawElements(5, 4, 0x1403, 0);
}
function row(y) { return [pixelAt(0, y), pixelAt(1, y), pixelAt(2, y)].join(";"); }
)";

class WebGLImageTexture : public WebGLHostTest {
protected:
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
        eval(kTexturedQuad);
        eval("var imageLoaded = false, target, texture; var image = loadFixture('" +
             std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/rgba.png');");
        // The decode runs on a worker and reports on the main loop.
        for (int i = 0; i < 400 && eval("imageLoaded ? 1 : 0") == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            host->tick();
        }
        ASSERT_EQ(eval("imageLoaded ? 1 : 0"), 1);
    }
    std::string text(const std::string& script) {
        ScriptEngine* engine = host->context()->scriptEngine();
        return jsValueToStdString(
            ScriptValue{engine->globalContext(), engine->evaluateScript(script.c_str(), "test").raw()});
    }
    ImageCache* cache() { return host->context()->imageCache(); }
};

TEST_F(WebGLImageTexture, DrawnQuadShowsTheImageWithAndWithoutFlipY) {
    const struct {
        const char* name;
        bool flipY;
        const char* bottom;
        const char* top;
    } rows[] = {
        {"file order", false, "255,0,0,255;0,255,0,255;0,0,255,255",
         "255,255,255,255;128,128,128,128;0,0,0,0"},
        {"flipped", true, "255,255,255,255;128,128,128,128;0,0,0,0", "255,0,0,255;0,255,0,255;0,0,255,255"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eval(std::string("drawTextured(image, ") + (row.flipY ? "true" : "false") + ");");
        EXPECT_EQ(text("row(0)"), row.bottom);
        EXPECT_EQ(text("row(1)"), row.top);
    }
    // The batch path finds the image by its id.
    eval(
        "gl.bindTexture(0x0DE1, texture); gl.pixelStorei(0x9240, 0);"
        "gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image.imageId); redraw();");
    EXPECT_EQ(text("row(0)"), rows[0].bottom);
}

TEST_F(WebGLImageTexture, SwappedOutTextureDrawsItsPixelsAgainAfterMemoryRecovers) {
    eval("drawTextured(image, false);");
    const std::string bottom = text("row(0)");
    ASSERT_EQ(bottom, "255,0,0,255;0,255,0,255;0,0,255,255");
    // A new upload is not yet drawn, so low memory swaps it for the 1 x 1 placeholder.
    eval("gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);");
    cache()->setLowMemory(true);
    eval("redraw();");
    EXPECT_EQ(text("row(0)"), "0,0,0,0;0,0,0,0;0,0,0,0");
    cache()->setLowMemory(false);
    eval("redraw();");
    EXPECT_EQ(text("row(0)"), bottom);
    eval("gl.deleteTexture(texture);");
    EXPECT_EQ(cache()->restoreCount(), 0u);
}

}  // namespace
}  // namespace tavix
