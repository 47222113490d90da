// What the object, attribute and uniform queries answer a page (the types engines test with ===
// and !), and shader sources with #extension after a declaration, which browsers compile.
#include <GLES2/gl2.h>

#include <span>

#include "runtime/render/webgl/ShaderDirectives.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kBatchHelpers;
using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// One query row: a script expression and the JSON its answer() must produce.
struct QueryRow {
    const char* query;
    const char* answer;  // [type, value, error after it] as the page's answer() spells them
};

class WebGLShaderQueries : public WebGLHostTest {
protected:
    // The base setup comes first; then kGLHelpers and kBatchHelpers are evaluated in that order
    // for every test here.
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
        eval(kBatchHelpers);
    }

    // Each query is wrapped in answer("...") as a double-quoted script string, so a query may only
    // use single quotes, as where('f') does. A failure reports the query itself.
    void expectAnswers(std::span<const QueryRow> rows) {
        for (const QueryRow& row : rows) {
            EXPECT_EQ(text(std::string("answer(\"") + row.query + "\")"), row.answer) << row.query;
        }
    }
};

TEST_F(WebGLShaderQueries, EachQueryAnswersWithWebGLsTypeAndValue) {
    // answer() drains all pending errors before evaluating, so the third element is the error of
    // that query alone. JSON.stringify turns null into null and keeps booleans apart from numbers.
    eval(R"(
        var vs = gl.createShader(0x8B31);
        var vsText = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
        gl.shaderSource(vs, vsText);
        gl.compileShader(vs);
        var bad = gl.createShader(0x8B30);
        gl.shaderSource(bad, "this is not GLSL");
        gl.compileShader(bad);
        var prog = makeProgram(vsText, "precision mediump float; void main() { gl_FragColor = vec4(1.0); }");
        var buf = gl.createBuffer(); gl.bindBuffer(0x8892, buf); gl.bufferData(0x8892, 12, 0x88E8);
        var tex = gl.createTexture(); gl.bindTexture(0x0DE1, tex);
        var rb = gl.createRenderbuffer(); gl.bindRenderbuffer(0x8D41, rb);
        gl.renderbufferStorage(0x8D41, 0x81A5, 4, 2);
        function answer(expression) {
            while (gl.getError() !== 0) {}
            var value = eval(expression);
            return JSON.stringify([typeof value, value, gl.getError()]);
        }
    )");
    // The numbers trace back to the setup. 35633 is 0x8B31, the type vs was made with. 12 and
    // 35048 (0x88E8) are bufferData's size and usage, and 4 and 33189 (0x81A5) are
    // renderbufferStorage's width and format. Unknown names answer null with 1280
    // (GL_INVALID_ENUM). Only 0x8892 has a buffer bound, so asking of 0x8893 gives null with 1282
    // (GL_INVALID_OPERATION).
    const QueryRow rows[] = {
        {"gl.getShaderParameter(vs, 0x8B81)", R"(["boolean",true,0])"},
        {"gl.getShaderParameter(bad, 0x8B81)", R"(["boolean",false,0])"},
        {"gl.getShaderParameter(vs, 0x8B80)", R"(["boolean",false,0])"},
        {"gl.getShaderParameter(vs, 0x8B4F)", R"(["number",35633,0])"},
        {"gl.getShaderParameter(vs, 0x8B84)", R"(["object",null,1280])"},
        {"gl.getShaderSource(vs) === vsText", R"(["boolean",true,0])"},
        {"gl.getShaderSource(gl.createShader(0x8B30))", R"(["string","",0])"},
        {"gl.getProgramParameter(prog, 0x8B82)", R"(["boolean",true,0])"},
        {"gl.getProgramParameter(prog, 0x8B80)", R"(["boolean",false,0])"},
        {"gl.getProgramParameter(prog, 0x8B85)", R"(["number",2,0])"},
        {"gl.getProgramParameter(prog, 0x8B89)", R"(["number",1,0])"},
        {"gl.getProgramParameter(prog, 0x8B86)", R"(["number",0,0])"},
        {"gl.getProgramParameter(prog, 0x8B84)", R"(["object",null,1280])"},
        {"gl.getBufferParameter(0x8892, 0x8764)", R"(["number",12,0])"},
        {"gl.getBufferParameter(0x8892, 0x8765)", R"(["number",35048,0])"},
        {"gl.getBufferParameter(0x8892, 0x1234)", R"(["object",null,1280])"},
        {"gl.getBufferParameter(0x8893, 0x8764)", R"(["object",null,1282])"},
        {"gl.getTexParameter(0x0DE1, 0x2802)", R"(["number",10497,0])"},
        {"gl.getTexParameter(0x0DE1, 0x1234)", R"(["object",null,1280])"},
        {"gl.getRenderbufferParameter(0x8D41, 0x8D42)", R"(["number",4,0])"},
        {"gl.getRenderbufferParameter(0x8D41, 0x8D44)", R"(["number",33189,0])"},
        {"gl.getRenderbufferParameter(0x8D41, 0x1234)", R"(["object",null,1280])"},
        {"gl.getParameter(0x9243)", R"(["number",37444,0])"},
    };
    expectAnswers(rows);
}

