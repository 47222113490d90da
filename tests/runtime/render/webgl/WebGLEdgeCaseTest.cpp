// The rules scripts can observe at the edges: locations, attributes, rectangles, bindings, size
// checks and script-visible class behaviour.
#include <GLES2/gl2.h>

#include "runtime/host/iOSGLContext.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/webgl/UniformLocationCodes.h"
#include "runtime/render/webgl/WebGLArgs.h"
#include "runtime/render/webgl/WebGLExtension.h"
#include "runtime/render/webgl/WebGLExtensionRegistry.h"
#include "runtime/render/webgl/WebGLProgram.h"
#include "runtime/render/webgl/WebGLShader.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kBatchHelpers;
using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// Fixture for the edge-case tests: after the base host setup it evaluates kGLHelpers, so every
// test body can call script helpers such as makeProgram and offscreen without loading them itself.
class WebGLEdgeCases : public WebGLHostTest {
protected:
    // The base setup runs first, and the helpers are evaluated into the script context it leaves
    // behind.
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
    }
};

// A uniform location reaches script as a plain number that packs the program's link and GL's
// location. A lookup of an unknown name answers null, and a uniform call given null records no
// error.
TEST_F(WebGLEdgeCases, UniformLocationsAreCodesOfTheirLinkAndNullAddressesNothing) {
    eval(R"(
        var prog = makeProgram("attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }",
                               "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
        gl.useProgram(prog);
        var colorLocation = gl.getUniformLocation(prog, "c");
        var missing = gl.getUniformLocation(prog, "nothing");
        gl.getError();
        gl.uniform4f(missing, 1, 1, 1, 1);
        var errorAfterNull = gl.getError();
    )");
    // A code above 0 (null) and below 2^31 (the batched layer's 32 bits with -1 for null) that
    // names GL location 0 of the program's link.
    const double code = eval("colorLocation");
    // Zero is the null code, so any real location must be above it.
    ASSERT_GT(code, 0);
    ASSERT_LE(code, UniformLocationCodes::kLastCode);
    // eval answers a double, so the code is narrowed to the 32-bit form that fromCode unpacks.
    const UniformLocation location = UniformLocation::fromCode(static_cast<uint32_t>(code));
    // c is the program's only uniform, and the test expects GL to have put it at location 0.
    EXPECT_EQ(location.value, 0);
    // A nonzero link is what tells location 0 of this link apart from the null code.
    EXPECT_NE(location.link, 0u);
    EXPECT_EQ(eval("missing === null ? 1 : 0"), 1);
    // Uniform calls ignore a null location, so getError still reads clean after uniform4f(missing,
    // ...).
    EXPECT_EQ(eval("errorAfterNull"), GL_NO_ERROR);
}

// getContextAttributes answers a bit mask rather than an object: 7 for the test's own context.
TEST_F(WebGLEdgeCases, ContextAttributesAreANumber) {
    EXPECT_EQ(eval("gl.getContextAttributes()"), 7);
    // With alpha turned off and stencil turned on, the mask holds the antialias, depth and stencil
    // flags and no alpha bit.
    EXPECT_EQ(eval("tavix_native.createWebGLContext({alpha: false, stencil: true}).getContextAttributes()"),
              WebGLAntialias | WebGLDepth | WebGLStencil);
}

// The canvas covers half the screen at a scale of 2, so boxes the script sets on the screen
// framebuffer reach GL scaled and shifted by the canvas offset.
TEST_F(WebGLEdgeCases, ViewportAndScissorAreScreenPixelsOnlyOnTheScreenFramebuffer) {
    setCanvas(ScreenMetrics::getPhysicalWidth() / 2, ScreenMetrics::getPhysicalHeight() / 2, 2, 0);
    const float sx = ScreenMetrics::getCanvasScaleX();
    const float ox = ScreenMetrics::getCanvasOffsetX();
    ASSERT_EQ(sx, 2.0f);
    eval("gl.viewport(0, 0, 10, 10); gl.scissor(1, 2, 3, 4);");
    // Viewport x of 0 times 2 is still 0, so GL's x is just the canvas offset.
    EXPECT_EQ(GLState::current()->viewportBox[0], static_cast<int>(ox));
    // Width 10 times scale 2 gives 20 screen pixels.
    EXPECT_EQ(GLState::current()->viewportBox[2], 20);
    // Scissor x of 1 times 2, plus the offset.
    EXPECT_EQ(GLState::current()->scissorBox[0], static_cast<int>(2 + ox));
    // Scissor height 4 times 2 gives 8.
    EXPECT_EQ(GLState::current()->scissorBox[3], 8);
    // Script reads its boxes back as it set them, in canvas units.
    EXPECT_EQ(eval("gl.getParameter(0x0BA2)[2]"), 10);
    // The scissor x reads back as the script's 1, not the 2 plus offset that GL holds.
    EXPECT_EQ(eval("gl.getParameter(0x0C10)[0]"), 1);
    // With an offscreen framebuffer bound, the same viewport call reaches GL unscaled and without
    // the offset.
    eval("var target = offscreen(8, 8); gl.viewport(0, 0, 10, 10);");
    EXPECT_EQ(GLState::current()->viewportBox[0], 0);
    EXPECT_EQ(GLState::current()->viewportBox[2], 10);
}

// Deleting the bound framebuffer drops the binding to null. GL then returns to the host's default
// framebuffer and gets the script's viewport again, converted to screen pixels.
TEST_F(WebGLEdgeCases, DeletingTheBoundFramebufferReturnsToTheScreenWithItsTransform) {
    setCanvas(ScreenMetrics::getPhysicalWidth() / 2, ScreenMetrics::getPhysicalHeight() / 2, 0, 0);
    // The viewport of 4 x 4 is set while the offscreen target is bound, so until the delete GL
    // holds it unscaled.
    eval("var target = offscreen(8, 8); gl.viewport(0, 0, 4, 4); gl.deleteFramebuffer(target.framebuffer);");
    EXPECT_EQ(eval("gl.getParameter(0x8CA6) === null ? 1 : 0"), 1);
    EXPECT_EQ(GLState::current()->framebuffer, host->context()->glContext()->getDefaultFramebuffer());
    // The script's width of 4 becomes 8, twice as large, because the canvas is half the screen.
    EXPECT_EQ(GLState::current()->viewportBox[2], 8) << "the canvas box re-applied in screen pixels";
    EXPECT_EQ(eval("gl.getParameter(0x0BA2)[2]"), 4);
    // A deleted framebuffer is no longer a framebuffer to script.
    EXPECT_EQ(eval("gl.isFramebuffer(target.framebuffer) ? 1 : 0"), 0);
}

// Each row but the last is padded to the alignment (4 by default). A 3-pixel RGB row holds 9
// bytes, padded to 12, so two rows need 12 + 9 = 21 bytes: 18 and 20 are short and 21 passes. The
// 565 type packs a pixel into one 16-bit value, so a 2-pixel row fills 4 bytes with no padding,
// and 2 x 2 needs exactly 4 values.
TEST_F(WebGLEdgeCases, SizeChecksCountRowPaddingOfTheAlignment) {
    // One case pairs a script call with the log line it must produce.
    struct Case {
        const char* name;
        const char* script;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {"upload short of padded rows",
         "gl.texImage2D(0x0DE1, 0, 0x1907, 3, 2, 0, 0x1907, 0x1401, new Uint8Array(18))",
         "WebGL.texImage2D: Error(GL_INVALID_OPERATION): buffer size not big enough"},
        {"upload with padded rows",
         "gl.texImage2D(0x0DE1, 0, 0x1907, 3, 2, 0, 0x1907, 0x1401, new Uint8Array(21))", ""},
        {"sub-upload short", "gl.texSubImage2D(0x0DE1, 0, 0, 0, 3, 2, 0x1907, 0x1401, new Uint8Array(20))",
         "WebGL.texSubImage2D: Error(GL_INVALID_OPERATION): buffer size not big enough"},
        {"bad format", "gl.texImage2D(0x0DE1, 0, 0x1907, 1, 1, 0, 0x1234, 0x1401, new Uint8Array(4))",
         "WebGL.texImage2D: Error(GL_INVALID_VALUE): format or type invalid"},
        {"read-back short of padded rows", "gl.readPixels(0, 0, 3, 2, 0x1907, 0x1401, new Uint8Array(18))",
         "WebGL.readPixels: Error(GL_INVALID_OPERATION): buffer size not enough"},
        {"read-back with padded rows", "gl.readPixels(0, 0, 3, 2, 0x1907, 0x1401, new Uint8Array(21))", ""},
        {"read-back bytes into floats", "gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, new Float32Array(4))",
         "WebGL.readPixels: Error(GL_INVALID_OPERATION): need Uint8Array for type"},
        {"read-back 565 takes one 16-bit value a pixel",
         "gl.readPixels(0, 0, 2, 2, 0x1907, 0x8363, new Uint16Array(4))", ""},
        {"read-back 565 short of a pixel", "gl.readPixels(0, 0, 2, 2, 0x1907, 0x8363, new Uint16Array(3))",
         "WebGL.readPixels: Error(GL_INVALID_OPERATION): buffer size not big enough"},
        {"attribute index past the table", "gl.enableVertexAttribArray(4096)",
         "WebGL.enableVertexAttribArray: Error(GL_INVALID_VALUE)"},
        {"attribute pointer without a buffer",
         "gl.bindBuffer(0x8892, null); gl.vertexAttribPointer(0, 4, 0x1406, false, 0, 0x41414140)",
         "WebGL.vertexAttribPointer: Error(GL_INVALID_OPERATION): no ARRAY_BUFFER bound"},
        {"indices without a buffer", "gl.drawElements(4, 3, 0x1403, 0x41414140)",
         "WebGL.drawElements: Error(GL_INVALID_OPERATION): no ELEMENT_ARRAY_BUFFER bound"},
        {"renderbuffer format", "gl.renderbufferStorage(0x8D41, 0x1234, 4, 4)",
         "WebGL.renderbufferStorage: Error(GL_INVALID_ENUM): invalid internalformat"},
    };
    // A texture is bound first so that the upload cases have something to upload into.
    eval("var tex = gl.createTexture(); gl.bindTexture(0x0DE1, tex);");
    for (const Case& c : cases) {
        // The log is cleared before each case so that logged only sees lines from this case.
        logLines.clear();
        eval(c.script);
        // An empty message means the call must pass, checked as no line starting with "WebGL." in
        // the log.
        if (*c.message) {
            EXPECT_TRUE(logged(c.message)) << c.name;
        } else {
            EXPECT_FALSE(logged("WebGL.")) << c.name;
        }
    }
    // The attribute table stays in place after the refused index 4096 and the refused pointer.
    EXPECT_FALSE(GLState::current()->vertexAttribs.empty());
}

// Deleting a buffer unbinds it from the attributes, and GL would then read the array's offset as
// an address: draws refuse while such an array is enabled, and draw again once it points at a
// live buffer.
TEST_F(WebGLEdgeCases, DrawsRefuseAnEnabledArrayWhoseBufferWasDeleted) {
    // kBatchHelpers supplies run and cid for the batched draw.
    eval(kBatchHelpers);
    // deletedArray leaves attribute 0 enabled and pointing a large offset into a buffer that has
    // then been deleted. After that, GL's array has no buffer, only the offset.
    eval(R"(
        var prog = makeProgram("attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }",
                               "precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }");
        gl.useProgram(prog);
        var target = offscreen(2, 2);
        var indices = gl.createBuffer();
        gl.bindBuffer(0x8893, indices);
        gl.bufferData(0x8893, new Uint16Array([0, 1, 2, 3]), 0x88E4);
        function deletedArray() {
            gl.clearColor(0, 0, 0, 0);
            gl.clear(0x4000);
            var doomed = quad(prog, "p");
            gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0x41414140);
            gl.deleteBuffer(doomed);
        }
    )");
    struct Case {
        const char* name;
        const char* draw;
        const char* message;
    };
    const Case cases[] = {
        {"drawArrays", "gl.drawArrays(5, 0, 4)", "WebGL.drawArrays: Error(GL_INVALID_OPERATION)"},
        {"drawElements", "gl.drawElements(5, 4, 0x1403, 0)",
         "WebGL.drawElements: Error(GL_INVALID_OPERATION)"},
        {"batched drawArrays", "run([4001, cid, 33, 5, 0, 4])",
         "WebGL.drawArrays: Error(GL_INVALID_OPERATION)"},
    };
    // The deleted-array state is rebuilt before each draw, and the target cleared, so that every
    // case starts from the same refused setup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eval("deletedArray();");
        logLines.clear();
        eval(c.draw);
        EXPECT_TRUE(logged(c.message));
        // A green channel of 0 at the corner shows that the refused draw put nothing on the 2 x 2
        // target.
        EXPECT_EQ(eval("pixelAt(0, 0)[1]"), 0) << "nothing drawn";
    }
    // quad gives p a live buffer again, so the 4-vertex strip covers the target in green.
    eval("quad(prog, 'p'); gl.drawArrays(5, 0, 4);");
    EXPECT_EQ(eval("pixelAt(0, 0)[1]"), 255) << "a live buffer draws again";
}

