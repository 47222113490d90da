// The batched command buffer as the built-in scripts hand it over: words in an ArrayBuffer,
// executed by a GLBatch made with `new` in script.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/webgl/GLBatch.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kBatchHelpers;
using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// The fixture behind every test here. Debug logging is on for each test, and the tests look for
// their messages with logged().
class GLBatchScript : public WebGLHostTest {
protected:
    // The base SetUp runs first because the helper scripts are evaluated in the host it prepares.
    // The log level is raised before they run and stays raised for the whole test.
    void SetUp() override {
        WebGLHostTest::SetUp();
        setLogLevel(LogDebug);
        eval(kGLHelpers);
        eval(kBatchHelpers);
    }
    // The level is put back before the base teardown, so neither LogDebug nor the LogError of the
    // malformed-buffer test carries into later tests.
    void TearDown() override {
        setLogLevel(LogWarning);
        WebGLHostTest::TearDown();
    }
};

// pool holds pairs. Command words take the odd entry, and the batch's own methods take the even
// entry before it. So the buffer made through pool[1] is checked with isBuffer(pool[0]).
TEST_F(GLBatchScript, SelectedContextClearsAndCreatedBufferBinds) {
    EXPECT_EQ(eval("cid"), 1);
    EXPECT_EQ(eval("pool.length"), 100);
    // The odd entry is either the even entry's id or a plain number.
    EXPECT_EQ(eval("pool[99] === pool[98].id || typeof pool[99] === 'number' ? 1 : 0"), 1);
    // The run selects context cid, clears with clearColor(1, 0, 1, 1) and COLOR_BUFFER_BIT
    // (0x4000), then makes a buffer for b and binds it to 34962. The clear reads back as
    // 255,0,255.
    eval(
        "var b = pool[1];"
        "run([4001, cid, 13, {f: 1}, {f: 0}, {f: 1}, {f: 1}, 12, 0x4000, 90, b, 3, 34962, b]);"
        "var cleared = pixelAt(0, 0);");
    EXPECT_EQ(eval("cleared[0]"), 255);
    EXPECT_EQ(eval("cleared[1]"), 0);
    EXPECT_EQ(eval("cleared[2]"), 255);
    // 0x8894 is ARRAY_BUFFER_BINDING, which is non-null only if the bind at the end of the run
    // took effect.
    EXPECT_EQ(eval("gl.getParameter(0x8894) !== null ? 1 : 0"), 1);
    EXPECT_EQ(eval("batch.isBuffer(pool[0]) ? 1 : 0"), 1);
}

TEST_F(GLBatchScript, ProgramBuiltThroughTheBatchDraws) {
    // Shader texts go through batch.shaderSource with the even entries, between two runs of
    // commands. The second run binds "pos" to location 3 with an inline text word {s: "pos"}
    // before linking, and the later getAttribLocation check reads that 3 back.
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
        var cValue = batch.getUniform(pool[0], c);
    )");
    EXPECT_EQ(text("cValue.constructor.name + ' ' + Array.from(cValue)"), "Float32Array 0,1,0,1")
        << "GL's own location number, answered by the uniform's type";
    EXPECT_EQ(eval("linked"), 1);
    // A name the program lacks answers -1.
    EXPECT_EQ(eval("missing"), -1);
    EXPECT_EQ(eval("gl.getAttribLocation(gl.getParameter(0x8B8D), 'pos')"), 3) << "bindAttribLocation's text";
    // The uniform command set c to 0,1,0,1, so the drawn pixel is green: channel 1 is 255 and
    // channel 0 is 0.
    EXPECT_EQ(eval("drawn[1]"), 255);
    EXPECT_EQ(eval("drawn[0]"), 0);
}

// A bad command is either skipped, so the clearColor(1, 1, 1, 1) written after it runs, or it ends
// the buffer, so nothing after it runs. nextRuns says which outcome each case expects.
TEST_F(GLBatchScript, BadCommandsAreSkippedOrEndTheBuffer) {
    struct Case {
        const char* name;
        const char* script;
        const char* message;
        bool nextRuns;  // the clearColor after the bad command took effect
    };
    // Lost objects are skipped: an id past the table, a buffer used as a texture, or a null
    // program. An unknown id, a lost or unselected context, a count or size running past the
    // words, or text with no terminator ends the buffer.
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
        // The clear colour is reset to 0 so that a red of 1 afterwards can only come from the
        // case's own clearColor.
        eval("gl.clearColor(0, 0, 0, 0);");
        // The log is emptied so a message left by an earlier case cannot satisfy logged().
        logLines.clear();
        eval(c.script);
        EXPECT_TRUE(logged(c.message)) << c.name;
        // 0x0C22 is COLOR_CLEAR_VALUE. Its red is 1 only if the clearColor after the bad command
        // ran.
        EXPECT_EQ(eval("gl.getParameter(0x0C22)[0]"), c.nextRuns ? 1 : 0) << c.name;
    }
}

