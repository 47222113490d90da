// Canvases as texture sources: a 2D canvas and a WebGL canvas, each red over blue, uploaded whole
// (texImage2D) and into a region (texSubImage2D) with UNPACK_FLIP_Y_WEBGL off and on, directly and
// through the batched command buffer. The texture's rows are read back through a framebuffer.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "runtime/core/Base64.h"
#include "runtime/core/PlatformFiles.h"
#include "runtime/render/image/ImageDecoder.h"
#include "runtime/render/image/ImageEncoder.h"
#include "runtime/services/files/FileRoots.h"
#include "tests/runtime/render/webgl/AdapterHost.h"
#include "tests/runtime/render/webgl/ScratchRoots.h"
#include "tests/support/ColorNear.h"

namespace tavix {
namespace {

// `upload(source, flip, sub)` gives, from the texture it filled, the pixels of the source's top
// and bottom row as the texture holds them: row 0 and row 3 of a 4 x 4 texture, or of the region
// at (2, 2) of an 8 x 8 green one, whose corner outside the region comes last.
const char* kUploads = R"(
var gl = canvasContext(64, 64);

function redOverBlue2d() {
    var canvas = document.createElement("canvas");
    canvas.width = 4;
    canvas.height = 4;
    var g = canvas.getContext("2d");
    g.fillStyle = "#ff0000";
    g.fillRect(0, 0, 4, 2);
    g.fillStyle = "#0000ff";
    g.fillRect(0, 2, 4, 2);
    return canvas;
}
function redOverBlueWebGL() {
    var canvas = document.createElement("canvas");
    canvas.width = 4;
    canvas.height = 4;
    var g = canvas.getContext("webgl");
    g.clearColor(0, 0, 1, 1);
    g.clear(g.COLOR_BUFFER_BIT);
    g.enable(g.SCISSOR_TEST);
    g.scissor(0, 2, 4, 2);  // GL rows count from the bottom: this is the top half
    g.clearColor(1, 0, 0, 1);
    g.clear(g.COLOR_BUFFER_BIT);
    return canvas;
}
function pixel(x, y) {
    var px = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return Array.prototype.slice.call(px);
}
function upload(source, flip, sub) {
    var texture = nearestTexture();
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, flip);
    var at = 0;
    if (sub) {
        var green = new Uint8Array(8 * 8 * 4);
        for (var i = 0; i < green.length; i += 4) {
            green[i + 1] = 255;
            green[i + 3] = 255;
        }
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 8, 8, 0, gl.RGBA, gl.UNSIGNED_BYTE, green);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, source);
        at = 2;
    } else {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    }
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    var pixels = [pixel(at + 1, at), pixel(at + 1, at + 3)];
    if (sub) {
        pixels.push(pixel(0, 7));
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(texture);
    return pixels;
}
)";

using Pixel = std::array<int, 4>;
const Pixel kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255}, kGreen = {0, 255, 0, 255};

TEST(WebGLCanvasSource, FlipYTurnsCanvasUploadsUpsideDownDirectlyAndBatched) {
    const struct {
        const char* source;
        bool flip;
        bool sub;
        std::vector<Pixel> rows;  // texture rows 0 and 3 (then the green corner)
    } cases[] = {
        {"redOverBlue2d()", false, false, {kRed, kBlue}},
        {"redOverBlue2d()", true, false, {kBlue, kRed}},
        {"redOverBlue2d()", false, true, {kRed, kBlue, kGreen}},
        {"redOverBlue2d()", true, true, {kBlue, kRed, kGreen}},
        {"redOverBlueWebGL()", false, false, {kRed, kBlue}},
        {"redOverBlueWebGL()", true, false, {kBlue, kRed}},
        {"redOverBlueWebGL()", true, true, {kBlue, kRed, kGreen}},
    };
    for (const bool batched : {false, true}) {
        webgltest::AdapterHost adapter(kUploads, batched);
        adapter.host->ticks(1);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(batched ? "batched " : "direct ") + c.source + (c.flip ? " flipped" : "") +
                         (c.sub ? " into a region" : ""));
            adapter.text(std::string("var rows = upload(") + c.source + ", " + (c.flip ? "true" : "false") + ", " +
                         (c.sub ? "true" : "false") + ")");
            const std::vector<Pixel> rows = adapter.pixelList("rows");
            ASSERT_EQ(rows.size(), c.rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_TRUE(test::colorNear(rows[i], c.rows[i])) << "row " << i;
            }
        }
        EXPECT_EQ(adapter.text("String(gl.getError())"), "0");
        EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    }
}

