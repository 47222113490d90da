// Damaged copies of the command buffers the web-game adapter really writes for a WebGL scene, run
// by its GLBatch: counts, offsets, ids, lengths and texts changed by a few edits at a time. Each run
// must stay inside the buffer's bytes and return (the sanitizer build checks reads, leaks and
// undefined behaviour), and the context must still draw afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/render/webgl/BatchRecording.h"

namespace tavix {
namespace {

using test::Bytes;
using webgltest::AdapterHost;

// What an engine's frame does: a program with a bound attribute, vertex and index data, a texture
// from pixels, uniforms single and as arrays and matrices, state changes, drawing to an offscreen
// framebuffer and to the screen, and objects deleted; `readBack` ends each part with a read, which
// flushes the buffer.
const char* kScene = R"(
var gl = canvasContext(16, 16);
function readBack() { var px = new Uint8Array(4); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); return px; }
var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER,
    "attribute vec2 pos; attribute vec2 uv; uniform mat3 m; varying vec2 v;" +
    "void main() { v = uv; gl_Position = vec4((m * vec3(pos, 1.0)).xy, 0.0, 1.0); }"));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    "precision mediump float; uniform sampler2D t; uniform vec4 tint[2]; uniform float k; varying vec2 v;" +
    "void main() { gl_FragColor = texture2D(t, v) * tint[0] + tint[1] * k; }"));
gl.bindAttribLocation(program, 1, "uv");
gl.linkProgram(program);
gl.useProgram(program);
readBack();
var vertices = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1]), gl.STATIC_DRAW);
gl.bufferSubData(gl.ARRAY_BUFFER, 0, new Float32Array([-1, -1]));
var indices = gl.createBuffer();
gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2, 2, 1, 3]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 16, 0);
gl.enableVertexAttribArray(1);
gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 16, 8);
var texture = nearestTexture();
gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,
              new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]));
gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([9, 9, 9, 9]));
gl.uniform1i(gl.getUniformLocation(program, "t"), 0);
gl.uniform4fv(gl.getUniformLocation(program, "tint"), new Float32Array([1, 1, 1, 1, 0, 0, 0, 0]));
gl.uniform1f(gl.getUniformLocation(program, "k"), 0.5);
gl.uniformMatrix3fv(gl.getUniformLocation(program, "m"), false, [1, 0, 0, 0, 1, 0, 0, 0, 1]);
readBack();
var target = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, target);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 8, 8, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
var framebuffer = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
var depth = gl.createRenderbuffer();
gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT16, 8, 8);
gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
gl.viewport(0, 0, 8, 8);
gl.bindTexture(gl.TEXTURE_2D, texture);
gl.enable(gl.BLEND);
gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE);
gl.clearColor(0.1, 0.2, 0.3, 1);
gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 0);
readBack();
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
gl.viewport(0, 0, 16, 16);
gl.enable(gl.SCISSOR_TEST);
gl.scissor(2, 2, 12, 12);
gl.bindTexture(gl.TEXTURE_2D, target);
gl.generateMipmap(gl.TEXTURE_2D);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
gl.disable(gl.SCISSOR_TEST);
gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 0, 0, 4, 4);
gl.deleteFramebuffer(framebuffer);
gl.deleteRenderbuffer(depth);
readBack();
)";

// The game's own calls that put right what the buffer may have changed, a clear to green and a
// read of it.
const char* kStillDraws =
    "gl.bindFramebuffer(gl.FRAMEBUFFER, null); gl.disable(gl.SCISSOR_TEST); gl.colorMask(true, true, true, true);"
    "gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); Array.prototype.join.call(readBack())";

