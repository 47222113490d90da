// Uploads and uniform arrays on the batched path travel in the command buffer with their data:
// the same pixels as direct calls, the data as it was at the call (the script changes its arrays
// right after), and no flush between the calls.
#include <array>
#include <string>
#include <vector>

#include "tests/runtime/render/webgl/AdapterHost.h"
#include "tests/support/ColorNear.h"

namespace tavix {
namespace {

// A 64 x 64 canvas: the left half blue and the right half red, through an array of two colours
// and an int array that picks one, two matrices chosen per draw, and a quad whose vertices came by
// bufferData(size) + bufferSubData; then a 2 x 2 texture (texImage2D(null) + texSubImage2D) on the
// bottom-left quarter, drawn with indices from bufferData(Uint16Array). `positions` holds the
// buffer's fill after each data call (batched path only).
const char* kDataScene = R"(
var gl = canvasContext(64, 64);
var batch = tavix_native._adapter.webgl.batch;
var positions = [];
function mark() { positions.push(batch ? batch.position() : 0); }
var probes = null;

function pixel(x, y) {
    var px = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return Array.prototype.slice.call(px);
}

requestAnimationFrame(function () {
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
        "attribute vec2 a_pos; uniform mat4 u_m[2]; uniform float u_side; varying vec2 v_uv;" +
        "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = u_m[int(u_side)] * vec4(a_pos, 0.0, 1.0); }"));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        "precision mediump float; uniform vec4 u_colors[2]; uniform int u_pick[2]; uniform sampler2D u_tex;" +
        "uniform float u_useTex; varying vec2 v_uv;" +
        "void main() { vec4 c = u_pick[0] == 1 ? u_colors[1] : u_colors[0];" +
        "  gl_FragColor = mix(c, texture2D(u_tex, v_uv), u_useTex); }"));
    gl.bindAttribLocation(program, 0, "a_pos");
    gl.linkProgram(program);
    gl.useProgram(program);
    var uM = gl.getUniformLocation(program, "u_m"), uSide = gl.getUniformLocation(program, "u_side");
    var uColors = gl.getUniformLocation(program, "u_colors"), uPick = gl.getUniformLocation(program, "u_pick");
    var uTex = gl.getUniformLocation(program, "u_tex"), uUseTex = gl.getUniformLocation(program, "u_useTex");
    gl.viewport(0, 0, 64, 64);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    mark();

    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, 32, gl.DYNAMIC_DRAW);
    mark();
    var quad = new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, quad);
    mark();
    quad.fill(0);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);

    var matrices = new Float32Array(32);
    matrices.set([0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5, 0, 0, 1], 0);
    matrices.set([0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0, 0, 1], 16);
    gl.uniformMatrix4fv(uM, false, matrices);
    mark();
    matrices.fill(0);
    var colors = [1, 0, 0, 1, 0, 0, 1, 1];
    gl.uniform4fv(uColors, colors);
    mark();
    colors[0] = 0;
    var pick = new Int32Array([1, 0]);
    gl.uniform1iv(uPick, pick);
    mark();
    pick[0] = 0;
    gl.uniform1f(uUseTex, 0);
    gl.uniform1f(uSide, 0);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    gl.uniform1iv(uPick, [0, 0]);
    mark();
    gl.uniform1f(uSide, 1);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);

    gl.activeTexture(gl.TEXTURE0);
    var texture = nearestTexture();
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    mark();
    var texels = new Uint8Array([255, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255, 255, 255, 0, 255]);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, texels);
    mark();
    texels.fill(0);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2, 2, 1, 3]), gl.STATIC_DRAW);
    mark();
    gl.uniformMatrix4fv(uM, false, [0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1, 0, -0.5, -0.5, 0, 1,
                                    1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
    mark();
    gl.uniform1i(uTex, 0);
    gl.uniform1f(uUseTex, 1);
    gl.uniform1f(uSide, 0);
    gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 0);

    var steady = true;
    for (var i = 1; i < positions.length; ++i) {
        steady = steady && positions[i] > positions[i - 1];
    }
    probes = {
        steady: steady,
        error: gl.getError(),
        pixels: [pixel(8, 8), pixel(24, 8), pixel(8, 24), pixel(8, 48), pixel(24, 56), pixel(40, 8), pixel(56, 48)]
    };
});
)";