// A WebGL canvas drawn into a 2D canvas keeps its top at the top.
TEST(WebGLCanvasSource, WebGLCanvasDrawnInto2dCanvasStaysUpright) {
    webgltest::AdapterHost adapter(kUploads, false);
    adapter.host->ticks(1);
    adapter.text(
        "var picture = document.createElement('canvas'); picture.width = 4; picture.height = 4;"
        "var ctx = picture.getContext('2d'); ctx.drawImage(redOverBlueWebGL(), 0, 0);"
        "function at(y) { return Array.prototype.slice.call(ctx.getImageData(1, y, 1, 1).data).join(); }");
    EXPECT_EQ(adapter.text("at(0)"), "255,0,0,255");
    EXPECT_EQ(adapter.text("at(3)"), "0,0,255,255");
}

// Drawing a WebGL canvas into a 2D canvas copies its drawing buffer in the WebGL canvas's own GL
// context: whatever framebuffer the game has bound there, the picture is the canvas's, and the
// game's state (its framebuffer, the active unit, what each unit has bound) is as it left it, so its
// next upload fills the texture it has bound.
TEST(WebGLCanvasSource, DrawingAWebGLCanvasInto2dTakesItsPictureAndLeavesItsStateAlone) {
    webgltest::AdapterHost adapter(kUploads, false);
    adapter.host->ticks(1);
    adapter.text(
        "var source = redOverBlueWebGL(); var g = source.getContext('webgl'); g.disable(g.SCISSOR_TEST);"
        "var t0 = g.createTexture(); g.bindTexture(g.TEXTURE_2D, t0);"
        "g.texImage2D(g.TEXTURE_2D, 0, g.RGBA, 4, 4, 0, g.RGBA, g.UNSIGNED_BYTE, null);"
        "var own = g.createFramebuffer(); g.bindFramebuffer(g.FRAMEBUFFER, own);"
        "g.framebufferTexture2D(g.FRAMEBUFFER, g.COLOR_ATTACHMENT0, g.TEXTURE_2D, t0, 0);"
        "g.clearColor(0, 1, 0, 1); g.clear(g.COLOR_BUFFER_BIT);"
        "g.activeTexture(g.TEXTURE1); var t1 = g.createTexture(); g.bindTexture(g.TEXTURE_2D, t1);"
        "var picture = document.createElement('canvas'); picture.width = 4; picture.height = 4;"
        "var ctx = picture.getContext('2d'); ctx.drawImage(source, 0, 0);"
        "function at(y) { return Array.prototype.slice.call(ctx.getImageData(1, y, 1, 1).data).join(); }");
    EXPECT_EQ(adapter.text("at(0)"), "255,0,0,255") << "the canvas, not the game's framebuffer";
    EXPECT_EQ(adapter.text("at(3)"), "0,0,255,255");
    EXPECT_EQ(adapter.text("String(g.getParameter(g.FRAMEBUFFER_BINDING) === own)"), "true");
    EXPECT_EQ(adapter.text("String(g.getParameter(g.ACTIVE_TEXTURE) - g.TEXTURE0)"), "1");
    EXPECT_EQ(adapter.text("String(g.getParameter(g.TEXTURE_BINDING_2D) === t1)"), "true");
    // The upload goes where the game's bindings say: t1, read back through a framebuffer.
    adapter.text(
        "g.texImage2D(g.TEXTURE_2D, 0, g.RGBA, 1, 1, 0, g.RGBA, g.UNSIGNED_BYTE, new Uint8Array([9, 8, 7, 255]));"
        "g.framebufferTexture2D(g.FRAMEBUFFER, g.COLOR_ATTACHMENT0, g.TEXTURE_2D, t1, 0);"
        "var texel = new Uint8Array(4); g.readPixels(0, 0, 1, 1, g.RGBA, g.UNSIGNED_BYTE, texel);"
        "g.bindFramebuffer(g.FRAMEBUFFER, null);");
    EXPECT_EQ(adapter.text("Array.prototype.join.call(texel)"), "9,8,7,255");
    adapter.text("g.activeTexture(g.TEXTURE0);");
    EXPECT_EQ(adapter.text("String(g.getParameter(g.TEXTURE_BINDING_2D) === t0)"), "true");
    EXPECT_EQ(adapter.text("String(g.getError())"), "0");
}

