// The web-game adapter's WebGL contexts of canvas elements in the real host, drawn directly and
// through the batched command buffer; pixels are read back from script.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/runtime/render/webgl/AdapterHost.h"
#include "tests/support/ColorNear.h"

namespace tavix {
namespace {

// A game of a 64 x 64 canvas on a 64 x 64 window whose first animation frame draws one scene: a
// framebuffer with a red square on blue, then on the screen a 2 x 2 checker texture (left half,
// drawElements), the framebuffer's texture (right half) and green at half alpha blended over the
// right half's top. Reads in the middle of the frame (queries, checkFramebufferStatus, readPixels
// of the framebuffer) and at its end land in `probes`.
const char* kAdapterScene = R"(
var gl = canvasContext(64, 64);
var probes = null;

function pixel(x, y) {
    var px = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    return Array.prototype.slice.call(px);
}
function matrix(sx, sy, tx, ty) {
    return new Float32Array([sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1]);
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
                  String(vertices) === "[object WebGLBuffer]" ? 1 : 0,
                  gl.getVertexAttrib(1, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) === vertices ? 1 : 0,
                  gl.getVertexAttrib(1, gl.VERTEX_ATTRIB_ARRAY_SIZE),
                  String(gl.getUniform(program, uColor)) === "0,1,0,0.5" ? 1 : 0,
                  gl.getUniform(program, uColor) instanceof Float32Array ? 1 : 0],
        batchObjects: "_batchId" in vertices,
        pixels: inFramebuffer.concat([pixel(8, 8), pixel(24, 8), pixel(8, 56), pixel(24, 56), pixel(48, 24),
                                      pixel(34, 4), pixel(48, 40), pixel(34, 60)])
    };
});
)";

// The adapter host with the canvas laid over the window, as the scenes here expect.
class CoveringAdapterHost : public webgltest::AdapterHost {
public:
    // Laying the canvas over the window in the constructor, before any tick, means the first
    // animation frame already draws into a canvas that covers the window.
    CoveringAdapterHost(const std::string& game, bool batched) : webgltest::AdapterHost(game, batched) {
        coverWindowWithCanvas();
    }
};

using Pixel = std::array<int, 4>;

// answers holds probes.answers converted to int, in script order; pixels holds the ten probe
// pixels in the order of probes.pixels: the two framebuffer reads taken in the middle of the
// frame, then the eight screen reads.
struct Scene {
    std::vector<int> answers;
    std::vector<Pixel> pixels;
};

// Each call builds a fresh host, so the direct and the batched run share no GL or script state. If
// the frame never ran, probes stays null, answers stays empty and pixelList gets null, so the size
// checks of the caller fail instead of reading past the end.
Scene drawScene(bool batched) {
    CoveringAdapterHost adapter(kAdapterScene, batched);
    // The flag must follow the batched argument; otherwise both runs could take the same path, and
    // the comparison below would prove nothing.
    EXPECT_EQ(adapter.text("String(tavix_native.nativeGLBatch)"), batched ? "true" : "false");
    // The whole scene is drawn inside the one requestAnimationFrame callback; probes stays null
    // until a tick has run it.
    adapter.host->ticks(3);
    Scene scene;
    EXPECT_EQ(adapter.number("probes === null ? 0 : 1"), 1) << "the frame did not run";
    EXPECT_EQ(adapter.text("String(probes && probes.batchObjects)"), batched ? "true" : "false");
    // The count is read first, and a null probes gives 0, so the loop reads nothing rather than
    // throwing in script.
    const int answers = static_cast<int>(adapter.number("probes ? probes.answers.length : 0"));
    for (int i = 0; i < answers; ++i) {
        scene.answers.push_back(
            static_cast<int>(adapter.number("probes.answers[" + std::to_string(i) + "]")));
    }
    scene.pixels = adapter.pixelList("probes && probes.pixels");
    // gtest evaluates the streamed message only when the expectation fails, so front() is called
    // only on a non-empty list.
    EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    return scene;
}

