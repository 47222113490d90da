// The objects that describe a program's variables and a shader precision, as script reads them
// from the context and from a GLBatch: their keys, in order, and values.
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kBatchHelpers;
using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

constexpr const char* kVertex =
    "attribute vec2 pos; uniform vec4 c[3]; void main() { gl_Position = vec4(pos, 0.0, 1.0) + c[2]; }";
constexpr const char* kFragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";

class WebGLActiveInfo : public WebGLHostTest {
protected:
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
        eval(kBatchHelpers);
        const std::string vertex = std::string("\"") + kVertex + "\"";
        const std::string fragment = std::string("\"") + kFragment + "\"";
        eval("var prog = makeProgram(" + vertex + ", " + fragment + ");");
        // The same program made by batch commands: pool[0] is the program, pool[2] and pool[4] its
        // shaders.
        eval(
            "run([4001, cid, 92, pool[1], 94, pool[3], 0x8B31, 94, pool[5], 0x8B30]);"
            "batch.shaderSource(pool[2], " +
            vertex + "); batch.shaderSource(pool[4], " + fragment +
            ");"
            "run([4001, cid, 17, pool[3], 17, pool[5], 2, pool[1], pool[3], 2, pool[1], pool[5], 45, "
            "pool[1]]);"
            "function described(info) {"
            "    return Object.keys(info).map(function (k) { return k + '=' + info[k]; }).join(',');"
            "}");
    }
};

TEST_F(WebGLActiveInfo, ActiveVariablesAreNameSizeTypeFromContextAndBatch) {
    struct Case {
        const char* name;
        const char* query;
        const char* expected;
    };
    const Case cases[] = {
        {"attribute", "gl.getActiveAttrib(prog, 0)", "name=pos,size=1,type=35664"},
        {"uniform array", "gl.getActiveUniform(prog, 0)", "name=c[0],size=3,type=35666"},
        {"index past the end", "gl.getActiveUniform(prog, 5)", "name=,size=0,type=0"},
        {"batch attribute", "batch.getActiveAttrib(pool[0], 0)", "name=pos,size=1,type=35664"},
        {"batch uniform array", "batch.getActiveUniform(pool[0], 0)", "name=c[0],size=3,type=35666"},
        {"batch object of another kind", "batch.getActiveAttrib(pool[2], 0)", "name=,size=0,type=0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(std::string("described(") + c.query + ")"), c.expected) << c.name;
    }
}

TEST_F(WebGLActiveInfo, ShaderPrecisionFormatHasItsThreeKeys) {
    // Values are the driver's; the keys and their order are ours.
    EXPECT_EQ(text("Object.keys(gl.getShaderPrecisionFormat(0x8B30, 0x8DF2)).join()"),
              "rangeMin,rangeMax,precision");
    EXPECT_GT(eval("gl.getShaderPrecisionFormat(0x8B30, 0x8DF2).precision"), 0);
}

}  // namespace
}  // namespace tavix
