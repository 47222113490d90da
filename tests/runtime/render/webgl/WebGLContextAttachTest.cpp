// Which GL context a WebGL context draws into, and what that decides about size and screen.
#include "runtime/host/iOSGLContext.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"
#include "tests/runtime/render/webgl/WebGLTestSupport.h"

namespace tavix {
namespace {

using webgltest::WebGLHostTest;

using WebGLContextAttach = WebGLHostTest;

TEST_F(WebGLContextAttach, SecondCanvasRendersIntoItsOwnColourTextureUntilShown) {
    GLContext* main = host->context()->glContext();
    ASSERT_EQ(main->target(), context()) << "the script's context took the screen";
    ObjectRef<CoreObject> canvas = ObjectRef<CoreObject>::adopt(new CoreObject());
    auto second = ObjectRef<WebGLContext>::adopt(new WebGLContext(canvas.get(), 7, false, 16, 8));
    EXPECT_EQ(second->glContext(), nullptr)
        << "a canvas that is not the main one attaches at its first operation";

    second->clearColor(0, 0, 1, 1);
    second->clear(GL_COLOR_BUFFER_BIT);
    ASSERT_NE(second->glContext(), nullptr);
    EXPECT_EQ(second->glContext()->parent(), main);
    ASSERT_NE(second->colorTexture(), nullptr);
    EXPECT_FALSE(main->drew()) << "off-screen drawing does not count for the frame";
    std::array<uint8_t, 4> pixel{};
    second->readPixelsChecked(15, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data(), pixel.size(), 1);
    EXPECT_EQ(pixel, (std::array<uint8_t, 4>{0, 0, 255, 255}));

    const int limit = second->maxTextureSize();
    second->resize(limit + 904, 100);
    EXPECT_TRUE(logged("CanvasResize(" + std::to_string(limit + 904) + ", 100) exceeds the limitted size(" +
                       std::to_string(limit) + ") of this device."));
    EXPECT_EQ(second->width(), limit);
    EXPECT_EQ(second->height(), 100);
    logLines.clear();
    second->resize(limit, 100);
    EXPECT_TRUE(logLines.empty()) << "the same size changes nothing";
    second->resize(16, 8);

    second->drawToDrawingBuffer();
    EXPECT_EQ(main->target(), second.get());
    EXPECT_TRUE(main->drew());
    second.reset();
    EXPECT_EQ(main->target(), nullptr) << "a context that goes leaves the screen";
}

// A canvas off the screen gets a context of its own; GL starts there with WebGL's blending, ONE,
// ZERO, as on the screen's (it once started with the 2D canvas's premultiplied blending, which a
// game that enables blending without setting a function saw in its pixels).
TEST_F(WebGLContextAttach, OffScreenCanvasStartsWithDefaultBlending) {
    // Default attributes, and alpha with stencil only.
    for (int attributes : {7, 9}) {
        SCOPED_TRACE(attributes);
        ObjectRef<CoreObject> canvas = ObjectRef<CoreObject>::adopt(new CoreObject());
        auto second = ObjectRef<WebGLContext>::adopt(new WebGLContext(canvas.get(), attributes, false, 4, 4));
        second->clearColor(0, 0, 1, 1);
        second->clear(GL_COLOR_BUFFER_BIT);
        ASSERT_NE(second->glContext(), nullptr);
        ASSERT_NE(second->glContext()->parent(), nullptr);
        for (GLenum name : {GL_BLEND_SRC_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_RGB, GL_BLEND_DST_ALPHA}) {
            GLint value = -1;
            second->makeCurrent();
            glGetIntegerv(name, &value);
            EXPECT_EQ(value, name == GL_BLEND_SRC_RGB || name == GL_BLEND_SRC_ALPHA ? GL_ONE : GL_ZERO) << name;
        }
    }
}

TEST_F(WebGLContextAttach, DeletedTextureIsNotDeletedAgainWithItsRecord) {
    eval("var t = gl.createTexture(); gl.bindTexture(0x0DE1, t); gl.deleteTexture(t);");
    EXPECT_EQ(eval("gl.isTexture(t) ? 1 : 0"), 0);
    EXPECT_EQ(eval("gl.getParameter(0x8069) === null ? 1 : 0"), 1) << "the unit lets go of the record";
    eval("gl.getError(); gl.deleteTexture(t); gl.deleteTexture(null);");
    EXPECT_EQ(eval("gl.getError()"), GL_NO_ERROR) << "as in WebGL, a second delete is no error";
}

}  // namespace
}  // namespace tavix
