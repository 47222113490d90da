// The batched command buffer as the built-in scripts hand it over: words in an ArrayBuffer,
// executed by a GLBatch made with `new` in script.
#include <cstring>
#include <random>

#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

class GLBatchScript : public WebGLHostTest {
protected:
    void SetUp() override {
        WebGLHostTest::SetUp();
        setLogLevel(LogDebug);
        eval(kGLHelpers);
        eval(R"(
            var batch = new tavix_native.GLBatch();
            var cid = batch.getContextBatchId(gl);
            var pool = batch.nativeCreateBatchObj(50);
            var words = new ArrayBuffer(4096);
            var u32 = new Uint32Array(words), f32 = new Float32Array(words), u8 = new Uint8Array(words);
            // Writes [id, args...] where args are numbers (u32), {f: x} (f32) or {s: text} (str).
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
        )");
    }
    void TearDown() override {
        setLogLevel(LogWarning);
        WebGLHostTest::TearDown();
    }
};

TEST_F(GLBatchScript, SelectedContextClearsAndCreatedBufferBinds) {
    EXPECT_EQ(eval("cid"), 1);
    EXPECT_EQ(eval("pool.length"), 100);
    EXPECT_EQ(eval("pool[99] === pool[98].id || typeof pool[99] === 'number' ? 1 : 0"), 1);
    eval(
        "var b = pool[1];"
        "run([4001, cid, 13, {f: 1}, {f: 0}, {f: 1}, {f: 1}, 12, 0x4000, 90, b, 3, 34962, b]);"
        "var cleared = pixelAt(0, 0);");
    EXPECT_EQ(eval("cleared[0]"), 255);
    EXPECT_EQ(eval("cleared[1]"), 0);
    EXPECT_EQ(eval("cleared[2]"), 255);
    EXPECT_EQ(eval("gl.getParameter(0x8894) !== null ? 1 : 0"), 1);
    EXPECT_EQ(eval("batch.isBuffer(pool[0]) ? 1 : 0"), 1);
}

TEST_F(GLBatchScript, ProgramBuiltThroughTheBatchDraws) {
    eval(R"(
        var p = pool[1], vs = pool[3], fs = pool[5], buf = pool[7];
        run([4001, cid, 92, p, 94, vs, 0x8B31, 94, fs, 0x8B30]);
        batch.shaderSource(pool[2], "attribute vec2 pos; void main() { gl_Position = vec4(pos, 0.0, 1.0); }");
        batch.shaderSource(pool[4], "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
        run([4001, cid, 17, vs, 17, fs, 2, p, vs, 2, p, fs, 98, p, 3, {s: "pos"}, 45, p, 78, p]);
        var linked = batch.getProgramParameter(pool[0], 0x8B82);
        var c = batch.getUniformLocation(pool[0], "c");
        var missing = batch.getUniformLocation(pool[0], "nothing");
        var target = offscreen(4, 4);
        run([4001, cid, 90, buf, 3, 34962, buf]);
        batch.bindBuffer(cid, 34962, pool[6]);
        gl.bufferData(34962, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), 0x88E4);
        run([4001, cid, 36, 3, 88, 3, 2, 0x1406, 0, 0, 0, 71, c, {f: 0}, {f: 1}, {f: 0}, {f: 1}, 33, 5, 0, 4]);
        var drawn = pixelAt(1, 1);
    )");
    EXPECT_EQ(eval("linked"), 1);
    EXPECT_EQ(eval("missing"), -1);
    EXPECT_EQ(eval("gl.getAttribLocation(gl.getParameter(0x8B8D), 'pos')"), 3) << "bindAttribLocation's text";
    EXPECT_EQ(eval("drawn[1]"), 255);
    EXPECT_EQ(eval("drawn[0]"), 0);
}

