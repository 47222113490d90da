// Arguments a hostile page passes: sizes past the device's limits or past 64 bits, levels and
// targets that do not exist, draws past the end of their buffers. Each call is refused with the
// error WebGL prescribes, which getError hands out; nothing reaches GL, and the process lives on.
#include <GLES2/gl2.h>

#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kBatchHelpers;
using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// Fixture that loads both helper sets, so that direct and batched calls are available in every
// test.
class WebGLHostileArguments : public WebGLHostTest {
protected:
    // The helpers are evaluated only after the base setup has made the context.
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
        eval(kBatchHelpers);
    }

    // A case is a script fragment and the single error that getError must give after it.
    struct Case {
        const char* name;
        const char* script;
        GLenum error;
    };
    // Runs each case on a clean error state and checks the error getError then gives.
    void expectErrors(const Case* cases, size_t count) {
        // getError hands out one queued error per call, so leftover errors from an earlier case
        // would otherwise be read in place of this case's error.
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            eval("while (gl.getError() !== 0) {}");
            eval(c.script);
            // Only the earliest error the fragment records is checked.
            EXPECT_EQ(eval("gl.getError()"), c.error) << c.name;
        }
    }
};

// Sizes, levels and targets outside the device's limits must be refused by the context before GL
// is asked.
TEST_F(WebGLHostileArguments, TextureSizesLevelsAndTargetsOutsideTheLimitsAreRefused) {
    // The level arithmetic below needs a limit of at least 64.
    ASSERT_GE(eval("gl.getParameter(0x0D33)"), 64) << "MAX_TEXTURE_SIZE";
    // levels is log2 of the size limit. With a limit of 2048 it is 11: level 11 can hold only 1 x
    // 1, so 2 x 2 there is too large, and level 12 does not exist.
    eval(R"(
        var tex = gl.createTexture(); gl.bindTexture(0x0DE1, tex);
        var cube = gl.createTexture();
        var max = gl.getParameter(0x0D33), levels = Math.round(Math.log2(max));
        var RGBA = 0x1908, BYTE = 0x1401, FLOAT = 0x1406, T2D = 0x0DE1, FACE = 0x8515;
    )");
    // The last case must pass, which shows the refusals left the context usable.
    const Case cases[] = {
        {"2^30 wide", "gl.texImage2D(T2D, 0, RGBA, 1 << 30, 1, 0, RGBA, BYTE, null)", GL_INVALID_VALUE},
        {"2^30 wide floats", "gl.texImage2D(T2D, 0, RGBA, 1 << 30, 1, 0, RGBA, FLOAT, null)",
         GL_INVALID_VALUE},
        {"2^30 cube face",
         "gl.bindTexture(0x8513, cube); gl.texImage2D(FACE, 0, RGBA, 1 << 30, 1 << 30, 0, RGBA, BYTE, null);"
         "gl.bindTexture(T2D, tex)",
         GL_INVALID_VALUE},
        {"one past the limit", "gl.texImage2D(T2D, 0, RGBA, max + 1, 1, 0, RGBA, BYTE, null)",
         GL_INVALID_VALUE},
        {"negative height", "gl.texImage2D(T2D, 0, RGBA, 1, -1, 0, RGBA, BYTE, null)", GL_INVALID_VALUE},
        {"negative level", "gl.texImage2D(T2D, -1, RGBA, 1, 1, 0, RGBA, BYTE, null)", GL_INVALID_VALUE},
        {"level past the last", "gl.texImage2D(T2D, levels + 1, RGBA, 1, 1, 0, RGBA, BYTE, null)",
         GL_INVALID_VALUE},
        {"last level too large", "gl.texImage2D(T2D, levels, RGBA, 2, 2, 0, RGBA, BYTE, null)",
         GL_INVALID_VALUE},
        {"border", "gl.texImage2D(T2D, 0, RGBA, 1, 1, 1, RGBA, BYTE, null)", GL_INVALID_VALUE},
        {"unknown target", "gl.texImage2D(0x1234, 0, RGBA, 1, 1, 0, RGBA, BYTE, null)", GL_INVALID_ENUM},
        {"cube face not square",
         "gl.bindTexture(0x8513, cube); gl.texImage2D(FACE, 0, RGBA, 2, 1, 0, RGBA, BYTE, null);"
         "gl.bindTexture(T2D, tex)",
         GL_INVALID_VALUE},
        // 2^30 x 2^30 RGBA floats: the padded size wraps to 0 in 64 bits unless every step is checked.
        {"size that wraps, flipped",
         "gl.pixelStorei(0x9240, true); gl.texImage2D(T2D, 0, RGBA, 1 << 30, 1 << 30, 0, RGBA, FLOAT, "
         "new Float32Array(4)); gl.pixelStorei(0x9240, false)",
         GL_INVALID_VALUE},
        {"sub-image at a negative offset",
         "gl.texSubImage2D(T2D, 0, -1, 0, 1, 1, RGBA, BYTE, new Uint8Array(4))", GL_INVALID_VALUE},
        {"sub-image past the limit", "gl.texSubImage2D(T2D, 0, max, 0, 1, 1, RGBA, BYTE, new Uint8Array(4))",
         GL_INVALID_VALUE},
        {"copy 2^30 wide", "gl.copyTexImage2D(T2D, 0, RGBA, 0, 0, 1 << 30, 1, 0)", GL_INVALID_VALUE},
        {"compressed 2^30 wide", "gl.compressedTexImage2D(T2D, 0, 0x8D64, 1 << 30, 4, 0, new Uint8Array(8))",
         GL_INVALID_VALUE},
        {"renderbuffer 2^30 wide",
         "gl.bindRenderbuffer(0x8D41, gl.createRenderbuffer()); gl.renderbufferStorage(0x8D41, 0x81A5, 1 << "
         "30, "
         "1)",
         GL_INVALID_VALUE},
        // A rectangle whose byte count wraps in 64 bits would pass a 16-byte array.
        {"read-back that wraps",
         "gl.readPixels(0, 0, 0x7fffffff, 0x7fffffff, RGBA, BYTE, new Uint8Array(16))", GL_INVALID_OPERATION},
        {"viewport of negative size", "gl.viewport(0, 0, -1, 1)", GL_INVALID_VALUE},
        {"unknown parameter", "gl.getParameter(0x1234)", GL_INVALID_ENUM},
        {"a sound upload after all that",
         "gl.texImage2D(T2D, 0, RGBA, 2, 2, 0, RGBA, BYTE, new Uint8Array(16))", GL_NO_ERROR},
    };
    expectErrors(cases, std::size(cases));
    // An unknown parameter also answers null to script, on top of the INVALID_ENUM.
    EXPECT_EQ(eval("gl.getParameter(0x1234) === null ? 1 : 0"), 1);
}

