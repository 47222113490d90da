// Calls WebGL refuses where GL would act (or act differently), the state they leave as it was,
// and what the state queries answer as set.
#include <GLES2/gl2.h>

#include <string>

#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::WebGLHostTest;

using WebGLRefusals = WebGLHostTest;

TEST_F(WebGLRefusals, RefusedCallsLeaveTheirErrorAndChangeNothing) {
    const struct {
        const char* call;
        GLenum error;
        const char* unchanged;  // a query that must still answer 1 after the call
    } cases[] = {
        {"gl.blendFunc(0x8001, 0x8003)", GL_INVALID_OPERATION, "gl.getParameter(0x80C8) === 0"},
        {"gl.blendFuncSeparate(0x8004, 0x8002, 1, 0)", GL_INVALID_OPERATION, "gl.getParameter(0x80C8) === 0"},
        {"gl.depthRange(0.8, 0.2)", GL_INVALID_OPERATION, "gl.getParameter(0x0B70)[0] === 0"},
        {"gl.lineWidth(NaN)", GL_INVALID_VALUE, "gl.getParameter(0x0B21) === 1"},
        {"gl.lineWidth(0)", GL_INVALID_VALUE, "gl.getParameter(0x0B21) === 1"},
        {"gl.hint(0x8192, 0x1234)", GL_INVALID_ENUM, "gl.getParameter(0x8192) === 0x1100"},
        {"gl.hint(0x1234, 0x1102)", GL_INVALID_ENUM, "gl.getParameter(0x8192) === 0x1100"},
        {"gl.getShaderPrecisionFormat(0x1234, 0x8DF2)", GL_INVALID_ENUM,
         "gl.getShaderPrecisionFormat(0x8B31, 0x1234) === null"},
        // Bound before, then deleted: binding the deleted one keeps the live one on the unit.
        {"var kept = gl.createTexture(), gone = gl.createTexture(); gl.bindTexture(0x0DE1, kept);"
         "gl.deleteTexture(gone); gl.bindTexture(0x0DE1, gone)",
         GL_INVALID_OPERATION, "gl.getParameter(0x8069) === kept"},
        {"gl.bindTexture(0x0DE1, gl.createTexture());"
         "gl.texImage2D(0x0DE1, 0, 0x1908, 1, 1, 0, 0x1908, 0x1401, new Float32Array(4))",
         GL_INVALID_OPERATION, "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        eval("while (gl.getError()) {}");
        eval(c.call);
        EXPECT_EQ(eval("gl.getError()"), c.error);
        EXPECT_EQ(eval("gl.getError()"), GL_NO_ERROR) << "one error a call";
        EXPECT_EQ(eval(std::string("(") + c.unchanged + ") ? 1 : 0"), 1);
    }
}

// Without a framebuffer of the game's bound, an attachment would land on the canvas's own
// drawing buffer (a framebuffer object here): it is refused and the canvas still draws.
TEST_F(WebGLRefusals, AttachingWithoutAFramebufferLeavesTheDrawingBuffer) {
    eval(R"(
        while (gl.getError()) {}
        var t = gl.createTexture();
        gl.bindTexture(0x0DE1, t);
        gl.texImage2D(0x0DE1, 0, 0x1908, 4, 4, 0, 0x1908, 0x1401, null);
        gl.bindFramebuffer(0x8D40, null);
        gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
        var textureError = gl.getError();
        var r = gl.createRenderbuffer();
        gl.bindRenderbuffer(0x8D41, r);
        gl.renderbufferStorage(0x8D41, 0x8056, 4, 4);
        gl.framebufferRenderbuffer(0x8D40, 0x8CE0, 0x8D41, r);
        var renderbufferError = gl.getError();
        gl.clearColor(0, 1, 0, 1);
        gl.clear(0x4000);
        var pixel = new Uint8Array(4);
        // Past the 4x4 texture: a texture attached in its place would read nothing there.
        gl.readPixels(10, 10, 1, 1, 0x1908, 0x1401, pixel);
    )");
    EXPECT_EQ(eval("textureError"), GL_INVALID_OPERATION);
    EXPECT_EQ(eval("renderbufferError"), GL_INVALID_OPERATION);
    EXPECT_EQ(eval("pixel[0] * 1000000 + pixel[1] * 1000 + pixel[3]"), 255255) << "green, opaque";
}

// GL's errors from earlier calls are read before the ones the context made up later.
TEST_F(WebGLRefusals, ErrorsAreReadInTheOrderTheyHappened) {
    eval("while (gl.getError()) {} gl.enable(0x1234); gl.viewport(0, 0, -1, -1);");
    EXPECT_EQ(eval("gl.getError()"), GL_INVALID_ENUM);
    EXPECT_EQ(eval("gl.getError()"), GL_INVALID_VALUE);
    EXPECT_EQ(eval("gl.getError()"), GL_NO_ERROR);
}

// Stencil references and masks, the mipmap hint and the colour space conversion read back as set
// (GL clamped the reference to a drawing buffer without stencil bits to 0, and masks to 8 bits).
TEST_F(WebGLRefusals, QueriesAnswerWhatWasSet) {
    EXPECT_EQ(eval("gl.getParameter(0x0B93)"), 4294967295.0) << "an all-ones mask from the start";
    eval(R"(
        gl.stencilFuncSeparate(0x0404, 0x0203, 5, 0x0f);
        gl.stencilFuncSeparate(0x0405, 0x0205, 6, 0xf0);
        gl.stencilMaskSeparate(0x0404, 0x3c);
        gl.hint(0x8192, 0x1102);
        gl.pixelStorei(0x9243, 0);
    )");
    const struct {
        GLenum name;
        double value;
    } rows[] = {{0x0B97, 5}, {0x8CA3, 6}, {0x0B93, 0x0f}, {0x8CA4, 0xf0}, {0x0B98, 0x3c},
                {0x8CA5, 4294967295.0}, {0x8192, 0x1102}, {0x9243, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(eval("gl.getParameter(" + std::to_string(row.name) + ")"), row.value) << row.name;
    }
    EXPECT_EQ(eval("gl.getError()"), GL_NO_ERROR);
}

}  // namespace
}  // namespace tavix