// An enabled array that never got a pointer would have GL read from address 0 plus its offset:
// draws refuse it, direct and batched, whether or not the program reads that attribute, and draw
// again once it is disabled.
TEST_F(WebGLEdgeCases, DrawsRefuseAnEnabledArrayThatNeverGotAPointer) {
    // The program also reads c, set to constant green with vertexAttrib4f. unused names index 7,
    // which neither of the program's two attributes is expected to take.
    eval(kBatchHelpers);
    eval(R"(
        var prog = makeProgram(
            "attribute vec2 p; attribute vec4 c; varying vec4 v; void main() { v = c; gl_Position = vec4(p, 0.0, 1.0); }",
            "precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }");
        gl.useProgram(prog);
        var target = offscreen(2, 2);
        quad(prog, "p");
        var indices = gl.createBuffer();
        gl.bindBuffer(0x8893, indices);
        gl.bufferData(0x8893, new Uint16Array([0, 1, 2, 3]), 0x88E4);
        var color = gl.getAttribLocation(prog, "c");
        gl.vertexAttrib4f(color, 0, 1, 0, 1);
        var unused = 7;
        gl.clearColor(0, 0, 0, 0);
    )");
    // The first array is one the program reads; the second is one it never reads. Each must be
    // refused.
    const char* arrays[] = {"color", "unused"};
    const struct {
        const char* name;
        const char* draw;
        const char* message;
    } draws[] = {
        {"drawArrays", "gl.drawArrays(5, 0, 4)", "WebGL.drawArrays: Error(GL_INVALID_OPERATION)"},
        {"drawElements", "gl.drawElements(5, 4, 0x1403, 0)",
         "WebGL.drawElements: Error(GL_INVALID_OPERATION)"},
        {"batched drawArrays", "run([4001, cid, 33, 5, 0, 4])",
         "WebGL.drawArrays: Error(GL_INVALID_OPERATION)"},
        {"batched drawElements", "run([4001, cid, 34, 5, 4, 0x1403, 0])",
         "WebGL.drawElements: Error(GL_INVALID_OPERATION)"},
    };
    // Each array is tried with each draw, direct and batched.
    for (const char* array : arrays) {
        for (const auto& d : draws) {
            SCOPED_TRACE(std::string(array) + ", " + d.name);
            // The array is enabled without ever getting a vertexAttribPointer.
            eval(std::string("gl.clear(0x4000); gl.enableVertexAttribArray(") + array + ");");
            logLines.clear();
            eval(d.draw);
            EXPECT_TRUE(logged(d.message));
            EXPECT_EQ(eval("pixelAt(0, 0)[1]"), 0) << "nothing drawn";
            // The array is disabled again so that the next case, and the closing draw, start with
            // only p enabled.
            eval(std::string("gl.disableVertexAttribArray(") + array + ");");
        }
    }
    // With both arrays disabled, the draw logs nothing and c falls back to its constant green.
    logLines.clear();
    eval("gl.drawArrays(5, 0, 4);");
    EXPECT_FALSE(logged("WebGL."));
    EXPECT_EQ(eval("pixelAt(0, 0)[1]"), 255) << "disabled, the attribute's constant draws";
}