// Compressed data whose length disagrees with its format's blocks, or a format no offered extension
// has, is refused by the context itself: the driver's own error flag stays clear.
TEST_F(WebGLHostileArguments, CompressedDataOfTheWrongLengthOrFormatNeverReachesTheDriver) {
    // etc1 records whether the ETC1 extension is offered; the rows below depend on it.
    eval(R"(
        var T2D = 0x0DE1, ETC1 = 0x8D64, DXT1 = 0x83F0;
        gl.bindTexture(T2D, gl.createTexture());
        var etc1 = gl.getSupportedExtensions().indexOf("WEBGL_compressed_texture_etc1") >= 0;
    )");
    struct Row {
        const char* name;
        const char* script;
        GLenum error;
    };
    // ETC1 stores each 4 x 4 block in 8 bytes. So 4 x 4 takes exactly 8 bytes, and 5 x 5 rounds up
    // to 2 x 2 blocks, or 32 bytes. A 2048 x 2048 image needs 512 x 512 blocks, which one block
    // cannot fill. A sub-update of the right length is refused as an operation, while a wrong
    // length is refused as a value.
    const Row rows[] = {
        {"ETC1 one block", "gl.compressedTexImage2D(T2D, 0, ETC1, 4, 4, 0, new Uint8Array(8))", GL_NO_ERROR},
        {"ETC1 a byte short", "gl.compressedTexImage2D(T2D, 0, ETC1, 4, 4, 0, new Uint8Array(7))",
         GL_INVALID_VALUE},
        {"ETC1 a byte over", "gl.compressedTexImage2D(T2D, 0, ETC1, 4, 4, 0, new Uint8Array(9))",
         GL_INVALID_VALUE},
        {"ETC1 5x5 takes four blocks", "gl.compressedTexImage2D(T2D, 0, ETC1, 5, 5, 0, new Uint8Array(32))",
         GL_NO_ERROR},
        {"ETC1 5x5 in one block", "gl.compressedTexImage2D(T2D, 0, ETC1, 5, 5, 0, new Uint8Array(8))",
         GL_INVALID_VALUE},
        {"ETC1 2048x2048 from one block",
         "gl.compressedTexImage2D(T2D, 0, ETC1, 2048, 2048, 0, new Uint8Array(8))", GL_INVALID_VALUE},
        {"ETC1 no array", "gl.compressedTexImage2D(T2D, 0, ETC1, 4, 4, 0, null)", GL_INVALID_VALUE},
        {"ETC1 updated in part",
         "gl.compressedTexImage2D(T2D, 0, ETC1, 8, 8, 0, new Uint8Array(32));"
         "gl.compressedTexSubImage2D(T2D, 0, 0, 0, 4, 4, ETC1, new Uint8Array(8))",
         GL_INVALID_OPERATION},
        {"ETC1 part of the wrong length",
         "gl.compressedTexSubImage2D(T2D, 0, 0, 0, 4, 4, ETC1, new Uint8Array(4))", GL_INVALID_VALUE},
        {"S3TC, no extension of ours", "gl.compressedTexImage2D(T2D, 0, DXT1, 4, 4, 0, new Uint8Array(8))",
         GL_INVALID_ENUM},
        {"S3TC in part", "gl.compressedTexSubImage2D(T2D, 0, 0, 0, 4, 4, DXT1, new Uint8Array(8))",
         GL_INVALID_ENUM},
    };
    // The rows assume ETC1 is on offer, so the test stops here if it is not.
    ASSERT_EQ(eval("etc1 ? 1 : 0"), 1) << "llvmpipe offers ETC1";
    for (const Row& row : rows) {
        // Queued errors are drained first so that the row's own error is the one read.
        eval("while (gl.getError() !== 0) {}");
        eval(row.script);
        // glGetError asks the driver directly. A clear flag shows that the refused call never
        // reached it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << row.name << ": the driver saw the call";
        EXPECT_EQ(eval("gl.getError()"), row.error) << row.name;
    }
}

