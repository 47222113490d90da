// Uniform locations and receivers of the direct WebGL context in the real host: location objects
// carry their code natively (no script runs to read it), stay tied to their program and its last
// link, and go away with collection; each context's calls reach that context.
#include <GLES2/gl2.h>
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/core/ObjectRef.h"
#include "runtime/render/webgl/UniformLocationCodes.h"
#include "runtime/render/webgl/UniformLocationObjects.h"
#include "runtime/render/webgl/WebGLArgs.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "tests/runtime/render/webgl/AdapterHost.h"

extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace tavix {
namespace {

const char* kPrograms = R"(
var gl = canvasContext(16, 16);
var vs = shader(gl.VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }");
function program(uniform) {
    var p = gl.createProgram();
    gl.attachShader(p, vs);
    gl.attachShader(p, shader(gl.FRAGMENT_SHADER, "precision mediump float; uniform vec4 " + uniform +
                              "; void main() { gl_FragColor = " + uniform + "; }"));
    gl.linkProgram(p);
    return p;
}
var first = program("c"), second = program("d");
gl.useProgram(first);
var c = gl.getUniformLocation(first, "c");
)";

TEST(WebGLUniformLocation, LocationObjectsAreReadWithoutScriptAndKeepTheirProgram) {
    webgltest::AdapterHost adapter(kPrograms, false);
    EXPECT_EQ(adapter.text("Object.prototype.toString.call(c) + ' ' + (c instanceof WebGLUniformLocation)"),
              "[object WebGLUniformLocation] true");
    EXPECT_EQ(adapter.text("String(gl.getUniformLocation(first, 'none'))"), "null");
    // A page's own valueOf on the object is never consulted: the code is the object's.
    adapter.text("var reads = 0; c.valueOf = function () { ++reads; return 0; }; c.state = 'mine';");
    adapter.text("gl.uniform4f(c, 1, 0.5, 0.25, 0)");
    EXPECT_EQ(adapter.text("Array.prototype.join.call(gl.getUniform(first, c))"), "1,0.5,0.25,0");
    EXPECT_EQ(adapter.text("reads + ' ' + c.state + ' ' + gl.getError()"), "0 mine 0");
    // Another program in use refuses it, even with a uniform at the same place.
    adapter.text("gl.useProgram(second); gl.uniform4f(c, 0, 0, 0, 1)");
    EXPECT_EQ(adapter.number("gl.getError()"), GL_INVALID_OPERATION);
    adapter.text("gl.uniform4f(gl.getUniformLocation(second, 'd'), 0, 1, 0, 1)");
    EXPECT_EQ(adapter.number("gl.getError()"), GL_NO_ERROR);
    EXPECT_EQ(adapter.text("Array.prototype.join.call(gl.getUniform(first, c))"), "1,0.5,0.25,0");
}

// A link makes the program's earlier locations invalid, on the direct and the batched path; the
// locations asked for after it work.
TEST(WebGLUniformLocation, RelinkingAProgramRefusesItsEarlierLocations) {
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "direct");
        webgltest::AdapterHost adapter(kPrograms, batched);
        adapter.text("gl.uniform4f(c, 1, 0, 0, 1); gl.linkProgram(first); gl.useProgram(first)");
        EXPECT_EQ(adapter.number("gl.getError()"), GL_NO_ERROR);
        adapter.text("gl.uniform4f(c, 0, 0, 1, 1)");
        EXPECT_EQ(adapter.number("gl.getError()"), GL_INVALID_OPERATION);
        adapter.text("gl.getUniform(first, c)");
        EXPECT_EQ(adapter.number("gl.getError()"), GL_INVALID_OPERATION);
        adapter.text("var again = gl.getUniformLocation(first, 'c'); gl.uniform4f(again, 0, 1, 0, 1)");
        EXPECT_EQ(
            adapter.text("Array.prototype.join.call(gl.getUniform(first, again)) + ' ' + gl.getError()"),
            "0,1,0,1 0");
    }
}