// An image form without a picture (here none at all, of a float type) is refused as in a browser
// and GL is given nothing to read.
TEST_F(WebGLEdgeCases, ImageUploadWithoutAPictureIsRefused) {
    // This is the six-argument image form of texImage2D with a null image and a float type.
    eval(
        "var tex = gl.createTexture(); gl.bindTexture(0x0DE1, tex);"
        "gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1406, null);");
    // The refusal is readable through getError as well as in the log.
    EXPECT_EQ(eval("gl.getError()"), GL_INVALID_VALUE);
    EXPECT_TRUE(logged("WebGL.texImage2D: Error(GL_INVALID_VALUE): no image"));
}

// GL keeps a shader attached after script lets go of it: the program holds it, so its slot never
// names a freed shader; one of each type, and only the attached one detaches.
TEST_F(WebGLEdgeCases, AProgramHoldsItsAttachedShaders) {
    // Two shaders of different types are created, and only v is attached.
    eval("var p = gl.createProgram(); var v = gl.createShader(0x8B31); var f = gl.createShader(0x8B30);");
    // native reaches the C++ objects behind the script values, so that their reference counts and
    // slots can be read.
    auto* program = native<WebGLProgram>("p");
    auto* vertex = native<WebGLShader>("v");
    ASSERT_TRUE(program && vertex);
    // The shader's reference count before attaching is the baseline for the program's own
    // reference.
    const int32_t unattached = vertex->refCount();
    eval("gl.attachShader(p, v);");
    // Attaching adds exactly one reference, held by the program.
    EXPECT_EQ(vertex->refCount(), unattached + 1);
    EXPECT_EQ(program->attachedShader(GL_VERTEX_SHADER), vertex);
    logLines.clear();
    // The program already holds a vertex shader, so a second one is refused.
    eval("gl.attachShader(p, gl.createShader(0x8B31));");
    EXPECT_TRUE(logged("attachShader error")) << "a second vertex shader";
    logLines.clear();
    eval("gl.detachShader(p, f);");
    // Detaching a shader that was never attached is refused and logged.
    EXPECT_TRUE(logged("detachShader error")) << "f was never attached";
    // The refused calls left the vertex slot as it was.
    EXPECT_EQ(program->attachedShader(GL_VERTEX_SHADER), vertex);
    eval("gl.detachShader(p, v);");
    EXPECT_EQ(program->attachedShader(GL_VERTEX_SHADER), nullptr);
    // Detaching empties the slot and gives back the program's reference.
    EXPECT_EQ(vertex->refCount(), unattached);
}

