// The page canvas's drawing buffer has the depth and stencil buffers its context attributes ask
// for and no others, and the clear each frame starts with leaves the page's own depth and stencil
// state as the page set it.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/iOSGLContext.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/render/gl/GLState.h"
#include "tests/runtime/render/webgl/AdapterHost.h"

namespace tavix {
namespace {

using webgltest::AdapterHost;

// fill(r, g, b) draws a quad over the whole viewport at depth 0.5 (z = 0); probe(gl) answers the
// attributes and bits the context reports and the middle pixel a depth-tested and a
// stencil-tested quad leave: blue where the test held the quad back (so where the buffer exists).
const char* kProbe = R"(
function quad(gl) {
    var program = gl.createProgram();
    var vs = gl.createShader(gl.VERTEX_SHADER);
    gl.shaderSource(vs, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }");
    gl.compileShader(vs);
    var fs = gl.createShader(gl.FRAGMENT_SHADER);
    gl.shaderSource(fs, "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
    gl.compileShader(fs);
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    var colour = gl.getUniformLocation(program, "c");
    return function (r, g, b) {
        gl.useProgram(program);
        gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
        gl.uniform4f(colour, r, g, b, 1);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    };
}
function middle(gl) {
    var pixel = new Uint8Array(4);
    gl.readPixels(gl.drawingBufferWidth >> 1, gl.drawingBufferHeight >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return Array.prototype.join.call(pixel, ",");
}
function probe(gl) {
    var fill = quad(gl);
    var attributes = gl.getContextAttributes();
    var line = "attributes depth=" + attributes.depth + " stencil=" + attributes.stencil + " bits depth=" +
               gl.getParameter(gl.DEPTH_BITS) + " stencil=" + gl.getParameter(gl.STENCIL_BITS);
    gl.clearColor(0, 0, 1, 1);
    gl.clearDepth(0.25);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LESS);
    fill(1, 0, 0);
    line += " depth-tested " + middle(gl);
    gl.disable(gl.DEPTH_TEST);
    gl.clearStencil(1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
    gl.enable(gl.STENCIL_TEST);
    gl.stencilFunc(gl.EQUAL, 0, 0xff);
    fill(0, 1, 0);
    line += " stencil-tested " + middle(gl);
    gl.disable(gl.STENCIL_TEST);
    return line + " error=" + gl.getError();
}
function pageContext(attributes) {
    var view = document.createElement("canvas");
    view.width = 64;
    view.height = 64;
    document.body.appendChild(view);
    attributes.antialias = false;
    return view.getContext("webgl", attributes);
}
)";

GLint screenBits(AdapterHost& game, GLenum name) {
    iOSGLContext* gl = game.host->context()->glContext();
    gl->makeCurrent();
    EXPECT_EQ(GLState::current()->framebuffer, gl->getDefaultFramebuffer());
    GLint bits = -1;
    glGetIntegerv(name, &bits);
    return bits;
}

// The four pairs of depth and stencil flags, on the page's canvas (the screen's own storage) and
// off the page: what the page is told, what its tests do, and, on the screen, what GL really has
// (it once always had a packed depth and stencil buffer, only hidden from the page).
TEST(DrawingBufferAttributes, DepthAndStencilBuffersAreTheOnesAskedFor) {
    const struct {
        const char* attributes;
        GLint depthBits;
        GLint stencilBits;
        const char* expected;
    } cases[] = {
        {"{}", 24, 0,
         "attributes depth=true stencil=false bits depth=24 stencil=0 depth-tested 0,0,255,255 "
         "stencil-tested 0,255,0,255 error=0"},
        {"{stencil: true}", 24, 8,
         "attributes depth=true stencil=true bits depth=24 stencil=8 depth-tested 0,0,255,255 "
         "stencil-tested 0,0,255,255 error=0"},
        {"{depth: false}", 0, 0,
         "attributes depth=false stencil=false bits depth=0 stencil=0 depth-tested 255,0,0,255 "
         "stencil-tested 0,255,0,255 error=0"},
        {"{depth: false, stencil: true}", 0, 8,
         "attributes depth=false stencil=true bits depth=0 stencil=8 depth-tested 255,0,0,255 "
         "stencil-tested 0,0,255,255 error=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        AdapterHost game(std::string(kProbe) + "var gl = pageContext(" + c.attributes + ");", false);
        game.coverWindowWithCanvas();
        game.host->ticks(1);
        EXPECT_EQ(screenBits(game, GL_DEPTH_BITS), c.depthBits);
        EXPECT_EQ(screenBits(game, GL_STENCIL_BITS), c.stencilBits);
        EXPECT_EQ(game.text("probe(gl)"), c.expected);
        const std::string offPage = std::string("probe(document.createElement('canvas').getContext('webgl', ") +
                                    c.attributes + "))";
        EXPECT_EQ(game.text(offPage), c.expected) << "off the page";
        EXPECT_EQ(game.errors(), std::vector<std::string>());
    }
}

// Each frame starts with depth 1 and stencil 0 despite the page's depth mask, stencil mask and
// clear values, which stay as the page set them in GL (the clear once read them back from GL
// every frame; now the context's record restores them). Both the start and the page's own
// clears are seen through depth- and stencil-tested draws.
TEST(DrawingBufferAttributes, FrameStartClearKeepsThePagesDepthAndStencilState) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        AdapterHost game(std::string(kProbe) + R"(
var gl = pageContext({stencil: true});
var fill = quad(gl);
gl.clearDepth(0.25);
gl.clearStencil(3);
gl.depthMask(false);
gl.stencilMask(0x0f);
gl.depthFunc(gl.LESS);
gl.stencilFunc(gl.EQUAL, 0, 0xff);
var seen = [];
function frame() {
    if (seen.length < 4) {
        // Passes only where the frame started with depth 1 and stencil 0.
        gl.enable(gl.DEPTH_TEST);
        gl.enable(gl.STENCIL_TEST);
        fill(0, 1, 0);
        var line = "start " + middle(gl) + " state " + [gl.getParameter(gl.DEPTH_WRITEMASK),
            gl.getParameter(gl.DEPTH_CLEAR_VALUE), gl.getParameter(gl.STENCIL_CLEAR_VALUE),
            gl.getParameter(gl.STENCIL_WRITEMASK)].join(",");
        // The page's own clears use its values: depth 0.25 and stencil 3 hold each quad back.
        gl.clearColor(0, 0, 0, 1);
        gl.depthMask(true);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
        gl.depthMask(false);
        gl.disable(gl.STENCIL_TEST);
        fill(1, 0, 0);
        line += " depth " + middle(gl);
        gl.disable(gl.DEPTH_TEST);
        gl.enable(gl.STENCIL_TEST);
        fill(1, 0, 0);
        line += " stencil " + middle(gl);
        gl.disable(gl.STENCIL_TEST);
        seen.push(line);
    }
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)",
                         batched);
        game.coverWindowWithCanvas();
        ASSERT_TRUE(game.tickUntil("seen.length >= 4"));
        const std::string expected = "start 0,255,0,255 state false,0.25,3,15 depth 0,0,0,255 stencil 0,0,0,255";
        EXPECT_EQ(game.text("seen.join('|')"),
                  expected + "|" + expected + "|" + expected + "|" + expected);
        EXPECT_EQ(game.errors(), std::vector<std::string>());
    }
}

}  // namespace
}  // namespace tavix
