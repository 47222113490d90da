// Scripts draw through the real binding on llvmpipe; pixels are read back from script.
#include <filesystem>

#include "runtime/core/JsConvert.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/services/files/FileRoots.h"
#include "runtime/services/files/FileSystem.h"
#include "tests/runtime/render/webgl/ScratchRoots.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kGLHelpers;
using webgltest::ScratchRoots;
using webgltest::WebGLHostTest;

// SetUp runs the base fixture's setup before anything else, since eval goes through the host that
// setup makes, then evaluates kGLHelpers once. Every test's script can then use what those helpers
// define.
class WebGLRendering : public WebGLHostTest {
protected:
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
    }
    // The channels of pixel `name` (a script array of four numbers).
    std::array<int, 4> pixel(const std::string& name) {
        // Each channel is fetched with its own eval of name[i] and truncated to int. For "blended"
        // that is blended[0] to blended[3].
        std::array<int, 4> out{};
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<int>(eval(name + "[" + std::to_string(i) + "]"));
        }
        return out;
    }
    // Passes when every channel is within the tolerance of the expected one: 126 against 128
    // passes at the default 2, but 125 fails. It returns an AssertionResult so that a failing
    // EXPECT_TRUE prints both quadruples, not just "false".
    static ::testing::AssertionResult near(std::array<int, 4> actual, std::array<int, 4> expected,
                                           int tolerance = 2) {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(actual[i] - expected[i]) > tolerance) {
                return ::testing::AssertionFailure()
                       << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
                       << ") is not near (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                       << ", " << expected[3] << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WebGLRendering, BlendedQuadOverClearedFramebufferMixesTheColours) {
    eval(R"(
        var prog = makeProgram("attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }",
                               "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
        var linked = gl.getProgramParameter(prog, 0x8B82);
        gl.useProgram(prog);
        quad(prog, "p");
        var target = offscreen(8, 8);
        var status = gl.checkFramebufferStatus(0x8D40);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(0x4000);
        gl.enable(0x0BE2);
        gl.blendFunc(0x0302, 0x0303);
        gl.uniform4f(gl.getUniformLocation(prog, "c"), 1, 0, 0, 0.5);
        gl.drawArrays(5, 0, 4);
        var blended = pixelAt(4, 4);
    )");
    // The link and framebuffer checks come before the pixel check, so a broken program or target
    // shows up as its own failure rather than as a wrong colour.
    EXPECT_EQ(eval("linked"), 1);
    EXPECT_EQ(eval("status"), GL_FRAMEBUFFER_COMPLETE);
    EXPECT_TRUE(near(pixel("blended"), {128, 0, 127, 191}));
}

// A 2 x 2 texture is drawn over a 4 x 4 target with nearest filtering, so each texel covers a 2 x
// 2 block of pixels. The sampler is set to unit 1, so the draw only sees the texture if
// activeTexture moved the binding there.
TEST_F(WebGLRendering, TextureUploadedFromTypedArraySamplesInTheDraw) {
    eval(R"(
        var prog = makeProgram(
            "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }",
            "precision mediump float; varying vec2 uv; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, uv); }");
        gl.useProgram(prog);
        quad(prog, "p");
        var target = offscreen(4, 4);
        var source = gl.createTexture();
        gl.activeTexture(0x84C1);
        gl.bindTexture(0x0DE1, source);
        gl.texParameteri(0x0DE1, 0x2801, 0x2600);
        gl.texParameteri(0x0DE1, 0x2800, 0x2600);
        // Bottom row red, green; top row blue, white.
        gl.texImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401,
                      new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]));
        gl.uniform1i(gl.getUniformLocation(prog, "s"), 1);
        gl.drawArrays(5, 0, 4);
        var bottomLeft = pixelAt(0, 0), bottomRight = pixelAt(3, 0), topLeft = pixelAt(0, 3), topRight = pixelAt(3, 3);
    )");
    // Pixel (0,0) is the bottom left and (3,3) the top right; each corner pixel lies wholly inside
    // one texel's block.
    EXPECT_TRUE(near(pixel("bottomLeft"), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel("bottomRight"), {0, 255, 0, 255}));
    EXPECT_TRUE(near(pixel("topLeft"), {0, 0, 255, 255}));
    EXPECT_TRUE(near(pixel("topRight"), {255, 255, 255, 255}));
}

