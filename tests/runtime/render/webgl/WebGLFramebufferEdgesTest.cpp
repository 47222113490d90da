// Copies and reads from a bound framebuffer object of a rectangle reaching past its attachment's
// edges: zeros there in a copied texture, the texels left as they were by a sub-copy, and the bytes
// left as they were by readPixels. GL leaves those pixels undefined (llvmpipe kept a texture's old
// texels in a copy of the same size).
#include <string>

#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// source(kind) binds a framebuffer whose 6 x 6 attachment (a texture or a renderbuffer) is red;
// readBound(x, y) reads 8 x 8 pixels of the bound framebuffer over 7s; yellow() gives an 8 x 8
// yellow texture; texels(t) and bytes(px) spell 8 x 8 pixels "R" red, "Y" yellow, "0" zeros, "7"
// untouched 7s, "?" anything else, rows from the bottom.
constexpr const char* kEdges = R"(
function source(kind) {
    var f = gl.createFramebuffer();
    gl.bindFramebuffer(0x8D40, f);
    if (kind === "texture") {
        var t = gl.createTexture();
        gl.bindTexture(0x0DE1, t);
        gl.texImage2D(0x0DE1, 0, 0x1908, 6, 6, 0, 0x1908, 0x1401, null);
        gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
    } else {
        var r = gl.createRenderbuffer();
        gl.bindRenderbuffer(0x8D41, r);
        gl.renderbufferStorage(0x8D41, 0x8056, 6, 6);  // RGBA4
        gl.framebufferRenderbuffer(0x8D40, 0x8CE0, 0x8D41, r);
    }
    gl.clearColor(1, 0, 0, 1);
    gl.clear(0x4000);
    return f;
}
function yellow() {
    var t = gl.createTexture();
    gl.bindTexture(0x0DE1, t);
    var px = new Uint8Array(8 * 8 * 4);
    for (var i = 0; i < px.length; i += 4) {
        px.set([255, 255, 0, 255], i);
    }
    gl.texImage2D(0x0DE1, 0, 0x1908, 8, 8, 0, 0x1908, 0x1401, px);
    return t;
}
function bytes(px) {
    return spell(px, {"255,0,0,255": "R", "255,255,0,255": "Y", "0,0,0,0": "0", "7,7,7,7": "7"});
}
function texels(t, from) {
    var f = gl.createFramebuffer();
    gl.bindFramebuffer(0x8D40, f);
    gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
    var px = new Uint8Array(8 * 8 * 4);
    gl.readPixels(0, 0, 8, 8, 0x1908, 0x1401, px);
    gl.bindFramebuffer(0x8D40, from);
    gl.deleteFramebuffer(f);
    return bytes(px);
}
function copy(kind, x, y, sub) {
    var from = source(kind);
    var t = yellow();
    if (sub) {
        gl.copyTexSubImage2D(0x0DE1, 0, 0, 0, x, y, 8, 8);
    } else {
        // Over the yellow texture of the same size: GL may keep its texels where it reads nothing.
        gl.copyTexImage2D(0x0DE1, 0, 0x1908, x, y, 8, 8, 0);
    }
    return texels(t, from);
}
function readBound(x, y) {
    var px = new Uint8Array(8 * 8 * 4);
    px.fill(7);
    gl.readPixels(x, y, 8, 8, 0x1908, 0x1401, px);
    return bytes(px);
}
function read(kind, x, y) {
    source(kind);
    return readBound(x, y);
}
)";

// The 8 x 8 pixels of a rectangle at (x, y) over the 6 x 6 red attachment: red inside it, `outside`
// elsewhere.
std::string expected(int x, int y, char outside) {
    std::string out;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const int sx = x + column;
            const int sy = y + row;
            out += sx >= 0 && sx < 6 && sy >= 0 && sy < 6 ? 'R' : outside;
        }
        out += '|';
    }
    return out;
}

class WebGLFramebufferEdges : public WebGLHostTest {
protected:
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
        eval(kEdges);
    }
};

TEST_F(WebGLFramebufferEdges, OutsideTheAttachmentCopiesZerosAndLeavesTexelsAndBytesAsTheyWere) {
    struct Case {
        const char* call;
        char outside;
    };
    const Case calls[] = {
        {"copy(kind, x, y, false)", '0'},
        {"copy(kind, x, y, true)", 'Y'},
        {"read(kind, x, y)", '7'},
    };
    const int corners[][2] = {{-2, -2}, {3, 4}, {-3, 2}, {6, 0}, {-9, -9}};
    for (const char* kind : {"texture", "renderbuffer"}) {
        for (const Case& c : calls) {
            for (const auto& corner : corners) {
                SCOPED_TRACE(std::string(kind) + " " + c.call + " at " + std::to_string(corner[0]) + "," +
                             std::to_string(corner[1]));
                eval("var kind = '" + std::string(kind) + "', x = " + std::to_string(corner[0]) +
                     ", y = " + std::to_string(corner[1]) + ";");
                EXPECT_EQ(text(c.call), expected(corner[0], corner[1], c.outside));
                EXPECT_EQ(eval("gl.getError()"), 0);
            }
        }
    }
}

