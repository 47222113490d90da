// Image textures: a fixture PNG loaded as an Image, uploaded with texImage2D, sampled in a drawn
// quad and read back; uploaded into part of a texture with texSubImage2D; and the same texture
// through a low-memory swap and back, and through the cache's restore list.
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/core/Base64.h"
#include "runtime/core/ScriptValue.h"
#include "runtime/core/WrapperRegistry.h"
#include "runtime/host/iOSGLContext.h"
#include "runtime/host/iOSNativeContext.h"
#include "runtime/render/image/ImageCache.h"
#include "runtime/render/webgl/WebGLTexture.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::kBatchHelpers;
using webgltest::kGLHelpers;
using webgltest::WebGLHostTest;

// rgba.png is 3 x 2: red, green, blue over white, half grey, transparent black.
constexpr const char* kTexturedQuad = R"(
function drawTextured(image, flipY) {
    var prog = makeProgram(
        "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }",
        "precision mediump float; varying vec2 uv; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, uv); }");
    gl.useProgram(prog);
    quad(prog, "p");
    var indices = gl.createBuffer();
    gl.bindBuffer(0x8893, indices);
    gl.bufferData(0x8893, new Uint16Array([0, 1, 2, 3]), 0x88E4);
    target = offscreen(3, 2);
    texture = gl.createTexture();
    gl.bindTexture(0x0DE1, texture);
    gl.texParameteri(0x0DE1, 0x2801, 0x2600);
    gl.texParameteri(0x0DE1, 0x2800, 0x2600);
    gl.pixelStorei(0x9240, flipY ? 1 : 0);
    gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);
    gl.drawElements(5, 4, 0x1403, 0);
}
function redraw(inOrder) {
    gl.bindFramebuffer(0x8D40, target.framebuffer);
    gl.bindTexture(0x0DE1, texture);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(0x4000);
    if (inOrder) {
        gl.drawArrays(5, 0, 4);
    } else {
        gl.drawElements(5, 4, 0x1403, 0);
    }
}
function row(y) { return [pixelAt(0, y), pixelAt(1, y), pixelAt(2, y)].join(";"); }
// A w x h RGBA texture of 10,20,30,40 texels, bound and read through a framebuffer.
function filledTarget(w, h) {
    target = offscreen(w, h);
    var bytes = new Uint8Array(w * h * 4);
    for (var i = 0; i < bytes.length; ++i) { bytes[i] = [10, 20, 30, 40][i % 4]; }
    gl.texImage2D(0x0DE1, 0, 0x1908, w, h, 0, 0x1908, 0x1401, bytes);
}
function texels(w, h) {
    var all = [];
    for (var y = 0; y < h; ++y) { for (var x = 0; x < w; ++x) { all.push(pixelAt(x, y)); } }
    return all.join(";");
}
)";

class WebGLImageTexture : public WebGLHostTest {
protected:
    void SetUp() override {
        WebGLHostTest::SetUp();
        eval(kGLHelpers);
        eval(kTexturedQuad);
        eval("var target, texture;");
        ASSERT_TRUE(loadFixtureImage("image", "rgba.png"));
    }
    ImageCache* cache() { return host->context()->imageCache(); }
};

