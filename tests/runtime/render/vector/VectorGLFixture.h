/*
 * Sets up a headless GL target for the vector renderer tests: a colour texture and an 8-bit
 * stencil renderbuffer attached to one framebuffer, a renderer created on that framebuffer and
 * stencil, and an open frame. A test queues drawing on `renderer`, calls draw() to end the frame
 * and open the next, then reads the result back with pixel() or readAll(). TearDown destroys the
 * renderer before the GL objects it draws into, then drops the context. QuadCommand is a queued
 * command that hands a texture and four corners to a QuadTarget.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "runtime/render/gl/GLState.h"
#include "runtime/render/vector/VectorGLBackend.h"
#include "tests/runtime/render/gl/HeadlessGL.h"
#include "tests/support/ColorNear.h"

namespace tavix::vectortest {

using Pixel = std::array<uint8_t, 4>;

// These sizes fix the texture, the stencil storage, the viewport, each frame's canvas size and the
// length of readAll()'s buffer.
constexpr int kWidth = 200;
constexpr int kHeight = 150;

// A vector renderer over the GL back end, drawing into a 200 x 150 off-screen target with a
// stencil, in an open frame.
class VectorGLTest : public test::HeadlessGL {
protected:
    void SetUp() override {
        HeadlessGL::SetUp();
        state.initVertexAttribs();
        // The GLState calls that follow come after `state` is made current.
        GLState::makeCurrent(&state, false);
        texture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, texture);
        // Null data only allocates the texels; the clear below gives them a defined value.
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            nullptr);
        GLState::bindTexture(GL_TEXTURE_2D, 0);
        stencil = GLState::genRenderbuffer();
        GLState::bindRenderbuffer(GL_RENDERBUFFER, stencil);
        GLState::renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kWidth, kHeight);
        framebuffer = GLState::genFramebuffer();
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        GLState::framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        // A fatal failure here ends SetUp, and the test body does not run.
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLState::viewport(0, 0, kWidth, kHeight);
        GLState::clearColor(0, 0, 0, 0);
        // Each test starts from transparent black colour and a cleared stencil.
        GLState::clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        renderer = createRenderer(
            VectorGLBackend::Antialias | VectorGLBackend::StencilStrokes | VectorGLBackend::Debug, false,
            framebuffer, stencil);
        ASSERT_TRUE(renderer);
        // These look at the GL drawing; what is drawn on the CPU has tests of its own.
        backend().setSoftwareRaster(false);
        renderer->beginFrame(kWidth, kHeight, 1);
        // Source colour added over the destination scaled by one minus source alpha: blending for
        // premultiplied colours.
        GLState::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        // The renderer goes first, while the framebuffer and stencil it was created with still
        // exist and the context is still current.
        renderer.reset();
        GLState::deleteFramebuffer(framebuffer);
        GLState::deleteRenderbuffer(stencil);
        GLState::deleteTexture(texture);
        // Detaching `state` before the headless context is torn down.
        GLState::makeCurrent(nullptr, false);
        HeadlessGL::TearDown();
    }

    // The cast holds only because createRenderer here builds a VectorGLBackend.
    VectorGLBackend& backend() { return static_cast<VectorGLBackend&>(renderer->backend()); }
    // Draws what was queued and opens the next frame.
    void draw() {
        // A GL error is recorded without stopping, so the next frame still opens and TearDown
        // finds a consistent renderer.
        renderer->endFrame(false);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        renderer->beginFrame(kWidth, kHeight, 1);
    }
    Pixel pixel(int x, int y) {
        Pixel value{};
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // GL's origin is bottom-left, so `y` counts rows up from the bottom; the framebuffer is
        // rebound in case drawing left another bound.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, value.data());
        return value;
    }
    void fillColour(float r, float g, float b, float a) { renderer->fillColor({r, g, b, a}); }
    std::vector<uint8_t> readAll() {
        // 200 x 150 x 4 = 120,000 bytes, rows stored bottom row first.
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    GLState state;
    GLuint texture = 0;
    GLuint stencil = 0;
    GLuint framebuffer = 0;
    std::unique_ptr<VectorContext> renderer;
};

// A queued command drawing a texture over a rectangle.
class QuadCommand : public QueuedDrawCommand {
public:
    // Texture v is 0 on the `y` edge and 1 on `y + h`; for x=10, y=20, w=30, h=40 the corners are
    // (10,60,0,1), (10,20,0,0), (40,60,1,1), (40,20,1,0).
    QuadCommand(GLuint texture, float x, float y, float w, float h) : m_texture(texture) {
        m_corners[0] = {x, y + h, 0, 1};
        m_corners[1] = {x, y, 0, 0};
        m_corners[2] = {x + w, y + h, 1, 1};
        m_corners[3] = {x + w, y, 1, 0};
    }
    // Each call hands over the same texture and corners, so the command can be drawn more than
    // once.
    void draw(QuadTarget& target) override { target.drawQuad(m_texture, m_corners); }

private:
    GLuint m_texture;
    Vertex m_corners[4];
};

}  // namespace tavix::vectortest