// The direct result is held to the expected colours within a tolerance, and the batched result
// must equal the direct one exactly.
TEST(WebGLBatchAdapter, SceneDrawsTheSamePixelsDirectlyAndThroughTheBatch) {
    const Scene direct = drawScene(false);
    const Scene batched = drawScene(true);

    // compiled, linked, a_pos at the bound location, the missing uniform is null, complete, no
    // error, buffers read as WebGLBuffer, the attribute's own buffer and size, the colour uniform
    // as a Float32Array of what was set
    const std::vector<int> answers = {1, 1, 1, 1, 0x8CD5, 0, 1, 1, 2, 1, 1};
    // The attribute answer is 1 because a_pos was bound to location 1 before the link, and the
    // size answer is 2 from vertexAttribPointer(1, 2, ...). 0x8CD5 is 36053, FRAMEBUFFER_COMPLETE.
    EXPECT_EQ(direct.answers, answers);
    EXPECT_EQ(batched.answers, answers);

    // Worked position: the checker quad's matrix maps x from [-1, 1] to [-1, 0], so it covers
    // pixels 0 to 31, and (8, 8) samples texel (0, 0), yellow. The green quad covers x and y 32 to
    // 63, so (48, 24) and (34, 4) show the framebuffer texture unblended. For the blend over red,
    // SRC_ALPHA and ONE_MINUS_SRC_ALPHA give r = 255 * 0.5 = 127.5, about 128, and g = 128. Alpha
    // is 0.5 * 0.5 + 1 * 0.5 = 0.75, that is 191.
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
    // ASSERT stops the test on a size mismatch, so the loop below never indexes past either
    // vector.
    ASSERT_EQ(direct.pixels.size(), std::size(probes));
    ASSERT_EQ(batched.pixels.size(), std::size(probes));
    for (size_t i = 0; i < std::size(probes); ++i) {
        SCOPED_TRACE(probes[i].where);
        // The tolerance allows for rounding of the blended pixels by the driver. The exact
        // equality on the next line means the batch adds no difference of its own.
        EXPECT_TRUE(test::colorNear(direct.pixels[i], probes[i].expected));
        EXPECT_EQ(batched.pixels[i], direct.pixels[i]);
    }
}

// Two canvases in batched mode and a look at the shared buffer: `words(from, to)` lists its 32-bit
// words, `fillTo(n)` writes harmless commands of `gl` until exactly n words are used.
const char* kTwoCanvases = R"(
var gl = canvasContext(64, 64);
var gl2 = canvasContext(8, 8);
// Only the batched path has a buffer.
var buffer = tavix_native._adapter.webgl.batch;
var u32 = buffer && new Uint32Array(buffer.bytes), u8 = buffer && new Uint8Array(buffer.bytes);
function words(from, to) {
    return Array.prototype.slice.call(u32.subarray(from, to === undefined ? buffer.position() : to)).join();
}
function fillTo(n) {
    while (n - buffer.position() >= 7) {
        gl.clearColor(0, 1, 0, 1);
    }
    var rest = n - buffer.position();
    if (rest === 5) { gl.clearColor(0, 1, 0, 1); }
    if (rest === 3) { gl.blendFunc(gl.ONE, gl.ZERO); }
    for (; rest === 2 || rest === 4 || rest === 6; rest -= 2) { gl.disable(gl.DITHER); }
}
function pixel(context) {
    var px = new Uint8Array(4);
    context.readPixels(1, 1, 1, 1, context.RGBA, context.UNSIGNED_BYTE, px);
    return Array.prototype.slice.call(px).join();
}
)";

// Worked trace: after the flush, word 0 is 4001 and word 1 is gl's id. Word 2 is 13, followed by
// four float words. Word 7 is 4001 again and word 8 is gl2's id. gl2.clear follows with no new
// selection because the canvas did not change. gl.clear then needs its own selection.
TEST(WebGLBatchAdapter, CommandsOfTwoCanvasesSelectTheirContextAndReachIt) {
    CoveringAdapterHost adapter(kTwoCanvases, true);
    // The flush empties the buffer first, so the first selection lands at word 0 and the indices 1
    // and 8 hold the two ids.
    adapter.text(R"(
        buffer.flush();
        gl.clearColor(1, 0, 0, 1);
        gl2.clearColor(0, 0, 1, 1);
        gl2.clear(gl2.COLOR_BUFFER_BIT);
        gl.clear(gl.COLOR_BUFFER_BIT);
        var written = words(0);
        var ids = [u32[1], u32[8]];
    )");
    const std::string one = adapter.text("String(ids[0])");
    const std::string two = adapter.text("String(ids[1])");
    // The ids must differ; otherwise the selection words could not tell the two canvases apart.
    EXPECT_NE(one, two);
    // 1.0f is 1065353216; every change of canvas writes [4001, its id] first.
    EXPECT_EQ(adapter.text("written"), "4001," + one + ",13,1065353216,0,0,1065353216,4001," + two +
                                           ",13,0,0,1065353216,1065353216,12,16384,4001," + one +
                                           ",12,16384");
    // The reads flush first, then each answers from its own canvas.
    EXPECT_EQ(adapter.text("pixel(gl)"), "255,0,0,255");
    // gl2 answers blue and gl answers red, although gl's clear was written last, so each read
    // reached its own canvas.
    EXPECT_EQ(adapter.text("pixel(gl2)"), "0,0,255,255");
    EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
}