// The canvas's own read-backs (toDataURL, toTempFilePathSync) give its drawing buffer, top row
// first, in tight RGBA rows whatever the game set: its own framebuffer bound, and a pack alignment
// of 8, which pads the rows of an odd width (GL would write past a buffer sized for tight rows). A
// rectangle is the canvas's, from its top-left corner.
TEST(WebGLCanvasSource, CanvasReadBacksGiveThePictureWhateverTheGameSet) {
    webgltest::AdapterHost adapter(kUploads, false);
    webgltest::ScratchRoots roots;
    adapter.host->ticks(1);
    adapter.text(
        "var source = document.createElement('canvas'); source.width = 3; source.height = 2;"
        "var g = source.getContext('webgl');"
        "g.clearColor(0, 0, 1, 1); g.clear(g.COLOR_BUFFER_BIT);"
        "g.enable(g.SCISSOR_TEST); g.scissor(0, 1, 3, 1); g.clearColor(1, 0, 0, 1); g.clear(g.COLOR_BUFFER_BIT);"
        "g.disable(g.SCISSOR_TEST);"
        "var t = g.createTexture(); g.bindTexture(g.TEXTURE_2D, t);"
        "g.texImage2D(g.TEXTURE_2D, 0, g.RGBA, 3, 2, 0, g.RGBA, g.UNSIGNED_BYTE, null);"
        "var own = g.createFramebuffer(); g.bindFramebuffer(g.FRAMEBUFFER, own);"
        "g.framebufferTexture2D(g.FRAMEBUFFER, g.COLOR_ATTACHMENT0, g.TEXTURE_2D, t, 0);"
        "g.clearColor(0, 1, 0, 1); g.clear(g.COLOR_BUFFER_BIT);"
        "g.pixelStorei(g.PACK_ALIGNMENT, 8);");
    const std::string url = adapter.text("source.toDataURL()");
    const std::string payload = dataUrlPayload(url);
    const std::string urlBytes = base64Decode(payload.data(), payload.size());
    const ByteBuffer whole = readFile(toDiskPath(adapter.text("g.toTempFilePathSync(0, 0, 3, 2, 3, 2, false, 0)")));
    const ByteBuffer bottom = readFile(toDiskPath(adapter.text("g.toTempFilePathSync(0, 1, 3, 1, 3, 1, false, 0)")));
    constexpr uint8_t kRed[] = {255, 0, 0, 255};
    constexpr uint8_t kBlue[] = {0, 0, 255, 255};
    const struct {
        const char* name;
        const uint8_t* bytes;
        size_t size;
        std::vector<const uint8_t*> rows;  // the colour of each row, top first
    } pictures[] = {
        {"toDataURL", reinterpret_cast<const uint8_t*>(urlBytes.data()), urlBytes.size(), {kRed, kBlue}},
        {"toTempFilePathSync", whole.data(), whole.size(), {kRed, kBlue}},
        {"toTempFilePathSync of the bottom row", bottom.data(), bottom.size(), {kBlue}},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        int width = 0;
        int height = 0;
        PixelBlock pixels =
            decodeImageMemory(picture.bytes, picture.size, &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        ASSERT_TRUE(pixels);
        ASSERT_EQ(width, 3);
        ASSERT_EQ(height, static_cast<int>(picture.rows.size()));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < 3; ++x) {
                const uint8_t* at = pixels.get() + (y * 3 + x) * 4;
                EXPECT_TRUE(std::equal(at, at + 4, picture.rows[y])) << "x " << x << ", y " << y;
            }
        }
    }
    EXPECT_EQ(adapter.text("String(g.getParameter(g.FRAMEBUFFER_BINDING) === own)"), "true");
    EXPECT_EQ(adapter.text("String(g.getParameter(g.PACK_ALIGNMENT))"), "8");
    EXPECT_EQ(adapter.text("String(g.getError())"), "0");
}

}  // namespace
}  // namespace tavix