TEST_F(WebGLImageTexture, DrawnQuadShowsTheImageWithAndWithoutFlipY) {
    const struct {
        const char* name;
        bool flipY;
        const char* bottom;
        const char* top;
    } rows[] = {
        {"file order", false, "255,0,0,255;0,255,0,255;0,0,255,255",
         "255,255,255,255;128,128,128,128;0,0,0,0"},
        {"flipped", true, "255,255,255,255;128,128,128,128;0,0,0,0", "255,0,0,255;0,255,0,255;0,0,255,255"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eval(std::string("drawTextured(image, ") + (row.flipY ? "true" : "false") + ");");
        EXPECT_EQ(text("row(0)"), row.bottom);
        EXPECT_EQ(text("row(1)"), row.top);
    }
    // The batch path finds the image by its id.
    eval(
        "gl.bindTexture(0x0DE1, texture); gl.pixelStorei(0x9240, 0);"
        "gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image.imageId); redraw();");
    EXPECT_EQ(text("row(0)"), rows[0].bottom);
}

// The upload of a file's image reads GL's error flag to see memory run out: an error the game made
// before and has not read yet stays its own.
TEST_F(WebGLImageTexture, GamesUnreadErrorOutlivesAnImageUpload) {
    eval("texture = gl.createTexture(); gl.bindTexture(0x0DE1, texture); gl.depthFunc(0x1234);"
         "gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);");
    EXPECT_EQ(eval("gl.getError()"), 0x0500) << "INVALID_ENUM";
    EXPECT_EQ(eval("gl.getError()"), 0);
}

TEST_F(WebGLImageTexture, SwappedOutTextureDrawsItsPixelsAgainAfterMemoryRecovers) {
    eval("drawTextured(image, false);");
    const std::string bottom = text("row(0)");
    ASSERT_EQ(bottom, "255,0,0,255;0,255,0,255;0,0,255,255");
    // A new upload is not yet drawn, so low memory swaps it for the 1 x 1 placeholder.
    eval("gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);");
    cache()->setLowMemory(true);
    eval("redraw();");
    EXPECT_EQ(text("row(0)"), "0,0,0,0;0,0,0,0;0,0,0,0");
    cache()->setLowMemory(false);
    eval("redraw();");
    EXPECT_EQ(text("row(0)"), bottom);
    eval("gl.deleteTexture(texture);");
    EXPECT_EQ(cache()->restoreCount(), 0u);
}

// A texture drawn since its upload keeps its pixels through low memory, whether the draw was
// indexed or in order.
TEST_F(WebGLImageTexture, DrawnTextureStaysThroughLowMemoryWhicheverDrawCall) {
    for (const char* inOrder : {"false", "true"}) {
        SCOPED_TRACE(std::string("drawArrays: ") + inOrder);
        const std::string redraw = std::string("redraw(") + inOrder + ");";
        eval("drawTextured(image, false);");
        const std::string bottom = text("row(0)");
        ASSERT_EQ(bottom, "255,0,0,255;0,255,0,255;0,0,255,255");
        eval("gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);" +
             redraw);
        cache()->setLowMemory(true);
        eval(redraw);
        EXPECT_EQ(text("row(0)"), bottom);
        cache()->setLowMemory(false);
        eval("gl.deleteTexture(texture);");
    }
}

// An image goes into the texture bound on the active unit, and that texture's record takes the
// upload even when the last bind was on another unit: it is the one low memory swaps out and
// brings back, while the other unit's texture keeps its own pixels throughout.
TEST_F(WebGLImageTexture, ImageUploadIsRecordedForTheActiveUnitsTexture) {
    eval(R"(
        function texelOf(t) {
            var f = gl.createFramebuffer();
            gl.bindFramebuffer(0x8D40, f);
            gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, t, 0);
            var px = pixelAt(0, 0).join(",");
            gl.bindFramebuffer(0x8D40, null);
            gl.deleteFramebuffer(f);
            return px;
        }
    )");
    const struct {
        const char* name;
        const char* lastBind;  // on unit 1
    } rows[] = {{"another texture bound last", "other"}, {"null bound last", "null"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eval(std::string(R"(
            texture = gl.createTexture();
            var other = gl.createTexture();
            gl.activeTexture(0x84C1);
            gl.bindTexture(0x0DE1, other);
            gl.texImage2D(0x0DE1, 0, 0x1908, 1, 1, 0, 0x1908, 0x1401, new Uint8Array([10, 20, 30, 40]));
            gl.activeTexture(0x84C0);
            gl.bindTexture(0x0DE1, texture);
            gl.activeTexture(0x84C1);
            gl.bindTexture(0x0DE1, )") +
             row.lastBind + R"();
            gl.activeTexture(0x84C0);
            gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);
        )");
        WebGLTexture* uploaded = native<WebGLTexture>("texture");
        WebGLTexture* other = native<WebGLTexture>("other");
        ASSERT_TRUE(uploaded && other);
        EXPECT_TRUE(uploaded->hasSource());
        EXPECT_EQ(uploaded->width(), 3);
        EXPECT_FALSE(other->hasSource());
        EXPECT_EQ(text("texelOf(texture)"), "255,0,0,255");

        cache()->setLowMemory(true);
        EXPECT_TRUE(uploaded->isPlaceholder()) << "not drawn since its upload";
        EXPECT_FALSE(other->isPlaceholder());
        EXPECT_EQ(text("texelOf(other)"), "10,20,30,40");
        cache()->setLowMemory(false);
        EXPECT_EQ(text("texelOf(texture)"), "255,0,0,255");
        EXPECT_EQ(text("texelOf(other)"), "10,20,30,40");
        eval("gl.deleteTexture(texture); gl.deleteTexture(other);");
    }
}

// The 5 x 4 texels of filledTarget after rgba.png went in at (1, 1), its first file row at GL row
// 1, or at row 2 when flipped.
std::string texelsWithImageAt11(bool flipped) {
    const char* image[2][3] = {{"255,0,0,255", "0,255,0,255", "0,0,255,255"},
                               {"255,255,255,255", "128,128,128,128", "0,0,0,0"}};
    std::string all;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            all += all.empty() ? "" : ";";
            all += inside ? image[flipped ? 2 - y : y - 1][x - 1] : "10,20,30,40";
        }
    }
    return all;
}