// This calls the native read-back directly, with the destination length passed alongside the
// pointer.
TEST_F(WebGLEdgeCases, NativeReadBackChecksTheDestinationLength) {
    WebGLContext* gl = context();
    ASSERT_NE(gl, nullptr);
    std::vector<uint8_t> small(15, 0xAB);
    // A 2 x 2 RGBA read needs 16 bytes, one more than the 15 given.
    gl->readPixelsChecked(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, small.data(), small.size(), 1);
    EXPECT_TRUE(logged("buffer size not big enough"));
    // The first byte still holds 0xAB, so nothing was written into the short destination.
    EXPECT_EQ(small[0], 0xAB);
    // A float read into byte storage is refused as the wrong view type.
    gl->readPixelsChecked(0, 0, 1, 1, GL_RGBA, GL_FLOAT, small.data(), small.size(), 1);
    EXPECT_TRUE(logged("ArrayBufferView was the wrong type for the pixel format"));
    // A null destination of length 0 is refused before anything is read.
    gl->readPixelsChecked(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, 0, 1);
    EXPECT_TRUE(logged("no destination ArrayBufferView"));
}

// The second vertex shader is refused on attach, and detaching it fails because it never got in.
TEST_F(WebGLEdgeCases, ProgramTakesOneShaderOfEachKind) {
    eval(R"(
        var prog = gl.createProgram();
        var v1 = gl.createShader(0x8B31), v2 = gl.createShader(0x8B31);
        gl.attachShader(prog, v1);
        gl.attachShader(prog, v2);
        gl.detachShader(prog, v2);
    )");
    // The logged line repeats the call's name.
    EXPECT_TRUE(logged("attachShader attachShader error"));
    EXPECT_TRUE(logged("detachShader detachShader error"));
}