TEST_F(WebGLShaderQueries, TheBatchPathAnswersTheSameTypes) {
    // The opcodes given to run() are passed as they stand; the shader is made, given its source
    // and compiled through run() and batch instead of gl.
    eval(R"(
        run([4001, cid, 94, pool[1], 0x8B30]);
        batch.shaderSource(pool[0], "void main() { gl_FragColor = vec4(1.0); }");
        run([4001, cid, 17, pool[1]]);
    )");
    // Type and value are joined into one string, so a compile status answered as 1 instead of true
    // fails this single check.
    EXPECT_EQ(text("typeof batch.getShaderParameter(pool[0], 0x8B81) + ' ' + "
                         "batch.getShaderParameter(pool[0], 0x8B81)"),
              "boolean true");
    EXPECT_EQ(text("batch.getShaderSource(pool[0])"), "void main() { gl_FragColor = vec4(1.0); }");
}

// Answers of the attribute and uniform queries as [type, value, error after it], typed arrays
// spelled out as "Float32Array [..]".
TEST_F(WebGLShaderQueries, AttributesAndUniformsAnswerByTheirTypes) {
    // Attribute 3 is given a buffer pointer: size 3, type 0x1401 (5121), normalized, stride 8,
    // offset 4. Attribute 2 only gets a current value from vertexAttrib4f, and attribute 1 is
    // never touched. shown() spells typed arrays as "Name [..]" and the buffer as "buf", which
    // JSON could not show otherwise.
    eval(R"js(
        var prog = makeProgram("attribute vec2 p; attribute vec4 q; uniform mat2 m; uniform ivec3 iv;"
                               + "void main() { gl_Position = vec4(p, 0.0, 1.0) + q + vec4(m[0], iv.xy); }",
                               "precision mediump float; uniform float f; uniform vec3 v[2]; uniform bool b;"
                               + "uniform int i; uniform sampler2D s;"
                               + "void main() { gl_FragColor = vec4(v[1], f) + texture2D(s, vec2(float(i)))"
                               + " * (b ? 1.0 : 0.0); }");
        gl.useProgram(prog);
        var buf = gl.createBuffer(); gl.bindBuffer(0x8892, buf); gl.bufferData(0x8892, 64, 0x88E4);
        gl.enableVertexAttribArray(3);
        gl.vertexAttribPointer(3, 3, 0x1401, true, 8, 4);
        gl.vertexAttrib4f(2, 0.5, 1, 2, 3);
        function where(name) { return gl.getUniformLocation(prog, name); }
        gl.uniform1f(where("f"), 1.5);
        gl.uniform3f(where("v[1]"), 1, 2, 3);
        gl.uniform1i(where("b"), 1);
        gl.uniform1i(where("i"), 7);
        gl.uniform1i(where("s"), 2);
        gl.uniformMatrix2fv(where("m"), false, [1, 2, 3, 4]);
        gl.uniform3i(where("iv"), -1, 0, 9);
        function shown(value) {
            return ArrayBuffer.isView(value) ? value.constructor.name + " [" + Array.from(value) + "]"
                 : value === buf ? "buf" : value;
        }
        function answer(expression) {
            while (gl.getError() !== 0) {}
            var value = eval(expression);
            return JSON.stringify([typeof value, shown(value), gl.getError()]);
        }
    )js");
    // Attribute 1 answers the default current value 0,0,0,1, and the never-set v[0] answers zeros.
    // 100000 is out of range, so it answers null with 1281 (GL_INVALID_VALUE). The ivec3 comes
    // back as an Int32Array, the mat2 as a Float32Array, and the bool as a boolean.
    const QueryRow rows[] = {
        {"gl.getVertexAttrib(3, 0x8622)", R"(["boolean",true,0])"},
        {"gl.getVertexAttrib(2, 0x8622)", R"(["boolean",false,0])"},
        {"gl.getVertexAttrib(3, 0x8623)", R"(["number",3,0])"},
        {"gl.getVertexAttrib(3, 0x8624)", R"(["number",8,0])"},
        {"gl.getVertexAttrib(3, 0x8625)", R"(["number",5121,0])"},
        {"gl.getVertexAttrib(3, 0x886A)", R"(["boolean",true,0])"},
        {"gl.getVertexAttrib(3, 0x889F)", R"(["object","buf",0])"},
        {"gl.getVertexAttrib(2, 0x889F)", R"(["object",null,0])"},
        {"gl.getVertexAttrib(2, 0x8626)", R"(["object","Float32Array [0.5,1,2,3]",0])"},
        {"gl.getVertexAttrib(1, 0x8626)", R"(["object","Float32Array [0,0,0,1]",0])"},
        {"gl.getVertexAttrib(3, 0x1234)", R"(["object",null,1280])"},
        {"gl.getVertexAttrib(100000, 0x8622)", R"(["object",null,1281])"},
        {"gl.getUniform(prog, where('f'))", R"(["number",1.5,0])"},
        {"gl.getUniform(prog, where('v[1]'))", R"(["object","Float32Array [1,2,3]",0])"},
        {"gl.getUniform(prog, where('v[0]'))", R"(["object","Float32Array [0,0,0]",0])"},
        {"gl.getUniform(prog, where('b'))", R"(["boolean",true,0])"},
        {"gl.getUniform(prog, where('i'))", R"(["number",7,0])"},
        {"gl.getUniform(prog, where('s'))", R"(["number",2,0])"},
        {"gl.getUniform(prog, where('m'))", R"(["object","Float32Array [1,2,3,4]",0])"},
        {"gl.getUniform(prog, where('iv'))", R"(["object","Int32Array [-1,0,9]",0])"},
        {"gl.getUniform(prog, 1000)", R"(["object",null,1282])"},
    };
    expectAnswers(rows);
}