// Each distinct error is queued once, earliest first. The second INVALID_ENUM from bindBuffer is
// not queued again, so the third read is NO_ERROR.
TEST_F(WebGLHostileArguments, GetErrorHandsOutEachRecordedErrorOnceEarliestFirst) {
    eval(R"(
        gl.getError();
        gl.bindBuffer(0x1234, null);
        gl.viewport(0, 0, -1, -1);
        gl.bindBuffer(0x1234, null);
        var first = gl.getError(), second = gl.getError(), third = gl.getError();
    )");
    EXPECT_EQ(eval("first"), GL_INVALID_ENUM);
    EXPECT_EQ(eval("second"), GL_INVALID_VALUE);
    EXPECT_EQ(eval("third"), GL_NO_ERROR);
}

// Four vertices in the array buffer and the indices 0 1 2 3 9: a draw may read vertices 0 to 3.
TEST_F(WebGLHostileArguments, DrawsReadingPastTheirBuffersAreRefusedDirectAndBatched) {
    // quad fills the array buffer with four vec2 vertices. The index buffer holds five 16-bit
    // indices, the last of which is 9. usePointer moves attribute 0 by a byte offset.
    eval(R"(
        var prog = makeProgram("attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }",
                               "precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }");
        var target = offscreen(2, 2);
        var vertices = quad(prog, "p");
        var indices = gl.createBuffer();
        gl.bindBuffer(0x8893, indices);
        gl.bufferData(0x8893, new Uint16Array([0, 1, 2, 3, 9]), 0x88E4);
        function usePointer(offset) {
            gl.bindBuffer(0x8892, vertices);
            gl.vertexAttribPointer(0, 2, 0x1406, false, 0, offset);
        }
        function green() { return pixelAt(0, 0)[1]; }
    )");
    // Each draw is given in both forms, so that the direct and batched paths are held to the same
    // checks.
    struct Draw {
        const char* name;
        const char* direct;
        const char* batched;  // the same draw through the batch buffer
        GLenum error;
    };
    // Offset 2 reads indices 1, 2, 3 and 9, and 9 is past the four vertices. Offset 4 would need 4
    // + 8 = 12 of the 10 bytes. Offset 1 falls inside an index. usePointer(8) skips one 8-byte
    // vertex, so four vertices run one past the end.
    const Draw draws[] = {
        {"all four vertices", "gl.drawArrays(5, 0, 4)", "run([4001, cid, 33, 5, 0, 4])", GL_NO_ERROR},
        {"a fifth vertex", "gl.drawArrays(5, 0, 5)", "run([4001, cid, 33, 5, 0, 5])", GL_INVALID_OPERATION},
        {"starting one late", "gl.drawArrays(5, 1, 4)", "run([4001, cid, 33, 5, 1, 4])",
         GL_INVALID_OPERATION},
        {"negative first", "gl.drawArrays(5, -1, 3)", "run([4001, cid, 33, 5, -1, 3])", GL_INVALID_VALUE},
        {"first near 2^31", "gl.drawArrays(5, 0x7fffffff, 2)", "run([4001, cid, 33, 5, 0x7fffffff, 2])",
         GL_INVALID_OPERATION},
        {"unknown mode", "gl.drawArrays(99, 0, 3)", "run([4001, cid, 33, 99, 0, 3])", GL_INVALID_ENUM},
        {"four indices", "gl.drawElements(5, 4, 0x1403, 0)", "run([4001, cid, 34, 5, 4, 0x1403, 0])",
         GL_NO_ERROR},
        {"index 9", "gl.drawElements(5, 4, 0x1403, 2)", "run([4001, cid, 34, 5, 4, 0x1403, 2])",
         GL_INVALID_OPERATION},
        {"indices past the buffer", "gl.drawElements(5, 4, 0x1403, 4)",
         "run([4001, cid, 34, 5, 4, 0x1403, 4])", GL_INVALID_OPERATION},
        {"offset between indices", "gl.drawElements(5, 2, 0x1403, 1)",
         "run([4001, cid, 34, 5, 2, 0x1403, 1])", GL_INVALID_OPERATION},
        {"float indices", "gl.drawElements(5, 4, 0x1406, 0)", "run([4001, cid, 34, 5, 4, 0x1406, 0])",
         GL_INVALID_ENUM},
        {"pointer past the vertices", "usePointer(8); gl.drawArrays(5, 0, 4); usePointer(0)",
         "usePointer(8); run([4001, cid, 33, 5, 0, 4]); usePointer(0)", GL_INVALID_OPERATION},
        {"no program", "gl.useProgram(null); gl.drawArrays(5, 0, 3); gl.useProgram(prog)",
         "run([4001, cid, 78, pool[1], 33, 5, 0, 3]); gl.useProgram(prog)", GL_INVALID_OPERATION},
    };
    // The same table is run through both paths.
    for (const char* path : {"direct", "batched"}) {
        for (const Draw& d : draws) {
            SCOPED_TRACE(std::string(path) + ": " + d.name);
            // Every draw starts with the program in use, a cleared target and no queued errors,
            // because some cases change the program or leave errors.
            eval(
                "gl.useProgram(prog); gl.clearColor(0, 0, 0, 0); gl.clear(0x4000); while (gl.getError() !== "
                "0) {}");
            eval(std::string(path) == "direct" ? d.direct : d.batched);
            EXPECT_EQ(eval("gl.getError()"), d.error);
            // Green appears only when the draw was accepted.
            EXPECT_EQ(eval("green()"), d.error == GL_NO_ERROR ? 255 : 0) << "drawn only when sound";
        }
    }
}