TEST_F(WebGLEdgeCases, ScriptClassesAnswerAsTheirTablesSay) {
    // WebGLTexture cannot be built from script with new. Only the context makes textures.
    EXPECT_EQ(eval("try { new tavix_native.WebGLTexture(); 0 } catch (e) { String(e).indexOf('not a "
                   "constructor') >= 0 ? 1 : 2 }"),
              1);
    // A shader with no source yet answers the empty string.
    EXPECT_EQ(eval("gl.getShaderSource(gl.createShader(0x8B31)) === '' ? 1 : 0"), 1) << "no source given yet";
    // With no arguments, getUniform and getVertexAttrib answer null rather than throwing.
    EXPECT_EQ(eval("gl.getUniform() === null && gl.getVertexAttrib() === null ? 1 : 0"), 1);
    EXPECT_EQ(eval("gl.isContextLost() === false ? 1 : 0"), 1);
    // Called on an object that is not a context, the method answers undefined instead of throwing.
    EXPECT_EQ(eval("gl.isContextLost.call({}) === undefined ? 1 : 0"), 1);
    // texImage2D with too few arguments returns undefined rather than throwing.
    EXPECT_EQ(eval("gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401) === undefined ? 1 : 0"), 1);
    EXPECT_EQ(eval("gl.createTexture() instanceof tavix_native.WebGLObject ? 1 : 0"), 1);
    // The VERSION string starts with "WebGL 1.0 (".
    EXPECT_EQ(eval("gl.getParameter(0x1F02).indexOf('WebGL 1.0 (') === 0 ? 1 : 0"), 1);
    // An unknown texture parameter answers null.
    EXPECT_EQ(eval("gl.getTexParameter(0x0DE1, 0x1234) === null ? 1 : 0"), 1);
    EXPECT_EQ(eval("gl.getSupportedExtensions().length >= 0 ? 1 : 0"), 1);
}