TEST(GLBatchMutation, DamagedSceneBuffersStayInsideTheirBytes) {
    AdapterHost h(std::string(webgltest::kRecordBatch) + kScene, true);
    GLBatch* batch = webgltest::recordingBatch(h);
    ASSERT_NE(batch, nullptr);
    std::vector<test::Seed> seeds = webgltest::recordedBatchBuffers(h, "webgl scene buffer ");
    ASSERT_GE(seeds.size(), 4u);
    // All of them in one buffer too, as a frame without queries would hand them over.
    Bytes whole;
    for (const test::Seed& seed : seeds) {
        whole.insert(whole.end(), seed.bytes.begin(), seed.bytes.end());
    }
    seeds.push_back({"webgl scene in one buffer", std::move(whole)});
    setLogLevel(LogAlways);
    const std::vector<test::Regression> regressions = {
        // Attached a texture to the canvas's own drawing buffer (no framebuffer of the game's bound).
        {"webgl scene buffer 8", {{test::Edit::Kind::Put32LE, 85, 2443318904, 0}, {test::Edit::Kind::Remove, 193, 0, 13}}},
    };
    test::checkMutants(seeds, regressions, 300, [&](const Bytes& bytes) {
        webgltest::flushExactly(*batch, bytes);
        const std::string after = h.text(kStillDraws);
        return after == "0,255,0,255" ? std::string() : "drew " + after + " afterwards";
    });
    setLogLevel(LogWarning);
    // The context still draws: GL state the mutants left is put right by the game's own calls.
    EXPECT_EQ(h.text(kStillDraws), "0,255,0,255");
}

// The buffer a game hands over may have changed since it wrote its commands: detached, shrunk
// (a resizable buffer), or seen through a view of part of it. The executor reads only the bytes the
// view holds at the flush: a clear to red written just past them never runs, and nothing faults.
TEST(GLBatchMutation, ViewsDetachedOrShrunkBeforeTheFlushAreReadAsTheyAreThen) {
    AdapterHost h(R"(
        var gl = canvasContext(4, 4);
        var batch = new tavix_native.GLBatch(), cid = batch.getContextBatchId(gl);
        function readBack() { var px = new Uint8Array(4); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); return Array.prototype.join.call(px); }
        // [select, clearColor(1, 0, 0, 1), clear] from word `at` of a buffer of `bytes` bytes.
        function redClear(buffer, at) {
            var u32 = new Uint32Array(buffer), f32 = new Float32Array(buffer);
            u32.set([4001, cid, 13], at);
            f32.set([1, 0, 0, 1], at + 3);
            u32.set([12, 0x4000], at + 7);
        }
        function green() { gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
    )", false);
    const struct {
        const char* name;
        const char* script;  // leaves the view to flush in `view`
    } kCases[] = {
        {"detached by transfer", "var b = new ArrayBuffer(64); redClear(b, 0); var view = b; b.transfer(128);"},
        {"a view detached with its buffer",
         "var b = new ArrayBuffer(64); redClear(b, 0); var view = new Uint32Array(b); b.transfer();"},
        {"resizable, shrunk under its length-tracking view",
         "var b = new ArrayBuffer(64, {maxByteLength: 128}); redClear(b, 0); var view = new Uint32Array(b);"
         "b.resize(32);"},
        {"resizable, shrunk under a fixed view that is then out of bounds",
         "var b = new ArrayBuffer(64, {maxByteLength: 128}); redClear(b, 0); var view = new Uint32Array(b, 4, 12);"
         "b.resize(16);"},
        {"a view of the buffer's first words only",
         "var b = new ArrayBuffer(64); redClear(b, 0); var view = new Uint32Array(b, 0, 8);"},
        {"a view beginning inside the buffer",
         "var b = new ArrayBuffer(96); redClear(b, 2); var view = new Uint32Array(b, 8, 4);"},
        {"a byte view ending inside a word",
         "var b = new ArrayBuffer(64); redClear(b, 0); var view = new Uint8Array(b, 0, 35);"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(h.text("try { green();" + std::string(c.script) + "batch.nativeFlushCmd(view, 16); 'sent' } catch (e) { String(e) }"),
                  "sent")
            << c.name;
        EXPECT_EQ(h.text("readBack()"), "0,255,0,255") << c.name;
    }
    // The same flush of a whole, unchanged buffer does clear to red.
    h.text("green(); var b = new ArrayBuffer(64); redClear(b, 0); batch.nativeFlushCmd(b, 9);");
    EXPECT_EQ(h.text("readBack()"), "255,0,0,255");
}

}  // namespace
}  // namespace tavix