// The buffer holds 8 bytes. The cases check sub-data bounds, sizes past 2^31, and a vertex buffer
// bound as indices. They also check a missing binding, a pointer size above 4, and a pointer
// offset of 2 that is not a multiple of a float's 4 bytes.
TEST_F(WebGLHostileArguments, BufferDataStaysInsideItsBufferAndTarget) {
    eval("var b = gl.createBuffer(); gl.bindBuffer(0x8892, b); gl.bufferData(0x8892, 8, 0x88E4);");
    const Case cases[] = {
        {"sub-data past the end", "gl.bufferSubData(0x8892, 4, new Uint8Array(8))", GL_INVALID_VALUE},
        {"sub-data at a negative offset", "gl.bufferSubData(0x8892, -1, new Uint8Array(1))",
         GL_INVALID_VALUE},
        {"sub-data inside", "gl.bufferSubData(0x8892, 4, new Uint8Array(4))", GL_NO_ERROR},
        {"size past 2^31", "gl.bufferData(0x8892, 4294967296, 0x88E4)", GL_INVALID_VALUE},
        {"vertex buffer as indices", "gl.bindBuffer(0x8893, b)", GL_INVALID_OPERATION},
        {"no buffer bound", "gl.bindBuffer(0x8892, null); gl.bufferData(0x8892, 4, 0x88E4)",
         GL_INVALID_OPERATION},
        {"pointer with a size of 5",
         "gl.bindBuffer(0x8892, b); gl.vertexAttribPointer(0, 5, 0x1406, false, 0, 0)", GL_INVALID_VALUE},
        {"pointer offset between floats", "gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 2)",
         GL_INVALID_OPERATION},
    };
    expectErrors(cases, std::size(cases));
}