TEST_F(WebGLRendering, ClearOnTheScreenReachesTheWindowAndMarksTheFrameDrawn) {
    // No offscreen target is made here, so the clear and pixelAt act on the screen's own drawing
    // buffer.
    eval("gl.clearColor(0, 1, 0, 1); gl.clear(0x4000); var screen = pixelAt(0, 0);");
    EXPECT_TRUE(near(pixel("screen"), {0, 255, 0, 255}));
    // drew() is asked of the host's GL context, and it must report the frame drawn after nothing
    // but a clear.
    EXPECT_TRUE(host->context()->glContext()->drew());
}

// The screen's canvas copied into a texture goes to the level asked for, wholly or in part; the
// other level keeps its texels.
TEST_F(WebGLRendering, ScreenCanvasCopiedIntoATextureFillsTheLevelAskedFor) {
    // levelTexel attaches one level to a throwaway framebuffer and reads its first texel. It then
    // rebinds null so later calls act on the screen again. twoLevels puts back the same start for
    // each row: level 0 of 2 x 2 texels (10,20,30,40), level 1 of one zero texel, and a blue
    // screen.
    eval(R"(
        var texture = gl.createTexture();
        function levelTexel(level) {
            var f = gl.createFramebuffer();
            gl.bindFramebuffer(0x8D40, f);
            gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, texture, level);
            var px = pixelAt(0, 0);
            gl.bindFramebuffer(0x8D40, null);
            gl.deleteFramebuffer(f);
            return px;
        }
        function twoLevels() {
            gl.bindTexture(0x0DE1, texture);
            gl.texImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, new Uint8Array([
                10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40]));
            gl.texImage2D(0x0DE1, 1, 0x1908, 1, 1, 0, 0x1908, 0x1401, new Uint8Array(4));
            gl.bindFramebuffer(0x8D40, null);
            gl.clearColor(0, 0, 1, 1);
            gl.clear(0x4000);
        }
    )");
    // Both copies take the screen canvas as their source, so the test stops here when the script's
    // GL context has a parent.
    ASSERT_EQ(context()->glContext()->parent(), nullptr) << "the script's context is on the screen";
    const struct {
        const char* name;
        const char* copy;
    } rows[] = {
        {"whole level", "gl.texImage2D_canvas(0x0DE1, 1, 0x1908, 0x1908, 0x1401, gl)"},
        {"part of a level", "gl.texSubImage2D_canvas(0x0DE1, 1, 0, 0, 0x1908, 0x1401, gl)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // twoLevels runs again for each row, so the part copy cannot pass on the texel the whole
        // copy left behind.
        eval(std::string("twoLevels();") + row.copy + "; var copied = levelTexel(1), kept = levelTexel(0);");
        EXPECT_TRUE(near(pixel("copied"), {0, 0, 255, 255}));
        // Tolerance 0, because level 0 holds bytes uploaded as they are and nothing drawn through
        // it.
        EXPECT_TRUE(near(pixel("kept"), {10, 20, 30, 40}, 0));
    }
}

TEST_F(WebGLRendering, UploadFlagsFlipRowsAndPremultiplyOnlyRGBABytes) {
    // Both uploads give 1 x 2 RGBA bytes with red in the first row. With the first flag set the
    // rows swap, so blue is at the bottom. With that flag cleared and the second one set, the
    // second upload's (255, 255, 255, 128) becomes 255·128/255 = 128 in every channel.
    eval(R"(
        var target = offscreen(1, 2);
        gl.pixelStorei(0x9240, 1);
        gl.texImage2D(0x0DE1, 0, 0x1908, 1, 2, 0, 0x1908, 0x1401, new Uint8Array([255, 0, 0, 255, 0, 0, 255, 255]));
        var flippedBottom = pixelAt(0, 0), flippedTop = pixelAt(0, 1);
        gl.pixelStorei(0x9240, 0);
        gl.pixelStorei(0x9241, 1);
        gl.texImage2D(0x0DE1, 0, 0x1908, 1, 2, 0, 0x1908, 0x1401, new Uint8Array([255, 255, 255, 128, 0, 0, 0, 0]));
        var premultiplied = pixelAt(0, 0);
    )");
    EXPECT_TRUE(near(pixel("flippedBottom"), {0, 0, 255, 255}));
    EXPECT_TRUE(near(pixel("flippedTop"), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel("premultiplied"), {128, 128, 128, 128}));
}

