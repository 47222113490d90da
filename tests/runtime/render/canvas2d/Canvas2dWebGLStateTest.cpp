// 2D canvases draw on the main GL context, where the main WebGL canvas draws too: neither side's
// GL state reaches the other. Each side sets state that would change the other's pixels, and the
// other draws and reads back.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/runtime/render/canvas2d/Canvas2dHost.h"

namespace tavix {
namespace {

using canvas2dtest::Canvas2dHost;

// The WebGL side: a program summing texture units 0 (left empty: opaque black) and 1 (one blue
// texel, at half weight), a quad over the lower left quarter of a 4 x 4 framebuffer cleared
// green, blended back-to-front with REVERSE_SUBTRACT. webglPixels() draws it and reads the
// pixels inside and outside the quad: green with the alpha taken away, and green.
const char* kWebGLScene = R"(
var gl = canvasContext(64, 64);
var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER,
    "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }"));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    "precision mediump float; uniform sampler2D t0; uniform sampler2D t1;" +
    "void main() { gl_FragColor = texture2D(t0, vec2(0.5)) + 0.5 * texture2D(t1, vec2(0.5)); }"));
gl.bindAttribLocation(program, 0, "p");
gl.linkProgram(program);
gl.useProgram(program);
gl.uniform1i(gl.getUniformLocation(program, "t0"), 0);
gl.uniform1i(gl.getUniformLocation(program, "t1"), 1);
gl.activeTexture(gl.TEXTURE2);
var targetTexture = nearestTexture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
var framebuffer = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, targetTexture, 0);
gl.bindTexture(gl.TEXTURE_2D, null);
gl.activeTexture(gl.TEXTURE1);
nearestTexture();
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([0, 0, 255, 255]));
gl.activeTexture(gl.TEXTURE0);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 0, -1, -1, 0, 0, 0]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
gl.viewport(0, 0, 4, 4);
gl.clearColor(0, 1, 0, 1);
gl.enable(gl.BLEND);
gl.blendFunc(gl.ONE, gl.ONE);
gl.blendEquation(gl.FUNC_REVERSE_SUBTRACT);
function webglPixels() {
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    var px = new Uint8Array(4 * 4 * 4);
    gl.readPixels(0, 0, 4, 4, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return [Array.prototype.slice.call(px, 0, 4), Array.prototype.slice.call(px, 60, 64)];
}
// A 2D canvas drawn with everything that touches GL state: a gradient, a path too large for the
// CPU (stencil), a round clip, another canvas and text. Returns its pixels inside the clip, in the
// star's top arm, and whether the corner shows the gradient's red end.
var last2d = null;
function draw2d() {
    var ctx = last2d = canvas2d(300, 300);
    var other = canvas2d(8, 8);
    other.fillStyle = "yellow";
    other.fillRect(0, 0, 8, 8);
    var gradient = ctx.createLinearGradient(0, 0, 300, 0);
    gradient.addColorStop(0, "red");
    gradient.addColorStop(1, "white");
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, 300, 300);
    ctx.fillStyle = "blue";
    ctx.beginPath();
    for (var i = 0; i < 5; ++i) {
        var a = i * 4 * Math.PI / 5 - Math.PI / 2;
        ctx.lineTo(150 + 140 * Math.cos(a), 150 + 140 * Math.sin(a));
    }
    ctx.fill();
    ctx.save();
    ctx.beginPath();
    ctx.arc(150, 150, 40, 0, Math.PI * 2);
    ctx.clip();
    ctx.drawImage(other.canvas, 0, 0, 300, 300);
    ctx.restore();
    ctx.fillStyle = "black";
    ctx.fillText("Hi", 250, 290);
    var corner = ctx.getImageData(2, 2, 1, 1).data;
    return [pixel(ctx, 150, 150), pixel(ctx, 150, 60), corner[0] == 255 && corner[1] < 16 && corner[3] == 255].join(" ");
}
)";

// draw2d()'s pixels when nothing interferes: yellow inside the clip, the blue star, the red corner.
const char* kTwoDPixels = "255,255,0,255 0,0,255,255 true";

TEST(Canvas2dWebGLState, TwoDDrawingLeavesTheWebGLStateAsTheGameSetIt) {
    // In the quad: (0, 255, 0) minus (0, 0, 127) minus alpha; outside: the clear colour.
    const std::vector<std::array<int, 4>> expected = {{0, 255, 0, 0}, {0, 255, 0, 255}};
    const struct {
        const char* name;
        bool draw2d;
        bool frameBetween;
    } cases[] = {
        {"WebGL alone", false, false},
        {"after a 2D canvas drew and was read back", true, false},
        {"after a 2D canvas drew and a frame ended", true, true},
    };
    for (const bool batched : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(batched ? "batched, " : "direct, ") + c.name);
            Canvas2dHost h(batched, kWebGLScene);
            h.host->ticks(1);
            if (c.draw2d) {
                EXPECT_EQ(h.text("draw2d()"), kTwoDPixels);
            }
            if (c.frameBetween) {
                h.text("last2d.fillRect(0, 0, 4, 4)");
                h.host->ticks(1);
            }
            h.text("var pixels = webglPixels()");
            EXPECT_EQ(h.pixelList("pixels"), expected);
            EXPECT_EQ(h.text("String(gl.getError())"), "0");
            EXPECT_EQ(h.text("String(gl.getParameter(gl.BLEND_EQUATION_RGB) == gl.FUNC_REVERSE_SUBTRACT)"),
                      "true");
        }
    }
}

// The WebGL side leaves state behind that would spoil every part of a 2D drawing: blending,
// clear values, masks, tests, culling, boxes, bindings. The 2D canvas still draws as alone.
TEST(Canvas2dWebGLState, WebGLStateDoesNotReachTwoDDrawing) {
    const char* spoil = R"(
gl.blendFunc(gl.ZERO, gl.SRC_COLOR);
gl.clearStencil(5);
gl.clearColor(1, 0, 1, 1);
gl.colorMask(false, true, false, false);
gl.depthMask(false);
gl.enable(gl.SCISSOR_TEST);
gl.scissor(0, 0, 1, 1);
gl.enable(gl.STENCIL_TEST);
gl.stencilFunc(gl.NEVER, 3, 0xff);
gl.stencilOp(gl.INCR, gl.INCR, gl.INCR);
gl.stencilMask(0x0f);
gl.enable(gl.DEPTH_TEST);
gl.depthFunc(gl.NEVER);
gl.enable(gl.CULL_FACE);
gl.cullFace(gl.FRONT_AND_BACK);
gl.pixelStorei(gl.UNPACK_ALIGNMENT, 8);
gl.pixelStorei(gl.PACK_ALIGNMENT, 8);
gl.activeTexture(gl.TEXTURE3);
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
)";
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        Canvas2dHost h(batched, std::string(kWebGLScene) + spoil);
        h.host->ticks(1);
        EXPECT_EQ(h.text("draw2d()"), kTwoDPixels);
        EXPECT_EQ(h.text("draw2d()"), kTwoDPixels) << "a second canvas, after the first";
        EXPECT_EQ(h.text("String(gl.getError())"), "0");
    }
}

}  // namespace
}  // namespace tavix