// Worked case: with capacity 80000 and a clear of 2 words, fillTo(79998) plus the clear ends
// exactly at 80000 with no flush. fillTo(79999) plus the clear would need 80001 words, so the
// buffer runs first. The new buffer then holds the 2 selection words and the 2 words of the clear,
// and its position is 4.
TEST(WebGLBatchAdapter, CommandThatDoesNotFitFlushesTheBufferFirst) {
    CoveringAdapterHost adapter(kTwoCanvases, true);
    // Creating and binding first, then flushing, keeps these setup commands out of the word counts
    // measured below.
    adapter.text(R"(
        var program = gl.createProgram();
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        buffer.flush();
    )");
    const struct {
        const char* command;
        int words;
    } commands[] = {
        {"gl.uniformMatrix4fv(null, false, new Float32Array(16))", 19},
        {"gl.bindAttribLocation(program, 3, 'attribute')", 6},
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, 0)", 7},
        {"gl.clear(gl.COLOR_BUFFER_BIT)", 2},
    };
    // The capacity is counted in 32-bit words, not bytes, as are all positions here.
    const int capacity = static_cast<int>(adapter.number("buffer.words"));
    ASSERT_EQ(capacity, 80000);
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        // Exactly filling the buffer is no reason to flush ...
        adapter.text("buffer.flush(); fillTo(" + std::to_string(capacity - c.words) + "); " + c.command);
        // The position equal to the capacity shows the command fit in the last words and nothing
        // ran.
        EXPECT_EQ(adapter.number("buffer.position()"), capacity);
        // ... one word more is: the buffer runs, and the command starts the next one after the
        // context selection.
        adapter.text("buffer.flush(); fillTo(" + std::to_string(capacity - c.words + 1) + "); " + c.command);
        // The fresh buffer holds only the selection of gl and the command, so its position is 2
        // plus the command's size.
        EXPECT_EQ(adapter.number("buffer.position()"), 2 + c.words);
        EXPECT_EQ(adapter.text("words(0, 2).split(',')[0]"), "4001");
    }
    // The flushed commands ran in order before the ones still waiting: green, then the clear.
    adapter.text("gl.clear(gl.COLOR_BUFFER_BIT)");
    // fillTo set green with clearColor, and those flushed commands ran before the pending clear,
    // so the clear uses green.
    EXPECT_EQ(adapter.text("pixel(gl)"), "0,255,0,255");
    // The image upload names no image (its words are what counts here): only its refusals.
    for (const std::string& error : adapter.errors()) {
        EXPECT_NE(error.find("texImage2D: Error(GL_INVALID_VALUE): no image"), std::string::npos) << error;
    }
}