// Large vertex uploads reach the draws whole however they are cut on their way to the driver
// (from the start, of the whole store, at an offset, the store replaced again after a draw, a new
// store given its data): every vertex is one point of a 64 x 32 target, and the points lit are
// those the script expects.
TEST_F(WebGLRendering, LargeVertexUploadsDrawEveryVertexWhereItWasPut) {
    // Vertex i is put on the centre of pixel (i % 64, floor(i / 64)). For i = 65 that is pixel
    // (1,1), with x = 1.5/64·2 − 1. Hidden vertices go to (−2, −2), outside the clip area. start()
    // allocates N·8 = 16384 bytes with no data and clears to black. wrong() reads the whole target
    // and lists up to 8 indices whose red channel disagrees with lit(i), so an empty string means
    // every pixel is right.
    eval(R"(
        var prog = makeProgram(
            "attribute vec2 p; void main() { gl_PointSize = 1.0; gl_Position = vec4(p, 0.0, 1.0); }",
            "precision mediump float; void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0); }");
        gl.useProgram(prog);
        var target = offscreen(64, 32);
        var W = 64, H = 32, N = W * H;  // 16 KB of vertices
        var buffer = gl.createBuffer();
        gl.bindBuffer(0x8892, buffer);
        gl.enableVertexAttribArray(gl.getAttribLocation(prog, "p"));
        gl.vertexAttribPointer(gl.getAttribLocation(prog, "p"), 2, 0x1406, false, 0, 0);
        // Vertex i on pixel i when shown(i), off the target otherwise.
        function vertices(shown) {
            var v = new Float32Array(N * 2);
            for (var i = 0; i < N; ++i) {
                v[i * 2] = shown(i) ? ((i % W) + 0.5) / W * 2 - 1 : -2;
                v[i * 2 + 1] = shown(i) ? (Math.floor(i / W) + 0.5) / H * 2 - 1 : -2;
            }
            return v;
        }
        function start() {
            gl.bufferData(0x8892, N * 8, 0x88E8);
            gl.clearColor(0, 0, 0, 1);
            gl.clear(0x4000);
        }
        function draw() { gl.drawArrays(0, 0, N); }
        // The indices of the pixels that are lit and should not be, or dark and should be lit.
        function wrong(lit) {
            var px = new Uint8Array(N * 4), out = [];
            gl.readPixels(0, 0, W, H, 0x1908, 0x1401, px);
            for (var i = 0; i < N && out.length < 8; ++i) {
                if ((px[i * 4] > 128) !== lit(i)) out.push(i);
            }
            return out.join(",");
        }
        var all = function (i) { return true; };
        var firstHalf = function (i) { return i < N / 2; };
        var cases = {
            "the whole store": function () {
                start(); gl.bufferSubData(0x8892, 0, vertices(all)); draw(); return wrong(all);
            },
            "a part from the start": function () {
                start(); gl.bufferSubData(0x8892, 0, vertices(all));
                gl.bufferSubData(0x8892, 0, vertices(function (i) { return false; }).subarray(0, N));
                draw(); return wrong(function (i) { return i >= N / 2; });
            },
            "a part at an offset": function () {
                start(); gl.bufferSubData(0x8892, 0, vertices(function (i) { return false; }));
                gl.bufferSubData(0x8892, 8, vertices(all).subarray(2));
                draw(); return wrong(function (i) { return i > 0; });
            },
            "the whole store again after a draw": function () {
                start(); gl.bufferSubData(0x8892, 0, vertices(firstHalf)); draw();
                gl.bufferSubData(0x8892, 0, vertices(function (i) { return !firstHalf(i); })); draw();
                return wrong(all);
            },
            "a new store with its data": function () {
                start(); gl.bufferData(0x8892, vertices(firstHalf), 0x88E8); draw(); return wrong(firstHalf);
            },
        };
        var results = {};
        for (var name in cases) results[name] = cases[name]();
    )");
    // Expected lit sets, traced. subarray(0, N) holds N floats, that is the first N/2 vertices,
    // hidden over a full store, so only i ≥ N/2 stay lit. Writing at byte 8 from subarray(2) fills
    // vertices 1 to N−1 with their own data and leaves vertex 0 hidden. The draw after the second
    // write comes without a clear, so both halves end up lit.
    for (const char* name : {"the whole store", "a part from the start", "a part at an offset",
                             "the whole store again after a draw", "a new store with its data"}) {
        EXPECT_EQ(text(std::string("results[\"") + name + "\"]"), "") << name << ": the wrong pixels";
    }
    // The cases share one context, so this single check covers every upload and draw in them.
    EXPECT_EQ(eval("gl.getError()"), 0);
}

