#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/JsConvert.h"
#include "runtime/core/Log.h"
#include "runtime/core/ScriptEngine.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "tests/runtime/host/HostTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tavix::webgltest {

// A headless host on llvmpipe with a started game whose script made `gl`, a WebGL context on the
// screen, plus the console lines written while the test runs.
class WebGLHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override {
        host = std::make_unique<hosttest::HostFixture>("var gl = tavix_native.createWebGLContext();");
        host->startGame();
        host->tick();
        setCanvas(ScreenMetrics::getPhysicalWidth(), ScreenMetrics::getPhysicalHeight(), 0, 0);
    }
    // A main canvas of `width` x `height` units styled over the whole window, shifted by
    // (left, top) points: one canvas unit is physical / width pixels.
    static void setCanvas(int width, int height, int left, int top) {
        ScreenMetrics::setCanvasWidth(width);
        ScreenMetrics::setCanvasHeight(height);
        ScreenMetrics::setCanvasStyleWidth(ScreenMetrics::getWindowInnerWidth());
        ScreenMetrics::setCanvasStyleHeight(ScreenMetrics::getWindowInnerHeight());
        ScreenMetrics::setCanvasStyleLeft(left);
        ScreenMetrics::setCanvasStyleTop(top);
        ScreenMetrics::update();
    }
    // The native object of type T behind the script variable `name`.
    template <class T>
    T* native(const char* name) {
        ScriptEngine* engine = host->context()->scriptEngine();
        JSObjectRef object =
            JSValueToObject(engine->globalContext(), engine->evaluateScript(name, "test").raw(), nullptr);
        return object ? dynamic_cast<T*>(wrappedObject(object)) : nullptr;
    }
    WebGLContext* context(const char* name = "gl") { return native<WebGLContext>(name); }
    // The value of `script` as text.
    std::string text(const std::string& script) {
        ScriptEngine* engine = host->context()->scriptEngine();
        return jsValueToStdString(
            ScriptValue{engine->globalContext(), engine->evaluateScript(script.c_str(), "test").raw()});
    }
    void TearDown() override { host.reset(); }

    double eval(const std::string& script) { return host->eval(script.c_str()); }
    // Loads the fixture image `file` (from tests/fixtures/images, copied into the game's folder)
    // into the script variable `name`; true once it has loaded. The decode runs on a worker and reports on
    // the main loop.
    bool loadFixtureImage(const std::string& name, const std::string& file) {
        const std::string loaded = name + "Loaded";
        eval("var " + loaded + " = false; var " + name + " = new tavix_native.Image(); " + name +
             ".onload = function () { " + loaded + " = true; }; " + name + ".loadByPath('" + host->gameRoot +
             "/images/" + file + "');");
        return waitFor(loaded);
    }
    // Ticks the main loop until the script expression `condition` holds (at most about 2 s, for
    // work on the worker threads); whether it holds.
    bool waitFor(const std::string& condition) {
        const std::string test = "(" + condition + ") ? 1 : 0";
        for (int i = 0; i < 400 && eval(test) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            host->tick();
        }
        return eval(test) == 1;
    }
    bool logged(const std::string& line) const { return logLines.contains(line); }

    // Image decodes on the workers log too, while a test reads or clears the lines.
    test::LogLines logLines;
    std::unique_ptr<hosttest::HostFixture> host;
};

// Script helpers: shader program building and a full-screen quad.
inline const char* kGLHelpers = R"(
function makeProgram(vs, fs) {
    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    var p = gl.createProgram();
    gl.attachShader(p, shader(0x8B31, vs));
    gl.attachShader(p, shader(0x8B30, fs));
    gl.linkProgram(p);
    return p;
}
function quad(program, name) {
    var b = gl.createBuffer();
    gl.bindBuffer(0x8892, b);
    gl.bufferData(0x8892, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), 0x88E4);
    var at = gl.getAttribLocation(program, name);
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, 2, 0x1406, false, 0, 0);
    return b;
}
function offscreen(w, h) {
    var t = gl.createTexture();
    gl.bindTexture(0x0DE1, t);
    gl.texImage2D(0x0DE1, 0, 0x1908, w, h, 0, 0x1908, 0x1401, null);
    var f = gl.createFramebuffer();
    gl.bindFramebuffer(0x8D40, f);
    gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
    gl.viewport(0, 0, w, h);
    return {texture: t, framebuffer: f};
}
function pixelAt(x, y) {
    var px = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, 0x1908, 0x1401, px);
    return Array.prototype.slice.call(px);
}
// The 8 x 8 RGBA pixels of px spelt by `letters` ({"r,g,b,a": letter}, "?" for any other), each
// row (from the bottom) ending in "|".
function spell(px, letters) {
    var out = "";
    for (var i = 0; i < 64; ++i) {
        out += (letters[px.subarray(i * 4, i * 4 + 4).join(",")] || "?") + (i % 8 === 7 ? "|" : "");
    }
    return out;
}
)";

// A GLBatch for `gl` with 50 batch objects (`pool` holds [object, id] pairs, so pool[2k + 1] is an
// id) and a word buffer. run(commands[, count]) writes [id, args...], where an argument is a
// number (u32), {f: x} (f32) or {s: text} (str), and flushes `count` words (all written ones when
// omitted).
inline const char* kBatchHelpers = R"(
var batch = new tavix_native.GLBatch();
var cid = batch.getContextBatchId(gl);
var pool = batch.nativeCreateBatchObj(50);
var words = new ArrayBuffer(4096);
var u32 = new Uint32Array(words), f32 = new Float32Array(words), u8 = new Uint8Array(words);
// ASCII text and its terminator from byte `at`.
function ascii(text, at) {
    for (var k = 0; k < text.length; ++k) { u8[at + k] = text.charCodeAt(k); }
    u8[at + text.length] = 0;
}
function run(commands, count) {
    var at = 0;
    for (var i = 0; i < commands.length; ++i) {
        var w = commands[i];
        if (typeof w === "number") { u32[at++] = w; }
        else if (w.f !== undefined) { f32[at++] = w.f; }
        else {
            ascii(w.s, at * 4);
            at += (w.s.length + 4) >> 2;
        }
    }
    batch.nativeFlushCmd(words, count === undefined ? at : count);
}
)";

}  // namespace tavix::webgltest
