// <img> elements of the web-game adapter whose src is a data URL, uploaded whole into a WebGL
// texture, drawn and read back, directly and through the batched command buffer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/core/Base64.h"
#include "tests/runtime/render/webgl/AdapterHost.h"

namespace tavix {
namespace {

using webgltest::AdapterHost;

// `gl` draws on the screen's canvas; `picture` is a second WebGL canvas of 2 x 1 whose data URL
// shows red then green. draw(img) uploads the image into a new texture, draws it over an
// off-screen target of the image's size, one texel to a pixel, and lists the target's pixels row
// by row from the bottom, with the framebuffer's status and the GL error last.
const char* kGame = R"(
var gl = canvasContext(64, 64);
gl.clear(gl.COLOR_BUFFER_BIT);

var pictureCanvas = document.createElement("canvas");
pictureCanvas.width = 2;
pictureCanvas.height = 1;
var picture = pictureCanvas.getContext("webgl");
picture.enable(picture.SCISSOR_TEST);
[[0, 1, 0, 0], [1, 0, 1, 0]].forEach(function (half) {
    picture.scissor(half[0], 0, 1, 1);
    picture.clearColor(half[1], half[2], half[3], 1);
    picture.clear(picture.COLOR_BUFFER_BIT);
});

var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER,
    "attribute vec2 a_pos; varying vec2 v_uv;" +
    "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }"));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;" +
    "void main() { gl_FragColor = texture2D(u_tex, v_uv); }"));
gl.bindAttribLocation(program, 0, "a_pos");
gl.linkProgram(program);
var quad = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, quad);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);

function draw(img) {
    var texture = nearestTexture();
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, img);

    var w = img.width, h = img.height;
    var target = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, target);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    gl.viewport(0, 0, w, h);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, quad);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.uniform1i(gl.getUniformLocation(program, "u_tex"), 0);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);

    var pixels = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    var texels = [];
    for (var i = 0; i < w * h; ++i) {
        texels.push(Array.prototype.slice.call(pixels.subarray(i * 4, i * 4 + 4)).join(","));
    }
    var status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return texels.join(" ") + " | " + status + " " + gl.getError();
}

// An <img> loading `url`; with `inOnload` the texture is drawn from its load handler, as games do.
function image(url, inOnload) {
    var img = new Image();
    img.onload = function () {
        img.drawn = inOnload ? draw(img) : "";
        img.loaded = true;
    };
    img.onerror = function () { img.failed = true; };
    img.src = url;
    return img;
}
)";

std::string fixtureDataUrl(const char* name, const char* type) {
    std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    return std::string("data:") + type + ";base64," + base64Encode(data.data(), data.size());
}

TEST(WebGLAdapterImage, DataUrlImageFillsTheTextureWithItsPixels) {
    const std::string rgbaPng = "'" + fixtureDataUrl("rgba.png", "image/png") + "'";
    // Bottom row first: the image's first row is the texture's first row.
    const std::string rgbaTexels =
        "255,0,0,255 0,255,0,255 0,0,255,255 255,255,255,255 128,128,128,128 0,0,0,0";
    const struct {
        const char* name;
        std::string url;  // script expression
        std::string texels;
    } sources[] = {
        {"canvas data URL", "pictureCanvas.toDataURL()", "255,0,0,255 0,255,0,255"},
        {"PNG file as a data URL", rgbaPng, rgbaTexels},
    };
    for (bool batched : {false, true}) {
        AdapterHost adapter(kGame, batched);
        adapter.host->tick();
        for (const auto& source : sources) {
            for (bool inOnload : {false, true}) {
                SCOPED_TRACE(std::string(source.name) + (batched ? ", batched" : ", direct") +
                             (inOnload ? ", drawn in onload" : ", drawn after the load"));
                adapter.text("var img = image(" + source.url + ", " + (inOnload ? "true" : "false") + ");");
                ASSERT_TRUE(adapter.tickUntil("img.loaded || img.failed"));
                ASSERT_EQ(adapter.text("String(img.loaded)"), "true");
                const std::string drawn = adapter.text(inOnload ? "img.drawn" : "draw(img)");
                EXPECT_EQ(drawn, source.texels + " | 36053 0");
            }
        }
        // One element loading one picture after the other holds the later one.
        adapter.text("var again = image(pictureCanvas.toDataURL(), false);");
        ASSERT_TRUE(adapter.tickUntil("again.loaded"));
        adapter.text("again.loaded = false; again.src = " + rgbaPng + ";");
        ASSERT_TRUE(adapter.tickUntil("again.loaded || again.failed"));
        EXPECT_EQ(adapter.text("[again.width, again.height].join()"), "3,2");
        EXPECT_EQ(adapter.text("draw(again)"), rgbaTexels + " | 36053 0") << (batched ? "batched" : "direct");
        EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    }
}

}  // namespace
}  // namespace tavix