// Converting a later argument runs script, which can shrink the resizable buffer under an earlier
// one: the call must take the bytes as they are once every argument is converted.
TEST_F(WebGLHostileArguments, BytesAreTakenAfterTheArgumentsAfterThemConvert) {
    // The third argument's valueOf shrinks the 65536-byte buffer to 8 bytes. Converting it happens
    // after the data view has been read as an argument.
    eval("var b = gl.createBuffer(); gl.bindBuffer(0x8892, b);"
         "var data = new ArrayBuffer(65536, {maxByteLength: 131072});"
         "gl.bufferData(0x8892, new Uint8Array(data), {valueOf() { data.resize(8); return 0x88E4; }});");
    // A size of 8 shows that the bytes were taken after the shrink.
    EXPECT_EQ(eval("gl.getBufferParameter(0x8892, 0x8764)"), 8) << "BUFFER_SIZE";
    // A batched draw with an unknown mode, emptied by the conversion of its word count: nothing runs.
    eval("var stream = new ArrayBuffer(4096, {maxByteLength: 8192}); var w = new Int32Array(stream);"
         "w.set([4001, cid, 33, 99, 0, 3]); while (gl.getError() !== 0) {}"
         "batch.nativeFlushCmd(stream, {valueOf() { stream.resize(0); return 6; }});");
    EXPECT_EQ(eval("gl.getError()"), GL_NO_ERROR);
    // The stream is grown back to 24 bytes, six 32-bit words, and rewritten. Now the unknown mode
    // 99 is parsed and refused.
    eval("stream.resize(24); w.set([4001, cid, 33, 99, 0, 3]); batch.nativeFlushCmd(stream, 6)");
    EXPECT_EQ(eval("gl.getError()"), GL_INVALID_ENUM);
}