// Worked conversions: 771.9 becomes 771 and -1 becomes 4294967295. The missing height of viewport
// becomes 0. For the floats, '2' becomes the bits of 2.0f, 1073741824, while undefined and the
// missing fourth value both become NaN, 2143289344. -0 keeps its sign bit, 2147483648, and
// Infinity is 2139095040.
TEST(WebGLBatchAdapter, ArgumentsBecomeWordsAsTheContextConvertsThem) {
    // Integers as unsigned 32 bits (missing ones 0), floats as they are (undefined NaN, -0 and the
    // infinities kept, as browsers pass them on), a null location as -1, each converted once, in
    // order, as the direct context converts them.
    CoveringAdapterHost adapter(kTwoCanvases, true);
    // logged returns an object whose valueOf records its name when the value is converted. The
    // order "x,x,y,z" therefore shows each argument is converted once and left to right: once for
    // uniform1f, then x, y and z for uniform3f.
    adapter.text("var order = []; function logged(name, value) { return { valueOf: function () { "
                 "order.push(name); return value; } }; }");
    const struct {
        const char* call;
        const char* words;  // after the context selection
    } cases[] = {
        {"gl.activeTexture('33985')", "1,33985"},
        {"gl.blendFunc(1, 771.9)", "10,1,771"},
        {"gl.stencilFunc(519, '1', 255.9)", "51,519,1,255"},
        {"gl.stencilMask(-1)", "53,4294967295"},
        {"gl.viewport(0, 0, 64)", "89,0,0,64,0"},
        {"gl.uniform4f(null, NaN, '2', undefined)", "71,4294967295,2143289344,1073741824,2143289344,2143289344"},
        {"gl.uniform2f(null, -0, Infinity)", "63,4294967295,2147483648,2139095040"},
        {"gl.uniform1f(null, logged('x', 1.5))", "59,4294967295,1069547520"},
        {"gl.uniform3f(null, logged('x', 1), logged('y', 2), logged('z', 0.5))",
         "67,4294967295,1065353216,1073741824,1056964608"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        adapter.text(std::string("buffer.flush(); ") + c.call);
        // words(2) skips the two selection words at the start of the flushed buffer.
        EXPECT_EQ(adapter.text("words(2)"), c.words);
    }
    EXPECT_EQ(adapter.text("order.join()"), "x,x,y,z");
    // A receiver that is not a batched context goes to the layer below, and nothing is written.
    EXPECT_EQ(adapter.number("buffer.flush(); gl.uniform4f.call({}, null, 1, 2, 3, 4); buffer.position()"), 0);
    adapter.text("buffer.flush()");
    EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
}

TEST(WebGLBatchAdapter, TextsAreUtf8WithTheirTerminatorInWholeWords) {
    CoveringAdapterHost adapter(kTwoCanvases, true);
    adapter.text("var program = gl.createProgram();");
    const struct {
        const char* name;  // script string literal
        const char* bytes;
        int words;  // of the text
    } cases[] = {
        {"'a'", "97,0", 1},
        {"'abc'", "97,98,99,0", 1},
        {"'abcd'", "97,98,99,100,0", 2},
        {"'\\u00e9'", "195,169,0", 1},
        {"'\\ud83d\\ude00'", "240,159,152,128,0", 2},
        {"'ab\\u0000cd'", "97,98,0", 1},
        {"'\\ud800x'", "239,191,189,120,0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // After the flush, the command starts at word 0 with [4001, id, 98, program, index], so
        // the text begins at byte 5 * 4 = 20.
        adapter.text(std::string("buffer.flush(); gl.bindAttribLocation(program, 0, ") + c.name + ");");
        // [4001, id, 98, program, index, text...]
        EXPECT_EQ(adapter.number("buffer.position()"), 5 + c.words);
        // The number of bytes to read back is the number of commas in the expected list plus one.
        const int length = static_cast<int>(std::count(c.bytes, c.bytes + std::strlen(c.bytes), ',')) + 1;
        EXPECT_EQ(adapter.text("Array.prototype.slice.call(u8.subarray(20, 20 + " + std::to_string(length) +
                               ")).join()"),
                  c.bytes);
    }
    adapter.text("buffer.flush()");
    EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
}

TEST(WebGLBatchAdapter, CanvasPictureIncludesTheCommandsWrittenBeforeIt) {
    // The same clear of the small canvas, read back as a data URL, directly and batched.
    std::string pictures[2];
    for (bool batched : {false, true}) {
        CoveringAdapterHost adapter(kTwoCanvases, batched);
        // On the batched path the clear may still wait in the buffer when toDataURL runs. The
        // picture matches the direct one only if those commands reach the canvas first.
        pictures[batched] = adapter.text(R"(
            gl2.clearColor(0, 0, 1, 1);
            gl2.clear(gl2.COLOR_BUFFER_BIT);
            gl2.canvas.toDataURL();
        )");
        // Taking the picture must leave the canvas and its drawing buffer at 8 x 8.
        EXPECT_EQ(adapter.text("[gl2.drawingBufferWidth, gl2.drawingBufferHeight, gl2.canvas.width].join()"),
                  "8,8,8");
        EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    }
    // rfind with position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(pictures[0].rfind("data:image/png;base64,", 0), 0u) << pictures[0];
    // The batched picture must equal the direct one exactly, not just be a PNG.
    EXPECT_EQ(pictures[1], pictures[0]);
}

TEST(WebGLBatchAdapter, ImageElementUploadsNameTheNativeImage) {
    // The small canvas's blue picture loaded into an <img>, uploaded whole, then a yellow 2 x 2
    // picture uploaded at (2, 2); the texture is read back through a framebuffer.
    std::string texels[2];
    for (bool batched : {false, true}) {
        CoveringAdapterHost adapter(kTwoCanvases, batched);
        // The blue picture is taken while the canvas is 8 x 8, and the yellow one after resizing
        // it to 2 x 2. The two images therefore differ in size as well as colour.
        adapter.text(R"(
            function picture(r, g, b) {
                gl2.clearColor(r, g, b, 1);
                gl2.clear(gl2.COLOR_BUFFER_BIT);
                var img = new Image();
                img.onload = function () { img.loaded = true; };
                img.src = gl2.canvas.toDataURL();
                return img;
            }
            var blue = picture(0, 0, 1);
            gl2.canvas.width = 2;
            gl2.canvas.height = 2;
            var yellow = picture(1, 1, 0);
        )");
        // Both images must have loaded before the uploads; otherwise they would name images that
        // are not ready.
        ASSERT_TRUE(adapter.tickUntil("blue.loaded && yellow.loaded"));
        // The flush, done only when a buffer exists, leaves the two uploads right after the
        // selection, where words(2) reads them.
        adapter.text(R"(
            var texture = gl.createTexture();
            gl.bindTexture(gl.TEXTURE_2D, texture);
            if (buffer) { buffer.flush(); }
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, blue);
            gl.texSubImage2D(gl.TEXTURE_2D, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, yellow);
        )");
        if (batched) {
            // Both go into the buffer, each naming its image by the native image's id.
            EXPECT_EQ(adapter.text("words(2)"),
                      "96,3553,0,6408,6408,5121," + adapter.text("String(blue._image.imageId)") +
                          ",97,3553,0,2,2,6408,5121," + adapter.text("String(yellow._image.imageId)"));
        }
        // The 2 x 2 yellow upload at (2, 2) covers texels 2 and 3, so at(2, 2) and at(3, 3) fall
        // inside it, and at(1, 1) and at(4, 4) fall in the blue picture.
        texels[batched] = adapter.text(R"(
            var framebuffer = gl.createFramebuffer();
            gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
            gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
            function at(x, y) {
                var px = new Uint8Array(4);
                gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
                return Array.prototype.slice.call(px).join();
            }
            [at(1, 1), at(2, 2), at(3, 3), at(4, 4), gl.getError()].join(" ");
        )");
    }
    // Only the batched run checks the words, but both runs must read back the same texels and
    // error.
    EXPECT_EQ(texels[1], texels[0]);
}

}  // namespace
}  // namespace tavix