// The attachment's size comes from a record kept as calls give textures and renderbuffers their
// storage; every way of (re)making a 6 x 6 attachment still reads as 6 x 6 past its edges.
TEST_F(WebGLFramebufferEdges, AttachmentSizeFollowsEveryCallThatGivesItStorage) {
    eval(R"(
function attached(how) {
    var from = source("texture");
    var f = gl.createFramebuffer();
    var t = gl.createTexture();
    gl.bindTexture(how === "cube face" ? 0x8513 : 0x0DE1, t);
    if (how === "renderbuffer resized") {
        gl.bindFramebuffer(0x8D40, f);
        var r = gl.createRenderbuffer();
        gl.bindRenderbuffer(0x8D41, r);
        gl.renderbufferStorage(0x8D41, 0x8056, 8, 8);
        gl.framebufferRenderbuffer(0x8D40, 0x8CE0, 0x8D41, r);
        gl.renderbufferStorage(0x8D41, 0x8056, 6, 6);
    } else if (how === "cube face") {
        for (var face = 0; face < 6; ++face) {
            var side = face === 1 ? 6 : 8;
            gl.texImage2D(0x8515 + face, 0, 0x1908, side, side, 0, 0x1908, 0x1401, null);
        }
        gl.bindFramebuffer(0x8D40, f);
        gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x8516, t, 0);
    } else if (how === "copied from a framebuffer") {
        gl.texImage2D(0x0DE1, 0, 0x1908, 8, 8, 0, 0x1908, 0x1401, null);
        gl.copyTexImage2D(0x0DE1, 0, 0x1908, 0, 0, 6, 6, 0);
    } else if (how === "copy refused") {
        gl.texImage2D(0x0DE1, 0, 0x1908, 6, 6, 0, 0x1908, 0x1401, null);
        gl.bindFramebuffer(0x8D40, gl.createFramebuffer());
        gl.copyTexImage2D(0x0DE1, 0, 0x1908, 0, 0, 8, 8, 0);
        if (gl.getError() !== 0x0506) throw new Error("the copy was taken");
    } else if (how === "texture resized") {
        gl.texImage2D(0x0DE1, 0, 0x1908, 8, 8, 0, 0x1908, 0x1401, null);
        gl.bindFramebuffer(0x8D40, f);
        gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
        gl.texImage2D(0x0DE1, 0, 0x1908, 6, 6, 0, 0x1908, 0x1401, null);
    } else if (how === "after mipmaps") {
        gl.texImage2D(0x0DE1, 0, 0x1908, 6, 6, 0, 0x1908, 0x1401, null);
        gl.generateMipmap(0x0DE1);
    }
    gl.bindFramebuffer(0x8D40, f);
    if (how !== "renderbuffer resized" && how !== "cube face") {
        gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
    }
    gl.clear(0x4000);
    return f;
}
function readAttached(how, x, y) {
    attached(how);
    return readBound(x, y);
}
)");
    const int corners[][2] = {{-2, -2}, {3, 4}};
    for (const char* how : {"renderbuffer resized", "cube face", "copied from a framebuffer", "copy refused",
                            "texture resized", "after mipmaps"}) {
        for (const auto& corner : corners) {
            SCOPED_TRACE(std::string(how) + " at " + std::to_string(corner[0]) + "," + std::to_string(corner[1]));
            EXPECT_EQ(text("readAttached('" + std::string(how) + "', " + std::to_string(corner[0]) + ", " +
                           std::to_string(corner[1]) + ")"),
                      expected(corner[0], corner[1], '7'));
            EXPECT_EQ(eval("gl.getError()"), 0);
        }
    }
}

// GL's answer to a copy it cannot make still reaches the game, and an error the game had not yet
// read stays its own.
TEST_F(WebGLFramebufferEdges, ErrorsOfCopiesPastTheEdgeStillReachTheGame) {
    eval("var incomplete = gl.createFramebuffer(); gl.bindFramebuffer(0x8D40, incomplete);"
         "var t = gl.createTexture(); gl.bindTexture(0x0DE1, t);"
         "gl.copyTexImage2D(0x0DE1, 0, 0x1908, -2, -2, 8, 8, 0);");
    EXPECT_EQ(eval("gl.getError()"), 0x0506) << "INVALID_FRAMEBUFFER_OPERATION";
    eval("source('texture'); gl.bindTexture(0x0DE1, yellow()); gl.enable(0x9999);"
         "gl.copyTexImage2D(0x0DE1, 0, 0x1908, -2, -2, 8, 8, 0);");
    EXPECT_EQ(eval("gl.getError()"), 0x0500) << "the game's INVALID_ENUM";
    EXPECT_EQ(eval("gl.getError()"), 0);
}

}  // namespace
}  // namespace tavix
