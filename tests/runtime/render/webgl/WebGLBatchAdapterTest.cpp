// The web-game adapter's WebGL contexts of canvas elements in the real host, drawn directly and
// through the batched command buffer; pixels are read back from script.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/host/ScreenMetrics.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/ColorNear.h"

namespace tavix {
namespace {

// A game of a 64 x 64 canvas on a 64 x 64 window whose first animation frame draws one scene: a
// framebuffer with a red square on blue, then on the screen a 2 x 2 checker texture (left half,
// drawElements), the framebuffer's texture (right half) and green at half alpha blended over the
// right half's top. Reads in the middle of the frame (queries, checkFramebufferStatus, readPixels
// of the framebuffer) and at its end land in `probes`.
const char* kScene = R"(
var canvas = document.createElement("canvas");
canvas.width = 64;
canvas.height = 64;
document.body.appendChild(canvas);
var gl = canvas.getContext("webgl");
var probes = null;

function pixel(x, y) {
    var px = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return Array.prototype.slice.call(px);
}
function matrix(sx, sy, tx, ty) {
    return new Float32Array([sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1]);
}
function shader(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}
function nearestTexture() {
    var t = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, t);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return t;
}

requestAnimationFrame(function () {
    var vs = shader(gl.VERTEX_SHADER,
        "attribute vec2 a_pos; uniform mat4 u_matrix; varying vec2 v_uv;" +
        "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = u_matrix * vec4(a_pos, 0.0, 1.0); }");
    var fs = shader(gl.FRAGMENT_SHADER,
        "precision mediump float; uniform vec4 u_color; uniform sampler2D u_tex; uniform float u_useTex;" +
        "varying vec2 v_uv; void main() { gl_FragColor = mix(u_color, texture2D(u_tex, v_uv), u_useTex); }");
    var program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.bindAttribLocation(program, 1, "a_pos");
    gl.linkProgram(program);
    var compiled = gl.getShaderParameter(fs, gl.COMPILE_STATUS);
    var linked = gl.getProgramParameter(program, gl.LINK_STATUS);
    var attribute = gl.getAttribLocation(program, "a_pos");
    gl.useProgram(program);
    var uColor = gl.getUniformLocation(program, "u_color");
    var uMatrix = gl.getUniformLocation(program, "u_matrix");
    var uTex = gl.getUniformLocation(program, "u_tex");
    var uUseTex = gl.getUniformLocation(program, "u_useTex");
    var missing = gl.getUniformLocation(program, "u_missing");

    var vertices = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 0, 0);
    var indices = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2, 2, 1, 3]), gl.STATIC_DRAW);

    gl.activeTexture(gl.TEXTURE0);
    var checker = nearestTexture();
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([
        255, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255, 255, 255, 0, 255]));
    var target = nearestTexture();
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 16, 16, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    var status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);

    gl.viewport(0, 0, 16, 16);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.uniform1f(uUseTex, 0);
    gl.uniform4fv(uColor, [1, 0, 0, 1]);
    gl.uniform4f(missing, 1, 1, 1, 1);
    gl.uniformMatrix4fv(uMatrix, false, matrix(0.5, 0.5, 0, 0));
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    var inFramebuffer = [pixel(8, 8), pixel(1, 1)];

    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindTexture(gl.TEXTURE_2D, checker);
    gl.uniform1i(uTex, 0);
    gl.uniform1f(uUseTex, 1);
    gl.uniformMatrix4fv(uMatrix, false, matrix(0.5, 1, -0.5, 0));
    gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 0);
    gl.bindTexture(gl.TEXTURE_2D, target);
    gl.uniformMatrix4fv(uMatrix, false, matrix(0.5, 1, 0.5, 0));
    gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 0);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.uniform1f(uUseTex, 0);
    gl.uniform4f(uColor, 0, 1, 0, 0.5);
    gl.uniformMatrix4fv(uMatrix, false, matrix(0.5, 0.5, 0.5, 0.5));
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    gl.disable(gl.BLEND);

    probes = {
        answers: [compiled ? 1 : 0, linked ? 1 : 0, attribute, missing === null ? 1 : 0, status, gl.getError(),
                  String(vertices) === "[object WebGLBuffer]" ? 1 : 0],
        batchObjects: "_batchId" in vertices,
        pixels: inFramebuffer.concat([pixel(8, 8), pixel(24, 8), pixel(8, 56), pixel(24, 56), pixel(48, 24),
                                      pixel(34, 4), pixel(48, 40), pixel(34, 60)])
    };
});
)";