TEST_F(WebGLRendering, CanvasPictureAsDataUrlIsAPngOrAskedForJpeg) {
    WebGLContext* gl = context();
    ASSERT_NE(gl, nullptr);
    // The canvas is sized first so there is a picture to encode. rfind(prefix, 0) == 0 below is a
    // starts-with test.
    gl->resize(4, 4);
    const std::string url = gl->toDataURL(false, 0);
    // The prefix is the Base64 spelling of the PNG file signature.
    EXPECT_EQ(url.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << url.substr(0, 40);
    // A JPEG starts with its start-of-image marker, FF D8 FF ("/9j/" in Base64).
    const std::string jpeg = gl->toDataURL(true, 0.8);
    EXPECT_EQ(jpeg.rfind("data:image/jpeg;base64,/9j/", 0), 0u) << jpeg.substr(0, 40);
}

TEST_F(WebGLRendering, RectangleWrittenToATemporaryImageFile) {
    ScratchRoots roots;
    eval(
        "gl.clearColor(0, 1, 0, 1); gl.clear(0x4000);"
        "var png = gl.toTempFilePathSync(0, 0, 4, 4, 2, 2, false, 0);"
        "var jpg = gl.toTempFilePathSync(0, 0, 4, 4, 4, 4, true, 0.9);"
        "var refused = gl.toTempFilePathSync(0, 0, 1e9, 1e9, 4, 4, false, 0);");
    for (const char* name : {"png", "jpg"}) {
        // The path is read as the script's global through the engine and converted to a
        // std::string. toDiskPath must then map it under the scratch tmp root, and the file must
        // exist there.
        ScriptEngine* engine = host->context()->scriptEngine();
        const std::string path =
            jsValueToStdString({engine->globalContext(), engine->evaluateScript(name, "test").raw()});
        const std::string disk = toDiskPath(path);
        EXPECT_EQ(disk.rfind(roots.tmp(), 0), 0u) << name << " " << disk;
        EXPECT_TRUE(std::filesystem::exists(disk)) << name << " " << path;
    }
    // The 1e9 rectangle is refused with an empty string and logs the error checked next.
    EXPECT_EQ(eval("refused === '' ? 1 : 0"), 1);
    EXPECT_TRUE(logged("WebGL.toTempFilePathSync: Error(GL_INVALID_VALUE): rectangle out of range"));
}

// A file that cannot be written (its folder is gone) gives no path.
TEST_F(WebGLRendering, FailedImageFileWriteGivesNoPath) {
    ScratchRoots roots;
    // Removing the scratch tmp folder makes both writes fail, so each format must answer an empty
    // string.
    std::filesystem::remove_all(roots.tmp());
    eval(
        "gl.clearColor(0, 1, 0, 1); gl.clear(0x4000);"
        "var png = gl.toTempFilePathSync(0, 0, 4, 4, 4, 4, false, 0);"
        "var jpg = gl.toTempFilePathSync(0, 0, 4, 4, 4, 4, true, 0.9);");
    EXPECT_EQ(text("png"), "");
    EXPECT_EQ(text("jpg"), "");
    EXPECT_TRUE(
        logged("WebGL.toTempFilePathSync: Error(GL_INVALID_OPERATION): the image file could not be written"));
}

// Without the roots (run mode 0) there is no temporary folder; nothing is written to the current one.
TEST_F(WebGLRendering, NoTemporaryImageFileWithoutATmpRoot) {
    // With the roots cleared there is no temporary folder, so the call answers an empty string and
    // logs that no folder was found.
    FileRoots::clearRoots();
    eval(
        "gl.clearColor(0, 1, 0, 1); gl.clear(0x4000);"
        "var none = gl.toTempFilePathSync(0, 0, 4, 4, 4, 4, false, 0);");
    EXPECT_EQ(text("none"), "");
    EXPECT_TRUE(logged("WebGL.toTempFilePathSync: Error(GL_INVALID_OPERATION): no temporary folder"));
}

}  // namespace
}  // namespace tavix
