// Queries that answer with WebGL objects give the game the objects it made and bound, whether the
// calls ran directly or through the batched command buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/render/webgl/AdapterHost.h"

namespace tavix {
namespace {

using webgltest::AdapterHost;

// Binds one object of every kind (the textures on unit 1), then answers, for every binding query,
// whether the query gives the bound object back, and what it gives once the bindings are undone.
const char* kQueryGame = R"(
var gl = canvasContext(16, 16);

var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER, "void main() { gl_Position = vec4(0.0); }"));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0); }"));
gl.linkProgram(program);
var vertices = gl.createBuffer(), indices = gl.createBuffer(), framebuffer = gl.createFramebuffer();
var renderbuffer = gl.createRenderbuffer(), texture = gl.createTexture(), cube = gl.createTexture();

function bindAll() {
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
    gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, cube);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
}
function unbindAll() {
    gl.useProgram(null);
    gl.bindBuffer(gl.ARRAY_BUFFER, null);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, null);
    gl.bindRenderbuffer(gl.RENDERBUFFER, null);
    gl.bindTexture(gl.TEXTURE_2D, null);
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
}
var queries = [
    ["CURRENT_PROGRAM", function () { return program; }],
    ["ARRAY_BUFFER_BINDING", function () { return vertices; }],
    ["ELEMENT_ARRAY_BUFFER_BINDING", function () { return indices; }],
    ["FRAMEBUFFER_BINDING", function () { return framebuffer; }],
    ["RENDERBUFFER_BINDING", function () { return renderbuffer; }],
    ["TEXTURE_BINDING_2D", function () { return texture; }],
    ["TEXTURE_BINDING_CUBE_MAP", function () { return cube; }]
];
// "name:same" when the query gives the bound object, else "name:" and what it gave.
function answers() {
    return queries.map(function (row) {
        var value = gl.getParameter(gl[row[0]]);
        return row[0] + ":" + (value === row[1]() ? "same" : String(value));
    }).join(" ");
}
function attachment() {
    var value = gl.getFramebufferAttachmentParameter(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0,
                                                     gl.FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    return value === texture ? "same" : String(value);
}
)";

// One answer per stage of ask, filled in the order the stages run; each holds the text the game
// script returned, so the direct and batched runs compare as plain strings.
struct Answers {
    std::string bound;
    std::string otherUnit;
    std::string attachment;
    std::string restored;
    std::string unbound;
};

// Runs the query game on one path and collects its answers. The stages share one context, so each
// stage sees the bindings the stages before it left, and their order below matters.
Answers ask(bool batched) {
    AdapterHost adapter(kQueryGame, batched);
    adapter.host->tick();
    // Confirms the adapter took the path that was asked for, so a batched run that fell back to
    // direct calls cannot make the batched and direct answers match trivially.
    EXPECT_EQ(adapter.text("String(tavix_native.nativeGLBatch)"), batched ? "true" : "false");
    Answers answers;
    answers.bound = adapter.text("bindAll(); answers()");
    // bindAll bound both textures on unit 1, so unit 0 has no 2D texture and the query must give
    // null, which shows bindings are kept per unit.
    answers.otherUnit =
        adapter.text("gl.activeTexture(gl.TEXTURE0); String(gl.getParameter(gl.TEXTURE_BINDING_2D))");
    // Back on unit 1 before querying the attachment. The framebuffer bindAll left bound has the 2D
    // texture as colour attachment 0, so attachment() gives "same" when the query returns the
    // game's own texture object.
    answers.attachment = adapter.text("gl.activeTexture(gl.TEXTURE1); attachment()");
    // A program saved from the query and put back is the program again.
    answers.restored = adapter.text(
        "var saved = gl.getParameter(gl.CURRENT_PROGRAM); gl.useProgram(null); gl.useProgram(saved);"
        "String(gl.getParameter(gl.CURRENT_PROGRAM) === program)");
    // The active unit is still 1 from the attachment stage, so unbindAll's texture unbinds clear
    // the unit that holds the bindings; every query should then give null.
    answers.unbound = adapter.text("unbindAll(); answers()");
    // gtest builds the streamed message only when the check fails, so front() is read only when
    // there is at least one error.
    EXPECT_TRUE(adapter.errors().empty()) << adapter.errors().front();
    return answers;
}

TEST(WebGLBatchBindingQuery, BindingQueriesGiveTheGamesObjectsDirectlyAndBatched) {
    const Answers direct = ask(false);
    const Answers batched = ask(true);
    // answers() joins one name:result pair per query, in the order of the queries array, separated
    // by single spaces.
    EXPECT_EQ(direct.bound,
              "CURRENT_PROGRAM:same ARRAY_BUFFER_BINDING:same ELEMENT_ARRAY_BUFFER_BINDING:same "
              "FRAMEBUFFER_BINDING:same RENDERBUFFER_BINDING:same TEXTURE_BINDING_2D:same "
              "TEXTURE_BINDING_CUBE_MAP:same");
    EXPECT_EQ(direct.otherUnit, "null");
    EXPECT_EQ(direct.restored, "true");
    EXPECT_EQ(direct.unbound,
              "CURRENT_PROGRAM:null ARRAY_BUFFER_BINDING:null ELEMENT_ARRAY_BUFFER_BINDING:null "
              "FRAMEBUFFER_BINDING:null RENDERBUFFER_BINDING:null TEXTURE_BINDING_2D:null "
              "TEXTURE_BINDING_CUBE_MAP:null");
    // The batched run must match the direct run stage by stage; the attachment answer is checked
    // only through this comparison.
    EXPECT_EQ(batched.bound, direct.bound);
    EXPECT_EQ(batched.otherUnit, direct.otherUnit);
    EXPECT_EQ(batched.attachment, direct.attachment);
    EXPECT_EQ(batched.restored, direct.restored);
    EXPECT_EQ(batched.unbound, direct.unbound);
}

}  // namespace
}  // namespace tavix