// 36053 is FRAMEBUFFER_COMPLETE and 36055 is FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT. Attaching
// null must remove the only colour attachment, for a renderbuffer and for a texture alike, on both
// paths.
TEST(WebGLBatchAdapter, NullAttachmentsDetachDirectlyAndThroughTheBatch) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        tavix::webgltest::AdapterHost adapter("var gl = canvasContext(8, 8);", batched);
        EXPECT_EQ(adapter.text(R"(
            var fb = gl.createFramebuffer();
            gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
            function status() { return gl.checkFramebufferStatus(gl.FRAMEBUFFER); }
            var colour = gl.createRenderbuffer();
            gl.bindRenderbuffer(gl.RENDERBUFFER, colour);
            gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA4, 4, 4);
            gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, colour);
            var statuses = [status()];
            gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, null);
            statuses.push(status());
            var texture = nearestTexture();
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
            gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
            statuses.push(status());
            gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, null, 0);
            statuses.push(status());
            statuses.join();
        )"),
                  "36053,36055,36053,36055");
        EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    }
}

// Only the direct path is checked. Depth and stencil follow the request, while antialias stays
// false even when asked for, because the attributes report what the context has.
TEST(WebGLBatchAdapter, ContextAttributesReportWhatTheContextHas) {
    tavix::webgltest::AdapterHost adapter("", false);
    EXPECT_EQ(adapter.text(R"(
        function attributes(options) {
            var canvas = document.createElement("canvas");
            var a = canvas.getContext("webgl", options).getContextAttributes();
            return [a.alpha, a.antialias, a.depth, a.stencil, a.premultipliedAlpha].join();
        }
        [attributes(undefined), attributes({alpha: false, antialias: true, depth: false, stencil: true})].join(" ");
    )"),
              "true,false,true,false,true false,false,false,true,true");
}

TEST(WebGLBatchAdapter, ContextLooksTheSameToTheGameOnBothPaths) {
    for (bool batched : {false, true}) {
        tavix::webgltest::AdapterHost adapter("", batched);
        // The width is 300 because the canvas keeps the HTML default width, and 33987 is TEXTURE0
        // + 3. The expando gl.mine and the same object from a second getContext show the game gets
        // one ordinary object on both paths.
        EXPECT_EQ(adapter.text(R"(
            var canvas = document.createElement("canvas");
            var gl = canvas.getContext("webgl");
            gl.mine = 7;
            [gl === canvas.getContext("webgl"), gl.canvas === canvas, gl instanceof WebGLRenderingContext,
             Object.prototype.toString.call(gl), gl.TRIANGLE_STRIP, gl.TEXTURE3, typeof gl.drawArrays,
             gl.drawingBufferWidth, gl.isContextLost(), gl.mine, gl.getError()].join();
        )"),
                  "true,true,true,[object WebGLRenderingContext],5,33987,function,300,false,7,0")
            << (batched ? "batched" : "direct");
        EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    }
}