// A text argument runs to its zero byte and then fills whole words. "abc" plus its terminator is 4
// bytes, 1 word, while "abcd" and "abcde" need 5 and 6 bytes, 2 words. The disable written right
// after them must then be read as a command.
TEST_F(GLBatchScript, TextArgumentsOccupyWholeWordsAfterTheirTerminator) {
    struct Case {
        const char* text;
        int words;
    };
    for (const Case& c : {Case{"abc", 1}, Case{"abcd", 2}, Case{"abcde", 2}}) {
        logLines.clear();
        // Every byte starts as 0xFF, so no stray zero ends the text early. The text goes at byte
        // 20 (word 5), after the select, 98, pool[1] and 0. The count 7 + words covers exactly the
        // disable's two words.
        const std::string script = std::string(
                                       "u32.fill(0xFFFFFFFF); u32[0] = 4001; u32[1] = cid; u32[2] = 98; "
                                       "u32[3] = pool[1]; u32[4] = 0; ascii('") +
                                   c.text + "', 20); u32[5 + " + std::to_string(c.words) +
                                   "] = 31; u32[6 + " + std::to_string(c.words) +
                                   "] = 0x0BE2; gl.enable(0x0BE2);" + "batch.nativeFlushCmd(words, 7 + " +
                                   std::to_string(c.words) + ");";
        eval(script);
        // BLEND (0x0BE2) is enabled directly just before the flush, so it ends off only if command
        // 31 after the text was reached.
        EXPECT_EQ(eval("gl.isEnabled(0x0BE2) ? 1 : 0"), 0) << c.text << ": the disable after the text ran";
        EXPECT_FALSE(logged("unknown command")) << c.text;
    }
}