// Links are never given twice: a program made after 40,000 others never has the link of one still
// alive.
TEST(WebGLUniformLocation, NewProgramsNeverShareALiveProgramsLink) {
    webgltest::AdapterHost adapter(kPrograms, false);
    const auto kept = ObjectRef<WebGLProgram>::adopt(WebGLProgram::create());
    int sameLink = 0;
    for (int i = 0; i < 40000; ++i) {
        const auto made = ObjectRef<WebGLProgram>::adopt(WebGLProgram::create());
        sameLink += made->link() == kept->link() ? 1 : 0;
    }
    EXPECT_EQ(sameLink, 0);
}

// A page may keep a location after its program went or was linked again. 40,000 later links (far
// past the 32,767 a 15-bit program tag told apart) never give its code to another location, so it
// stays refused; a live program's code keeps naming its location, and codes of old links are let go.
TEST(WebGLUniformLocation, StaleLocationCodesNeverNameALaterLinksLocation) {
    webgltest::AdapterHost adapter(kPrograms, false);
    const size_t heldBefore = UniformLocationCodes::held();
    uint32_t stale = 0;
    {
        const auto gone = ObjectRef<WebGLProgram>::adopt(WebGLProgram::create());
        stale = gone->locationCode(0);
    }
    const auto kept = ObjectRef<WebGLProgram>::adopt(WebGLProgram::create());
    const uint32_t keptCode = kept->locationCode(3);
    EXPECT_EQ(kept->locationCode(3), keptCode) << "one code per location and link";
    const auto relinked = ObjectRef<WebGLProgram>::adopt(WebGLProgram::create());
    std::set<uint32_t> seen = {stale, keptCode};
    int repeated = 0;
    for (int i = 0; i < 40000; ++i) {
        relinked->linked();
        repeated += seen.insert(relinked->locationCode(0)).second ? 0 : 1;
    }
    EXPECT_EQ(repeated, 0);
    const UniformLocation old = UniformLocation::fromCode(stale);
    EXPECT_NE(old.value, -1) << "a stale location is no null one: it is refused, not ignored";
    EXPECT_NE(old.link, 0u);
    EXPECT_NE(old.link, relinked->link());
    EXPECT_NE(old.link, kept->link());
    const UniformLocation live = UniformLocation::fromCode(keptCode);
    EXPECT_EQ(live.value, 3);
    EXPECT_EQ(live.link, kept->link());
    EXPECT_EQ(UniformLocationCodes::held(), heldBefore + 2);
}

TEST(WebGLUniformLocation, UnreachedLocationObjectsAreCollected) {
    webgltest::AdapterHost adapter(kPrograms, false);
    JSGlobalContextRef context = adapter.host->context()->scriptEngine()->globalContext();
    JSSynchronousGarbageCollectForDebugging(context);
    const size_t before = liveUniformLocationObjects();
    adapter.text("for (var i = 0; i < 500; ++i) { gl.getUniformLocation(first, 'c'); }");
    EXPECT_GE(liveUniformLocationObjects(), before + 100);
    JSSynchronousGarbageCollectForDebugging(context);
    EXPECT_LT(liveUniformLocationObjects(), before + 100);
    // The one the page keeps still works.
    adapter.text("gl.useProgram(first); gl.uniform4f(c, 0, 0, 1, 1)");
    EXPECT_EQ(adapter.text("Array.prototype.join.call(gl.getUniform(first, c)) + ' ' + gl.getError()"),
              "0,0,1,1 0");
}

TEST(WebGLUniformLocation, CallsReachTheirOwnContextWhicheverCameBefore) {
    webgltest::AdapterHost adapter(R"(
var one = canvasContext(4, 4), two = canvasContext(4, 4);
function fill(gl, r, g, b) { gl.clearColor(r, g, b, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
function pixel(gl) { var px = new Uint8Array(4); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); return px.join(); }
)", false);
    adapter.text("fill(one, 1, 0, 0); fill(two, 0, 0, 1); fill(one, 0, 1, 0)");
    EXPECT_EQ(adapter.text("pixel(one) + ' ' + pixel(two)"), "0,255,0,255 0,0,255,255");
    // A receiver that is no context does nothing, and the context after it is itself again.
    EXPECT_EQ(adapter.text("String(one.clear.call({}, one.COLOR_BUFFER_BIT))"), "undefined");
    adapter.text("fill(two, 1, 1, 0)");
    EXPECT_EQ(adapter.text("pixel(one) + ' ' + pixel(two)"), "0,255,0,255 255,255,0,255");
}

}  // namespace
}  // namespace tavix