TEST_F(GLBatchScript, BadCommandsAreSkippedOrEndTheBuffer) {
    struct Case {
        const char* name;
        const char* script;
        const char* message;
        bool nextRuns;  // the clearColor after the bad command took effect
    };
    const Case cases[] = {
        {"bid beyond the table", "run([4001, cid, 6, 0x0DE1, 99999, 13, {f: 1}, {f: 1}, {f: 1}, {f: 1}])",
         "glbatch: batch object is lost", true},
        {"object of another kind",
         "run([4001, cid, 90, pool[1], 6, 0x0DE1, pool[1], 13, {f: 1}, {f: 1}, {f: 1}, {f: 1}])",
         "glbatch: webgl object is lost", true},
        {"null program", "run([4001, cid, 78, 0, 13, {f: 1}, {f: 1}, {f: 1}, {f: 1}])",
         "glbatch: batch object is lost", true},
        {"unknown id", "run([4001, cid, 37, 13, {f: 1}, {f: 1}, {f: 1}, {f: 1}])",
         "glbatch unknown command: 37", false},
        {"no context selected yet",
         "var fresh = new tavix_native.GLBatch(); u32[0] = 13; fresh.nativeFlushCmd(words, 5)",
         "glbatch: gl context is lost", false},
        {"dead context id", "run([4001, 77, 13, {f: 1}, {f: 1}, {f: 1}, {f: 1}])",
         "glbatch: gl context is lost", false},
        {"command past the given words", "run([4001, cid, 13, {f: 1}, {f: 1}, {f: 1}, {f: 1}], 4)",
         "runs past the end of the buffer", false},
        {"unterminated text", "u8.fill(65); u32[0] = 4001; u32[1] = cid; u32[2] = 98; run([], 1024)",
         "unterminated text", false},
        {"word count beyond the buffer",
         "u32.fill(0); u32[0] = 4001; u32[1] = cid; batch.nativeFlushCmd(words, 1e9)",
         "the buffer holds 1024", false},
        {"2D drawImage sized past the end", "run([4001, cid, 3027, 0xFFFFFFFF, 0])", "runs past the end",
         false},
        {"dead context id for bindBuffer", "batch.bindBuffer(55, 34962, pool[0])",
         "get context failed: context lost", false},
    };
    for (const Case& c : cases) {
        eval("gl.clearColor(0, 0, 0, 0);");
        logLines.clear();
        eval(c.script);
        EXPECT_TRUE(logged(c.message)) << c.name;
        EXPECT_EQ(eval("gl.getParameter(0x0C22)[0]"), c.nextRuns ? 1 : 0) << c.name;
    }
}

TEST_F(GLBatchScript, TextArgumentsOccupyWholeWordsAfterTheirTerminator) {
    struct Case {
        const char* text;
        int words;
    };
    for (const Case& c : {Case{"abc", 1}, Case{"abcd", 2}, Case{"abcde", 2}}) {
        logLines.clear();
        const std::string script = std::string(
                                       "u32.fill(0xFFFFFFFF); u32[0] = 4001; u32[1] = cid; u32[2] = 98; "
                                       "u32[3] = pool[1]; u32[4] = 0; ascii('") +
                                   c.text + "', 20); u32[5 + " + std::to_string(c.words) +
                                   "] = 31; u32[6 + " + std::to_string(c.words) +
                                   "] = 0x0BE2; gl.enable(0x0BE2);" + "batch.nativeFlushCmd(words, 7 + " +
                                   std::to_string(c.words) + ");";
        eval(script);
        EXPECT_EQ(eval("gl.isEnabled(0x0BE2) ? 1 : 0"), 0) << c.text << ": the disable after the text ran";
        EXPECT_FALSE(logged("unknown command")) << c.text;
    }
}

// Random words after a context select: whatever they say, the executor stays inside the buffer
// (the sanitizer build checks the reads) and returns.
TEST_F(GLBatchScript, RandomBuffersNeverReadOutsideTheirBytes) {
    std::mt19937 random(1234);
    const uint32_t ids[] = {1,  2,  3,  6,  12, 16,   34,   40,   60,   72,   77,   88,
                            90, 94, 96, 97, 98, 3020, 3022, 3027, 3038, 4001, 4003, 4004};
    eval("var small = new ArrayBuffer(64); var s32 = new Uint32Array(small);");
    for (int round = 0; round < 300; ++round) {
        std::string script = "s32[0] = 4001; s32[1] = cid;";
        for (int i = 2; i < 16; ++i) {
            const uint32_t word = random() % 3 == 0 ? ids[random() % std::size(ids)] : random() % 64;
            script += " s32[" + std::to_string(i) + "] = " + std::to_string(word) + ";";
        }
        script += " batch.nativeFlushCmd(small, " + std::to_string(random() % 40) + ");";
        eval(script);
    }
    SUCCEED();
}

}  // namespace
}  // namespace tavix