// The pixel-store, uniform-array and huge-buffer cases each expect their own error. Alignments
// must be 1, 2, 4 or 8. Uniform array lengths must be a nonzero multiple of the element size: 4
// for vec4, 2 for each vec2 of v, and 16 for mat4. Transposed matrices are refused. A null
// location ignores even a short array.
TEST_F(WebGLHostileArguments, StoreNamesUniformArraysAndHugeBuffersAnswerTheirErrors) {
    eval(R"(
        var prog = makeProgram("attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }",
                               "precision mediump float; uniform vec4 c; uniform mat4 m; uniform vec2 v[2];"
                               + "void main() { gl_FragColor = c + m[0] + vec4(v[1], 0.0, 0.0); }");
        gl.useProgram(prog);
        var c = gl.getUniformLocation(prog, "c"), m = gl.getUniformLocation(prog, "m");
        var v = gl.getUniformLocation(prog, "v");
        var big = gl.createBuffer();
    )");
    // The 2^31 - 1 byte stores must answer OUT_OF_MEMORY, whether direct or batched.
    const Case cases[] = {
        {"pixelStorei unknown name", "gl.pixelStorei(0x1234, 1)", GL_INVALID_ENUM},
        {"unpack alignment 3", "gl.pixelStorei(0x0CF5, 3)", GL_INVALID_VALUE},
        {"pack alignment 0", "gl.pixelStorei(0x0D05, 0)", GL_INVALID_VALUE},
        {"unpack alignment 8", "gl.pixelStorei(0x0CF5, 8)", GL_NO_ERROR},
        {"colorspace none", "gl.pixelStorei(0x9243, 0)", GL_NO_ERROR},
        {"uniform4fv of 3", "gl.uniform4fv(c, new Float32Array(3))", GL_INVALID_VALUE},
        {"uniform4fv of 0", "gl.uniform4fv(c, [])", GL_INVALID_VALUE},
        {"uniform4iv of 6", "gl.uniform4iv(c, new Int32Array(6))", GL_INVALID_VALUE},
        {"uniform2fv array of 3", "gl.uniform2fv(v, [1, 2, 3])", GL_INVALID_VALUE},
        {"uniform2fv array whole", "gl.uniform2fv(v, [1, 2, 3, 4])", GL_NO_ERROR},
        {"uniformMatrix4fv of 15", "gl.uniformMatrix4fv(m, false, new Float32Array(15))", GL_INVALID_VALUE},
        {"uniformMatrix4fv transposed", "gl.uniformMatrix4fv(m, true, new Float32Array(16))", GL_INVALID_VALUE},
        {"uniformMatrix4fv whole", "gl.uniformMatrix4fv(m, false, new Float32Array(16))", GL_NO_ERROR},
        {"short array to no location", "gl.uniform4fv(null, [1])", GL_NO_ERROR},
        // Refused before any byte is committed: otherwise the script limit ends the page first.
        {"buffer of 2^31 - 1", "gl.bindBuffer(0x8892, big); gl.bufferData(0x8892, 2147483647, 0x88E4)",
         GL_OUT_OF_MEMORY},
        {"index buffer of 2^31 - 1",
         "var e = gl.createBuffer(); gl.bindBuffer(0x8893, e); gl.bufferData(0x8893, 2147483647, 0x88E4)",
         GL_OUT_OF_MEMORY},
        {"batched buffer of 2^31 - 1", "gl.bindBuffer(0x8892, big); run([4001, cid, 5001, 0x8892, 2147483647, 0x88E4])", GL_OUT_OF_MEMORY},
    };
    expectErrors(cases, std::size(cases));
    // The accepted alignment of 8 is the one that remains, because the refused values of 3 and 0
    // changed nothing.
    EXPECT_EQ(eval("gl.getParameter(0x0CF5)"), 8);
    // The refused stores left big at size 0.
    EXPECT_EQ(eval("gl.getBufferParameter(0x8892, 0x8764)"), 0) << "the refused store left the buffer empty";
}

// Attachments with no framebuffer of the game's bound are refused: GL's binding is then the
// canvas's own drawing buffer, which would draw into the game's texture from then on.
TEST_F(WebGLHostileArguments, AttachmentsWithoutABoundFramebufferLeaveTheCanvasItsOwn) {
    // A texture and a renderbuffer get storage, and then the game's framebuffer binding is set to
    // null.
    eval(R"(
        var tex = gl.createTexture(); gl.bindTexture(0x0DE1, tex);
        gl.texImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, null);
        var rb = gl.createRenderbuffer(); gl.bindRenderbuffer(0x8D41, rb);
        gl.renderbufferStorage(0x8D41, 0x8056, 2, 2);
        gl.bindFramebuffer(0x8D40, null);
    )");
    // The last case binds a framebuffer, yet the target it passes to framebufferTexture2D is
    // refused as an enum.
    const Case cases[] = {
        {"texture", "gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, tex, 0)", GL_INVALID_OPERATION},
        {"renderbuffer", "gl.framebufferRenderbuffer(0x8D40, 0x8CE0, 0x8D41, rb)", GL_INVALID_OPERATION},
        {"detaching", "gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, null, 0)", GL_INVALID_OPERATION},
        {"batched texture", "run([4001, cid, 95, pool[1], 40, 0x8D40, 0x8CE0, 0x0DE1, pool[1], 0])",
         GL_INVALID_OPERATION},
        {"texture, another target", "var f = gl.createFramebuffer(); gl.bindFramebuffer(0x8D40, f);"
         "gl.framebufferTexture2D(0x8CA8, 0x8CE0, 0x0DE1, tex, 0); gl.bindFramebuffer(0x8D40, null)",
         GL_INVALID_ENUM},
    };
    expectErrors(cases, std::size(cases));
    // Clearing to green still reaches the canvas's own drawing buffer, so no refused attachment
    // replaced it.
    eval("gl.clearColor(0, 1, 0, 1); gl.clear(0x4000); var px = pixelAt(0, 0);");
    EXPECT_EQ(text("px.join()"), "0,255,0,255") << "the canvas still draws to itself";
}

}  // namespace
}  // namespace tavix