// The host with the adapter and a game script, the batched path on or off, and the console's lines.
class AdapterHost {
public:
    AdapterHost(const std::string& game, bool batched) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setConsoleSink([this](int, const char* tag, const char* text) {
            lines.push_back(std::string(tag) + ":" + text);
        });
        host = std::make_unique<hosttest::HostFixture>(game, 64, 64);
        host->front->config().enableGLBatch = batched;
        host->startGame();
        // The canvas covers the window one unit to a pixel, as a page's style would place it.
        ScreenMetrics::setCanvasWidth(64);
        ScreenMetrics::setCanvasHeight(64);
        ScreenMetrics::setCanvasStyleWidth(ScreenMetrics::getWindowInnerWidth());
        ScreenMetrics::setCanvasStyleHeight(ScreenMetrics::getWindowInnerHeight());
        ScreenMetrics::setCanvasStyleLeft(0);
        ScreenMetrics::setCanvasStyleTop(0);
        ScreenMetrics::update();
    }
    ~AdapterHost() {
        host.reset();
        setConsoleSink(nullptr);
    }
    std::string text(const std::string& script) {
        ScriptEngine* engine = host->context()->scriptEngine();
        Variant result = engine->evaluateScript(script.c_str(), "test");
        return result.kind() == VariantRaw
                   ? jsValueToStdString(ScriptValue{engine->globalContext(), result.raw()})
                   : std::string();
    }
    double number(const std::string& script) { return host->eval(script.c_str()); }
    // The console lines that report a failed GL or batch call.
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.find("WebGL.") != std::string::npos || line.find("glbatch") != std::string::npos ||
                line.find("context lost") != std::string::npos || line.find("Error") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::unique_ptr<hosttest::HostFixture> host;
    std::vector<std::string> lines;
};

using Pixel = std::array<int, 4>;

struct Scene {
    std::vector<int> answers;
    std::vector<Pixel> pixels;
};

Scene drawScene(bool batched) {
    AdapterHost adapter(kScene, batched);
    EXPECT_EQ(adapter.text("String(tavix_native.nativeGLBatch)"), batched ? "true" : "false");
    adapter.host->ticks(3);
    Scene scene;
    EXPECT_EQ(adapter.number("probes === null ? 0 : 1"), 1) << "the frame did not run";
    EXPECT_EQ(adapter.text("String(probes && probes.batchObjects)"), batched ? "true" : "false");
    const int answers = static_cast<int>(adapter.number("probes ? probes.answers.length : 0"));
    for (int i = 0; i < answers; ++i) {
        scene.answers.push_back(
            static_cast<int>(adapter.number("probes.answers[" + std::to_string(i) + "]")));
    }
    const int pixels = static_cast<int>(adapter.number("probes ? probes.pixels.length : 0"));
    for (int i = 0; i < pixels; ++i) {
        Pixel p{};
        for (int c = 0; c < 4; ++c) {
            p[c] = static_cast<int>(
                adapter.number("probes.pixels[" + std::to_string(i) + "][" + std::to_string(c) + "]"));
        }
        scene.pixels.push_back(p);
    }
    EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    return scene;
}

TEST(WebGLBatchAdapter, SceneDrawsTheSamePixelsDirectlyAndThroughTheBatch) {
    const Scene direct = drawScene(false);
    const Scene batched = drawScene(true);

    // compiled, linked, a_pos at the bound location, the missing uniform is null, complete, no
    // error, buffers read as WebGLBuffer
    const std::vector<int> answers = {1, 1, 1, 1, 0x8CD5, 0, 1};
    EXPECT_EQ(direct.answers, answers);
    EXPECT_EQ(batched.answers, answers);

    const struct {
        const char* where;
        Pixel expected;
    } probes[] = {
        {"framebuffer, red square", {255, 0, 0, 255}},  {"framebuffer, blue corner", {0, 0, 255, 255}},
        {"checker, bottom left", {255, 255, 0, 255}},   {"checker, bottom right", {0, 255, 255, 255}},
        {"checker, top left", {0, 255, 255, 255}},      {"checker, top right", {255, 255, 0, 255}},
        {"framebuffer texture, red", {255, 0, 0, 255}}, {"framebuffer texture, blue", {0, 0, 255, 255}},
        {"green blended over red", {128, 128, 0, 191}}, {"green blended over blue", {0, 128, 128, 191}},
    };
    ASSERT_EQ(direct.pixels.size(), std::size(probes));
    ASSERT_EQ(batched.pixels.size(), std::size(probes));
    for (size_t i = 0; i < std::size(probes); ++i) {
        SCOPED_TRACE(probes[i].where);
        EXPECT_TRUE(test::colorNear(direct.pixels[i], probes[i].expected));
        EXPECT_EQ(batched.pixels[i], direct.pixels[i]);
    }
}

}  // namespace
}  // namespace tavix