using Pixel = std::array<int, 4>;

// What one run leaves for the test. The defaults stay false and -1 when the frame never set
// probes, so a run that did nothing fails the checks instead of passing them.
struct DataScene {
    bool steady = false;
    int error = -1;
    std::vector<Pixel> pixels;
};

// Draws the data scene on one path with a fresh adapter per run, then reads back what the frame
// recorded in probes.
DataScene drawDataScene(bool batched) {
    webgltest::AdapterHost adapter(kDataScene, batched);
    adapter.coverWindowWithCanvas();
    // The scene draws inside a requestAnimationFrame callback, so the host must tick before probes
    // exists; the check below reports a frame that never ran.
    adapter.host->ticks(3);
    DataScene scene;
    EXPECT_EQ(adapter.number("probes === null ? 0 : 1"), 1) << "the frame did not run";
    // steady is true only when each mark() position is greater than the one before it, so every
    // data call grew the command buffer and none emptied it by a flush. On the direct path batch
    // is absent and mark() pushes 0 each time, so 0 > 0 makes steady false; for that reason only
    // the batched value is checked.
    scene.steady = adapter.text("String(probes && probes.steady)") == "true";
    // -1 stands for missing probes, so the zero-error checks fail rather than pass by default.
    scene.error = static_cast<int>(adapter.number("probes ? probes.error : -1"));
    // Seven pixels, in the order of the pixel() calls in the script, which the probes table below
    // follows.
    scene.pixels = adapter.pixelList("probes && probes.pixels");
    EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    return scene;
}

TEST(WebGLBatchData, UploadsAndUniformArraysTravelInTheBufferWithTheirDataAtCallTime) {
    const DataScene direct = drawDataScene(false);
    const DataScene batched = drawDataScene(true);
    // getError is read after every call of the frame, so 0 means no call on that path raised a GL
    // error.
    EXPECT_EQ(direct.error, 0);
    EXPECT_EQ(batched.error, 0);
    EXPECT_TRUE(batched.steady) << "a data call flushed the buffer or took the direct path";

    // The textured quad covers x and y from 0 to 31, and each of the 2 x 2 nearest texels covers
    // 16 pixels: (8, 8) reads bytes 0-3 of texels, (24, 8) bytes 4-7 and (8, 24) bytes 8-11. The
    // left draw used u_colors[1] because u_pick was uploaded as [1, 0] before pick[0] was set to
    // 0, so blue there shows the data was taken at the call. The right draw, with u_pick [0, 0],
    // uses u_colors[0], red, which would be black had colors[0] = 0 reached it.
    const struct {
        const char* where;
        Pixel expected;
    } probes[] = {
        {"texture, bottom left texel", {255, 255, 0, 255}}, {"texture, bottom right texel", {0, 255, 255, 255}},
        {"texture, top left texel", {0, 255, 255, 255}},    {"left half, blue", {0, 0, 255, 255}},
        {"left half, top right", {0, 0, 255, 255}},         {"right half, red", {255, 0, 0, 255}},
        {"right half, top", {255, 0, 0, 255}},
    };
    // ASSERT ends the test on a size mismatch, so the loop never indexes past a short list.
    ASSERT_EQ(direct.pixels.size(), std::size(probes));
    ASSERT_EQ(batched.pixels.size(), std::size(probes));
    for (size_t i = 0; i < std::size(probes); ++i) {
        SCOPED_TRACE(probes[i].where);
        // Direct pixels are checked against the table within colorNear's tolerance; batched pixels
        // must then equal the direct ones exactly, so the two paths draw alike.
        EXPECT_TRUE(test::colorNear(direct.pixels[i], probes[i].expected));
        EXPECT_EQ(batched.pixels[i], direct.pixels[i]);
    }
}

}  // namespace
}  // namespace tavix
