#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "oskit/app/Png.h"
#include "oskit/gl/Context.h"
#include "oskit/gl/SavedDrawState.h"
#include "oskit/ui/GLContentView.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/WindowHost.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/ColorNear.h"
#include "tests/support/TestArtifacts.h"

namespace tavix {
namespace {

using hosttest::HostFixture;

// A page that sets its GL state once (program, texture, buffer and attribute, additive blending,
// a viewport and a scissor box apart from the defaults, a clear colour) and then every frame only
// reads it all back and draws with it: a clear, and a quad taking its green from the texture.
const std::string kStatefulPage = R"(
var canvas = document.createElement("canvas");
canvas.width = 32;
canvas.height = 48;
document.body.appendChild(canvas);
var gl = canvas.getContext("webgl");
function shader(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER,
    "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }"));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    "precision mediump float; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, vec2(0.5)); }"));
gl.bindAttribLocation(program, 1, "p");
gl.linkProgram(program);
gl.useProgram(program);
var texture = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, texture);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([0, 255, 0, 255]));
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
var buffer = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(1);
gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 0, 0);
gl.enable(gl.BLEND);
gl.blendFunc(gl.ONE, gl.ONE);
gl.viewport(8, 8, 16, 16);
gl.enable(gl.SCISSOR_TEST);
gl.scissor(2, 2, 28, 40);
gl.clearColor(0, 0, 1, 1);
var frames = 0;
var wrong = "";
function same(got, want) {
    return got.length === want.length && Array.prototype.every.call(got, function (v, i) { return v === want[i]; });
}
function check() {
    var found = [];
    var expect = function (name, ok) { if (!ok) found.push(name); };
    expect("program", gl.getParameter(gl.CURRENT_PROGRAM) === program);
    expect("texture", gl.getParameter(gl.TEXTURE_BINDING_2D) === texture);
    expect("unit", gl.getParameter(gl.ACTIVE_TEXTURE) === gl.TEXTURE0);
    expect("buffer", gl.getParameter(gl.ARRAY_BUFFER_BINDING) === buffer);
    expect("attribute", gl.getVertexAttrib(1, gl.VERTEX_ATTRIB_ARRAY_ENABLED) === true);
    expect("blend", gl.isEnabled(gl.BLEND));
    expect("blend function", gl.getParameter(gl.BLEND_SRC_RGB) === gl.ONE && gl.getParameter(gl.BLEND_DST_RGB) === gl.ONE);
    expect("viewport", same(gl.getParameter(gl.VIEWPORT), [8, 8, 16, 16]));
    expect("scissor test", gl.isEnabled(gl.SCISSOR_TEST));
    expect("scissor box", same(gl.getParameter(gl.SCISSOR_BOX), [2, 2, 28, 40]));
    expect("clear colour", same(gl.getParameter(gl.COLOR_CLEAR_VALUE), [0, 0, 1, 1]));
    return found.join(", ");
}
function frame() {
    wrong += check();
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    ++frames;
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
)";

// GL content drawn over the game that changes much of GL and fills its place with yellow; notes
// whether the state it drew on was lent.
class StateChangingContent : public oskit::ui::GLContentView {
public:
    void drawGL(const oskit::ui::GLDrawArea& area) override {
        lentEveryTime = lentEveryTime && oskit::gl::Context::currentStateLent();
        oskit::gl::SavedDrawState saved;
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glViewport(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x, area.y, area.width, area.height);
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool lentEveryTime = true;
};

// The application's views draw over the game every frame on the game's own GL context, asking GL
// nothing about its state: the game still finds every bit of the state it set once, and draws
// with it as before.
TEST(OverlayGLState, TheGamesStateOutlivesTheViewsDrawnOverIt) {
    HostFixture host(kStatefulPage);
    oskit::ui::WindowHost layer(*host.app);
    auto content = std::make_shared<StateChangingContent>();
    content->setFrame({{24, 2}, {6, 6}});
    auto label = std::make_shared<oskit::ui::View>(oskit::ui::Rect{{10, 30}, {4, 4}});
    label->setBackgroundColor({1, 0, 0, 1});
    oskit::ui::View& root = layer.window().rootViewController()->view();
    root.addSubview(content);
    root.addSubview(label);
    oskit::gl::Image last;
    host.app->addFrameSink([&](const oskit::PresentedFrame& frame) { last = frame.image; });
    host.startGame();
    ASSERT_TRUE(host.tickUntil("frames >= 4"));
    EXPECT_EQ(host.evalText("wrong"), "");
    EXPECT_TRUE(content->lentEveryTime);
    ASSERT_FALSE(last.empty());
    std::string error;
    EXPECT_TRUE(oskit::writePng(testsupport::artifactPath("overlay-over-stateful-game.png"), last, &error)) << error;
    // The page's rows count from its bottom.
    const std::array<std::array<int, 6>, 4> expected{{
        {16, 31, 0, 255, 255, 255},  // the quad inside the viewport, added to the clear
        {4, 36, 0, 0, 255, 255},     // the clear inside the scissor box
        {11, 31, 255, 0, 0, 255},    // the view over the game, drawn after the GL content
        {26, 4, 255, 255, 0, 255},   // the GL content over the game
    }};
    for (const auto& [x, y, r, g, b, a] : expected) {
        EXPECT_TRUE(test::colorNear(last.pixel(x, y), {r, g, b, a}, 3)) << x << "," << y;
    }
    EXPECT_LT(last.pixel(0, 0)[2], 128) << "outside the scissor box nothing was cleared";
    EXPECT_LT(last.pixel(31, 47)[2], 128);
}

}  // namespace
}  // namespace tavix