TEST_F(WebGLImageTexture, SubImageLandsAtItsOffsetDirectAndBatched) {
    eval(kBatchHelpers);
    const struct {
        const char* name;
        const char* upload;
        bool flipped;
    } rows[] = {
        {"image object", "gl.texSubImage2D(0x0DE1, 0, 1, 1, 0x1908, 0x1401, image)", false},
        {"image id", "gl.texSubImage2D(0x0DE1, 0, 1, 1, 0x1908, 0x1401, image.imageId)", false},
        {"flipY", "gl.pixelStorei(0x9240, 1); gl.texSubImage2D(0x0DE1, 0, 1, 1, 0x1908, 0x1401, image)",
         true},
        {"batch command", "run([4001, cid, 97, 0x0DE1, 0, 1, 1, 0x1908, 0x1401, image.imageId])", false},
        {"batch command, flipY",
         "gl.pixelStorei(0x9240, 1); run([4001, cid, 97, 0x0DE1, 0, 1, 1, 0x1908, 0x1401, image.imageId])",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eval("gl.pixelStorei(0x9240, 0); filledTarget(5, 4);");
        eval(row.upload);
        EXPECT_EQ(text("texels(5, 4)"), texelsWithImageAt11(row.flipped));
        EXPECT_EQ(eval("gl.getParameter(0x0CF5)"), 4) << "the unpack alignment is put back";
    }
}

// The restore-list flag stays in step with the list through a new upload record: a queued texture
// is listed once, the restore pass takes it off once, and deleting it leaves no entry behind.
TEST_F(WebGLImageTexture, QueuedTextureIsListedOnceThroughANewUploadRecord) {
    const struct {
        const char* name;
        bool deleteWhileQueued;
    } rows[] = {{"restored when memory recovers", false}, {"deleted while queued", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eval("drawTextured(image, false);");
        const std::string bottom = text("row(0)");
        // Uploaded again and not drawn: low memory makes it a placeholder, and drawing that queues it.
        eval("gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);");
        cache()->setLowMemory(true);
        eval("redraw();");
        WebGLTexture* queued = native<WebGLTexture>("texture");
        ASSERT_NE(queued, nullptr);
        ASSERT_EQ(cache()->restoreCount(), 1u);
        ASSERT_TRUE(queued->restoreQueued());

        queued->setUploadInfo(GL_TEXTURE_2D, 0, GL_RGBA, 3, 2, GL_UNSIGNED_BYTE, false, false);
        EXPECT_TRUE(queued->restoreQueued()) << "the entry is still in the list";
        EXPECT_FALSE(queued->isPlaceholder());
        // Out of memory again: a placeholder, which the next draw would queue.
        queued->setPlaceholder(true);
        eval("redraw();");
        EXPECT_EQ(cache()->restoreCount(), 1u) << "queued once";

        const size_t live = cache()->textureCount();
        if (row.deleteWhileQueued) {
            eval("gl.deleteTexture(texture);");
            EXPECT_EQ(cache()->restoreCount(), 0u) << "no entry outlives the texture";
            EXPECT_EQ(cache()->textureCount(), live - 1);
        }
        cache()->setLowMemory(false);
        EXPECT_EQ(cache()->restoreCount(), 0u);
        if (!row.deleteWhileQueued) {
            EXPECT_FALSE(queued->restoreQueued());
            EXPECT_FALSE(queued->isPlaceholder());
            eval("redraw();");
            EXPECT_EQ(text("row(0)"), bottom) << "restored from its file";
        }
    }
}

// A texture that held a file image and is refilled from encoded bytes keeps the new pixels: the
// earlier file neither comes back when memory recovers nor after a later unload.
TEST_F(WebGLImageTexture, TextureRefilledFromBytesKeepsThemThroughLowMemory) {
    std::ifstream file(std::string(TAVIX_SOURCE_DIR) + "/tests/fixtures/images/grey.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    eval(
        "var greyLoaded = false; var grey = new tavix_native.Image();"
        "grey.onload = function () { greyLoaded = true; };"
        "grey.loadByBase64('data:image/png;base64," +
        base64Encode(png.data(), png.size()) + "');");
    ASSERT_TRUE(waitFor("greyLoaded"));
    const std::string greyRow = "0,0,0,255;128,128,128,255;255,255,255,255";

    eval(
        "drawTextured(image, false);"
        "gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);");
    cache()->setLowMemory(true);
    // The undrawn file texture is now a placeholder; the bytes go into it.
    eval(
        "gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, grey); redraw();");
    EXPECT_EQ(text("row(0)"), greyRow);
    cache()->setLowMemory(false);
    eval("redraw();");
    EXPECT_EQ(text("row(0)"), greyRow) << "memory recovered";
    eval("gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, grey);");
    cache()->setLowMemory(true);
    eval("redraw();");
    EXPECT_EQ(text("row(0)"), greyRow) << "undrawn under low memory again";
    cache()->setLowMemory(false);
}

// A file texture (uploaded again and not drawn, so low memory would swap it out) whose pixels then
// come from elsewhere, wholly or in part: low memory and recovery leave those pixels in place, as
// they do for every texture without a file, and the file never comes back over them.
TEST_F(WebGLImageTexture, FileTextureRefilledFromAnotherSourceKeepsThosePixels) {
    eval(
        "var source = offscreen(3, 2); gl.clearColor(0, 0, 1, 1); gl.clear(0x4000);"
        "function fileTexture() {"
        "  drawTextured(image, false);"
        "  gl.bindTexture(0x0DE1, texture); gl.texImage2D(0x0DE1, 0, 0x1908, 0x1908, 0x1401, image);"
        "}"
        "function fromSource(copy) { gl.bindFramebuffer(0x8D40, source.framebuffer); copy(); }"
        "function texelsOf(count, texel) {"
        "  var bytes = new Uint8Array(count * 4);"
        "  for (var i = 0; i < bytes.length; ++i) { bytes[i] = texel[i % 4]; }"
        "  return bytes;"
        "}");
    const std::string fileTop = "255,255,255,255;128,128,128,128;0,0,0,0";
    const std::string blue = "0,0,255,255;0,0,255,255;0,0,255,255";
    const std::string bytes = "10,20,30,40;10,20,30,40;10,20,30,40";
    const std::string nineThenFile = "9,9,9,9;0,255,0,255;0,0,255,255";
    const struct {
        const char* name;
        const char* change;  // runs with `texture` bound
        std::string bottom;
        std::string top;
        bool underLowMemory;  // the change comes after the texture became a placeholder
    } rows[] = {
        {"typed array",
         "gl.texImage2D(0x0DE1, 0, 0x1908, 3, 2, 0, 0x1908, 0x1401, texelsOf(6, [10, 20, 30, 40]))", bytes,
         bytes, false},
        {"copy", "fromSource(function () { gl.copyTexImage2D(0x0DE1, 0, 0x1908, 0, 0, 3, 2, 0); })", blue,
         blue, false},
        {"canvas",
         "gl.bindFramebuffer(0x8D40, null); gl.clearColor(0, 0, 1, 1); gl.clear(0x4000);"
         "gl.texImage2D_canvas(0x0DE1, 0, 0x1908, 0x1908, 0x1401, gl)",
         blue, blue, false},
        {"typed array into part",
         "gl.texSubImage2D(0x0DE1, 0, 0, 0, 1, 1, 0x1908, 0x1401, texelsOf(1, [9, 9, 9, 9]))", nineThenFile,
         fileTop, false},
        {"copy into part", "fromSource(function () { gl.copyTexSubImage2D(0x0DE1, 0, 0, 0, 0, 0, 1, 1); })",
         "0,0,255,255;0,255,0,255;0,0,255,255", fileTop, false},
        {"typed array into part of a placeholder",
         "gl.texSubImage2D(0x0DE1, 0, 0, 0, 1, 1, 0x1908, 0x1401, texelsOf(1, [9, 9, 9, 9]))", nineThenFile,
         fileTop, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eval("fileTexture();");
        ASSERT_TRUE(native<WebGLTexture>("texture")->hasSource());
        if (row.underLowMemory) {
            cache()->setLowMemory(true);
            ASSERT_TRUE(native<WebGLTexture>("texture")->isPlaceholder());
        }
        eval(std::string("gl.bindTexture(0x0DE1, texture);") + row.change + ";");
        EXPECT_FALSE(native<WebGLTexture>("texture")->hasSource());
        cache()->setLowMemory(true);
        eval("redraw();");
        EXPECT_EQ(text("row(0)"), row.bottom) << "under low memory";
        EXPECT_EQ(text("row(1)"), row.top) << "under low memory";
        cache()->setLowMemory(false);
        eval("redraw();");
        EXPECT_EQ(text("row(0)"), row.bottom) << "memory recovered";
        EXPECT_EQ(text("row(1)"), row.top) << "memory recovered";
    }
}

// A WebGL context of a canvas not on the screen draws through its own child GL context. An image
// it uploads fills its own texture, drawn and read back from its framebuffer, while the texture
// bound on the main context's active unit keeps its pixels.
TEST_F(WebGLImageTexture, ChildContextUploadsAnImageIntoItsOwnTexture) {
    eval(
        "var mainGl = gl; var mainTexture = gl.createTexture(); gl.bindTexture(0x0DE1, mainTexture);"
        "gl.texImage2D(0x0DE1, 0, 0x1908, 1, 1, 0, 0x1908, 0x1401, new Uint8Array([10, 20, 30, 40]));"
        "function mainTexel() {"
        "  gl = mainGl;"
        "  var f = gl.createFramebuffer();"
        "  gl.bindFramebuffer(0x8D40, f);"
        "  gl.framebufferTexture2D(0x8D40, 0x8CE0, 0x0DE1, mainTexture, 0);"
        "  var px = pixelAt(0, 0).join(',');"
        "  gl.bindFramebuffer(0x8D40, null);"
        "  gl.deleteFramebuffer(f);"
        "  return px;"
        "}");
    ObjectRef<CoreObject> canvas = ObjectRef<CoreObject>::adopt(new CoreObject());
    auto child = ObjectRef<WebGLContext>::adopt(new WebGLContext(canvas.get(), 7, false, 16, 8));
    JSGlobalContextRef script = host->context()->scriptEngine()->globalContext();
    setNamedProperty(script, JSContextGetGlobalObject(script), "childGl", wrapObject(script, child.get()));

    eval("gl = childGl; drawTextured(image, false);");
    ASSERT_NE(child->glContext(), nullptr);
    ASSERT_EQ(child->glContext()->parent(), host->context()->glContext());
    EXPECT_EQ(text("row(0)"), "255,0,0,255;0,255,0,255;0,0,255,255");
    EXPECT_EQ(text("row(1)"), "255,255,255,255;128,128,128,128;0,0,0,0");
    EXPECT_TRUE(native<WebGLTexture>("texture")->hasSource());
    EXPECT_EQ(text("mainTexel()"), "10,20,30,40");
    // Back on the child: the upload left it current and its texture still draws.
    eval("gl = childGl; redraw();");
    EXPECT_EQ(text("row(0)"), "255,0,0,255;0,255,0,255;0,0,255,255");
    eval("gl.deleteTexture(texture); gl = mainGl; childGl = null; gl.deleteTexture(mainTexture);");
}

}  // namespace
}  // namespace tavix