TEST_F(WebGLShaderQueries, LateExtensionCompilesAndKeepsItsLineNumbers) {
    // The #extension follows a precision statement and a varying, yet the shader must compile.
    // getShaderSource must still give back the page's text, not a rearranged one.
    eval(R"(
        var late = gl.createShader(0x8B30);
        var lateText = "precision mediump float;\nvarying vec2 uv;\n#extension GL_OES_standard_derivatives : enable\n"
                       + "void main() { gl_FragColor = vec4(fwidth(uv), 0.0, 1.0); }\n";
        gl.shaderSource(late, lateText);
        gl.compileShader(late);
    )");
    EXPECT_EQ(text("String(gl.getShaderParameter(late, 0x8B81))"), "true") << text("gl.getShaderInfoLog(late)");
    EXPECT_EQ(text("String(gl.getShaderSource(late) === lateText)"), "true") << "the page's source, unmoved";
    // A fault on line 4 of the page's source is reported on line 4.
    eval(R"(
        var broken = gl.createShader(0x8B30);
        gl.shaderSource(broken, "precision mediump float;\n#extension GL_OES_standard_derivatives : enable\n"
                                + "\nvoid main() { gl_FragColor = undefinedThing; }\n");
        gl.compileShader(broken);
    )");
    EXPECT_EQ(text("String(gl.getShaderParameter(broken, 0x8B81))"), "false");
    const std::string log = text("gl.getShaderInfoLog(broken)");
    EXPECT_NE(log.find("0:4("), std::string::npos) << log;
}

TEST(ShaderDirectives, LateExtensionsMoveBeforeTheFirstDeclaration) {
    struct Case {
        const char* name;
        const char* source;
        const char* moved;
    };
    const Case cases[] = {
        {"already first", "#extension A : enable\nfloat x;\n", "#extension A : enable\nfloat x;\n"},
        {"none", "float x;\n", "float x;\n"},
        {"after a declaration", "#define K 1\nprecision mediump float;\n#extension A : enable\nfloat x;",
         "#define K 1\n#extension A : enable\n#line 2\nprecision mediump float;\n\nfloat x;"},
        {"inside a conditional", "float y;\n#ifdef K\n#extension A : enable\n#endif\n",
         "#ifdef K\n#extension A : enable\n#endif\n#line 1\nfloat y;\n#ifdef K\n\n#endif\n"},
        {"in an else branch stays", "float y;\n#ifdef K\n#else\n#extension A : enable\n#endif\n",
         "float y;\n#ifdef K\n#else\n#extension A : enable\n#endif\n"},
        {"comments are no declaration", "/* a\nb */ // c\n#extension A : enable\nfloat x;",
         "/* a\nb */ // c\n#extension A : enable\nfloat x;"},
        {"a commented directive stays", "float x;\n// #extension A : enable\n",
         "float x;\n// #extension A : enable\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hoistExtensionDirectives(c.source), c.moved) << c.name;
    }
}

}  // namespace
}  // namespace tavix