// Extension objects report the unprefixed name even when asked for by a prefixed one. Each
// getExtension call builds a new object, and names match only in their exact case.
TEST_F(WebGLEdgeCases, ExtensionObjectsNameThemselvesAndAreFreshEachTime) {
    // The test is skipped when the driver does not offer float textures.
    if (eval("gl.getSupportedExtensions().indexOf('OES_texture_float')") < 0) {
        GTEST_SKIP() << "driver lists no GL_OES_texture_float";
    }
    EXPECT_EQ(
        eval(
            "gl.getExtension('WEBKIT_OES_texture_float').getExtensionName() === 'OES_texture_float' ? 1 : 0"),
        1);
    // Two calls give two distinct objects.
    EXPECT_EQ(eval("gl.getExtension('OES_texture_float') !== gl.getExtension('OES_texture_float') ? 1 : 0"),
              1);
    EXPECT_EQ(eval("gl.getExtension('OES_texture_float') instanceof tavix_native.OES_texture_float ? 1 : 0"),
              1);
    // getExtensionName on a foreign object answers undefined.
    EXPECT_EQ(eval("tavix_native.WebGLExtension.prototype.getExtensionName.call({}) === undefined ? 1 : 0"),
              1);
    // Lower case does not match: the call answers null and logs that it is not implemented.
    EXPECT_EQ(eval("gl.getExtension('oes_texture_float') === null ? 1 : 0"), 1);
    EXPECT_TRUE(logged("gl.getExtension(oes_texture_float) not implemented!"));
}

// The registry reads a driver's space-separated GL_ names. A request resolves after one WEBKIT_ or
// MOZ_WEBGL_ prefix is stripped, in exact case. Driver names with no WebGL extension, such as
// GL_OTHER, are dropped.
TEST(WebGLExtensionRegistry, RequestedNamesResolveByPrefixAndCase) {
    // GL_OTHER maps to no WebGL extension, so only two extensions are offered.
    const WebGLExtensionRegistry registry("GL_OES_texture_float GL_IMG_texture_compression_pvrtc GL_OTHER");
    struct Case {
        const char* requested;
        int id;
    };
    // MOZ_WEBKIT_ combines two prefixes and is not taken, since only one prefix is stripped. The
    // empty name matches nothing.
    const Case cases[] = {
        {"OES_texture_float", WebGLExtension::kTextureFloat},
        {"WEBKIT_OES_texture_float", WebGLExtension::kTextureFloat},
        {"MOZ_WEBGL_compressed_texture_pvrtc", WebGLExtension::kCompressedTexturePVRTC},
        {"oes_texture_float", WebGLExtension::kNotOffered},
        {"OES_standard_derivatives", WebGLExtension::kNotOffered},
        {"MOZ_WEBKIT_OES_texture_float", WebGLExtension::kNotOffered},
        {"", WebGLExtension::kNotOffered},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(registry.extensionId(c.requested), c.id) << c.requested;
    }
    // The pvrtc extension is offered under its WEBGL_ name, and it comes first in this list.
    EXPECT_EQ(registry.supportedList(),
              (std::vector<std::string>{"WEBGL_compressed_texture_pvrtc", "OES_texture_float"}));
    // Driver names unknown to the registry give an empty list.
    EXPECT_TRUE(WebGLExtensionRegistry("GL_A GL_B").supportedList().empty());
    // A null driver string also gives an empty list.
    EXPECT_TRUE(WebGLExtensionRegistry(nullptr).supportedList().empty());
}

}  // namespace
}  // namespace tavix