// Image uploads by native image id (rgba.png: red, green, blue over white, half grey, transparent),
// read back through a framebuffer the batch attaches the texture to.
TEST_F(GLBatchScript, ImageUploadCommandsFindTheImageByItsId) {
    ASSERT_TRUE(loadFixtureImage("image", "rgba.png"));
    // take hands out the odd pool entries in turn, so each target gets a fresh texture id and
    // framebuffer id. The fill is uploaded at UNPACK_ALIGNMENT 1 because RGB rows of 3 bytes a
    // texel need not be a multiple of 4; the alignment is then set back to 4.
    eval(R"(
        var next = 1;
        function take() { var id = pool[next]; next += 2; return id; }
        // A w x h texture of `format` filled with 10,20,30(,40) made, bound and attached to a bound
        // framebuffer by batch commands.
        function batchTarget(w, h, format) {
            var t = take(), f = take(), n = format === 0x1907 ? 3 : 4;
            run([4001, cid, 95, t, 6, 0x0DE1, t]);
            var bytes = new Uint8Array(w * h * n);
            for (var i = 0; i < bytes.length; ++i) { bytes[i] = [10, 20, 30, 40][i % n]; }
            gl.pixelStorei(0x0CF5, 1);
            gl.texImage2D(0x0DE1, 0, format, w, h, 0, format, 0x1401, bytes);
            gl.pixelStorei(0x0CF5, 4);
            run([4001, cid, 91, f, 4, 0x8D40, f, 40, 0x8D40, 0x8CE0, 0x0DE1, t, 0]);
        }
        function texImage(internalformat, format, id) {
            run([4001, cid, 96, 0x0DE1, 0, internalformat, format, 0x1401, id]);
        }
        function texSubImage(x, y, format, id) { run([4001, cid, 97, 0x0DE1, 0, x, y, format, 0x1401, id]); }
    )");
    struct Texel {
        int x, y;
        const char* rgba;
    };
    struct Case {
        const char* name;
        const char* script;
        const char* message;  // empty: no error logged
        std::vector<Texel> texels;
    };
    // Texels outside the uploaded image keep the fill, which shows where a sub-image landed. At
    // offset (1, 2) in the 5 x 4 target, (1, 2) holds the image's first texel while (0, 0) and (4,
    // 3) still read 10,20,30,40. RGB targets read back with alpha 255.
    const Case cases[] = {
        {"96: the whole image",
         "batchTarget(1, 1, 0x1908); texImage(0x1908, 0x1908, image.imageId)",
         "",
         {{0, 0, "255,0,0,255"}, {2, 0, "0,0,255,255"}, {1, 1, "128,128,128,128"}, {2, 1, "0,0,0,0"}}},
        {"96: no image of that id is refused, the texture kept",
         "batchTarget(2, 2, 0x1908); texImage(0x1908, 0x1908, 987654)",
         "WebGL.texImage2D: Error(GL_INVALID_VALUE): no image",
         {{0, 0, "10,20,30,40"}, {1, 1, "10,20,30,40"}}},
        {"96: format unlike internalformat",
         "batchTarget(2, 2, 0x1908); texImage(0x1908, 0x1907, image.imageId)",
         "format must be the same as internalformat",
         {{1, 1, "10,20,30,40"}}},
        {"97: the image at its offset",
         "batchTarget(5, 4, 0x1908); texSubImage(1, 2, 0x1908, image.imageId)",
         "",
         {{0, 0, "10,20,30,40"},
          {1, 2, "255,0,0,255"},
          {3, 2, "0,0,255,255"},
          {1, 3, "255,255,255,255"},
          {4, 3, "10,20,30,40"}}},
        {"97: RGB rows of 9 bytes",
         "batchTarget(4, 3, 0x1907); texSubImage(0, 0, 0x1907, image.imageId)",
         "",
         {{0, 0, "255,0,0,255"},
          {2, 0, "0,0,255,255"},
          {0, 1, "255,255,255,255"},
          {3, 0, "10,20,30,255"},
          {1, 2, "10,20,30,255"}}},
        {"97: no image of that id",
         "batchTarget(2, 2, 0x1908); texSubImage(0, 0, 0x1908, 987654)",
         "WebGL.texSubImage2D: Error(GL_INVALID_VALUE): no image",
         {{0, 0, "10,20,30,40"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        eval(c.script);
        // An empty message means success is expected, checked as no GL error and no glbatch line
        // in the log.
        if (*c.message) {
            EXPECT_TRUE(logged(c.message));
        } else {
            EXPECT_FALSE(logged("Error("));
            EXPECT_FALSE(logged("glbatch"));
        }
        for (const Texel& t : c.texels) {
            EXPECT_EQ(text("pixelAt(" + std::to_string(t.x) + ", " + std::to_string(t.y) + ").join()"),
                      t.rgba)
                << t.x << "," << t.y;
        }
        // batchTarget restores 4 itself, so this checks that the 96 and 97 commands leave the
        // unpack alignment as they found it, refused ones included.
        EXPECT_EQ(eval("gl.getParameter(0x0CF5)"), 4) << "the unpack alignment is put back";
    }
}

// Random words after a context select: whatever they say, the executor stays inside the buffer
// (the sanitizer build checks the reads) and returns.
TEST_F(GLBatchScript, RandomBuffersNeverReadOutsideTheirBytes) {
    // A fixed seed makes every run build the same 300 buffers, so a failure repeats.
    std::mt19937 random(1234);
    // About a third of the words are drawn from these command ids; the rest are numbers below 64.
    const uint32_t ids[] = {1,  2,  3,  6,  12, 16,   34,   40,   60,   72,   77,   88,
                            90, 94, 96, 97, 98, 3020, 3022, 3027, 3038, 4001, 4003, 4004};
    // small is 64 bytes, 16 words, while the flush count goes up to 39, so counts past the buffer
    // are tried as well as shorter ones.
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
    // Reaching this point is the check: every flush returned, and the sanitizer build saw no read
    // outside small.
    SUCCEED();
}

// Malformed buffers straight into the executor, a few thousand from a fixed seed: byte lengths
// that are not always whole words, word counts past the end, negative or huge, and words mixing
// command ids, batch-object ids, GL enums and raw bits. Each buffer is a heap block of exactly its
// length, so the sanitizer build reports any read past it; the executor must come back from each
// and still run commands afterwards.
TEST_F(GLBatchScript, MalformedBuffersOfAnyLengthStayInsideTheirBytes) {
    // The level drops from the fixture's LogDebug to LogError for the 4000 rounds; TearDown sets
    // LogWarning back.
    setLogLevel(LogError);
    // This is the native executor behind the script's batch, so byte vectors can go to
    // flushCommands with no script ArrayBuffer in between.
    GLBatch* executor = native<GLBatch>("batch");
    ASSERT_NE(executor, nullptr);
    const auto contextId = static_cast<uint32_t>(eval("cid"));
    const uint32_t enums[] = {0x0DE1, 0x8513, 0x8D40, 0x8D41, 0x8892, 0x8893, 0x1908, 0x1907,
                              0x1401, 0x1406, 0x8CE0, 0x8B30, 0x8B31, 0x4000, 0x0BE2, 0x84C0};
    std::mt19937 random(0x7A51);
    // Each of 1..98, 3001..3044, 4001..4005, a GL enum and any 32-bit value comes up one time in
    // eight. Numbers 0..63 come up three times in eight.
    auto word = [&]() -> uint32_t {
        switch (random() % 8) {
            case 0:
                return 1 + random() % 98;
            case 1:
                return 3001 + random() % 44;
            case 2:
                return 4001 + random() % 5;
            case 3:
                return enums[random() % std::size(enums)];
            case 4:
                return static_cast<uint32_t>(random());
            default:
                return random() % 64;  // small numbers: sizes, indices and live batch-object ids
        }
    };
    for (int round = 0; round < 4000; ++round) {
        // Buffers are 0 to 256 bytes, and whole counts the complete words. For example, 10 bytes
        // give 2 words, and the 2 loose bytes get random values.
        std::vector<uint8_t> bytes(random() % 257);
        const size_t whole = bytes.size() / 4;
        // Most buffers begin by selecting the context, as the scripts' do.
        const bool selects = random() % 8 != 0;
        for (size_t i = 0; i < whole; ++i) {
            uint32_t w = word();
            // Seven buffers in eight start with select-context and the real id, so the words after
            // it reach a context's commands. The rest exercise the path with no context selected.
            if (selects && i < 2) {
                w = i == 0 ? 4001 : contextId;
            }
            // Words are stored in native byte order, the layout a Uint32Array has.
            std::memcpy(bytes.data() + i * 4, &w, 4);
        }
        for (size_t i = whole * 4; i < bytes.size(); ++i) {
            bytes[i] = static_cast<uint8_t>(random());
        }
        int64_t words = 0;
        // The count is 0, -1 or -2 in one case of six, 1e9 in one, whole to whole + 7 in one, and
        // 0 to whole in the other three.
        switch (random() % 6) {
            case 0:
                words = -static_cast<int64_t>(random() % 3);
                break;
            case 1:
                words = 1000000000;
                break;
            case 2:
                words = static_cast<int64_t>(whole + random() % 8);
                break;
            default:
                words = static_cast<int64_t>(random() % (whole + 1));
        }
        // The reader spans exactly the vector's bytes, so any read past its size falls outside the
        // heap block.
        executor->flushCommands(ScriptBufferReader(bytes.data(), bytes.size()), words);
    }
    // 0.25 is exact as a float, so the read-back can be compared for equality.
    eval("run([4001, cid, 13, {f: 0.5}, {f: 0.25}, {f: 1}, {f: 0}]);");
    EXPECT_EQ(eval("gl.getParameter(0x0C22)[1]"), 0.25) << "the executor still runs commands";
}

// getBatchObject finds the batch object of this GLBatch that a created WebGL object belongs to,
// and nothing for objects of direct calls, of another GLBatch, or that are no WebGL object at all.
TEST_F(GLBatchScript, WebGLObjectLeadsBackToItsBatchObject) {
    // made is what ARRAY_BUFFER_BINDING holds after the batch created and bound a buffer for
    // pool[1]. direct comes from a plain gl call that the batch never saw.
    eval(R"(
        var other = new tavix_native.GLBatch();
        var otherPool = other.nativeCreateBatchObj(2);
        run([4001, cid, 90, pool[1], 3, 34962, pool[1]]);
        var made = gl.getParameter(0x8894);
        var direct = gl.createBuffer();
    )");
    const struct {
        const char* name;
        const char* script;
        const char* expected;
    } rows[] = {
        {"created through this batch", "String(batch.getBatchObject(made) === pool[0])", "true"},
        {"made by a direct call", "String(batch.getBatchObject(direct))", "null"},
        {"asked of another batch", "String(other.getBatchObject(made))", "null"},
        {"a batch object itself", "String(batch.getBatchObject(pool[0]))", "null"},
        {"no object", "String(batch.getBatchObject(7))", "null"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(text(row.script), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace tavix
