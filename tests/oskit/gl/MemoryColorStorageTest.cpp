#include "oskit/gl/MemoryColorStorage.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "oskit/gl/Context.h"
#include "oskit/gl/Display.h"
#include "oskit/gl/OffscreenTarget.h"
#include "oskit/gl/Pixels.h"
#include "oskit/gl/Program.h"

using namespace oskit::gl;

namespace {

class MemoryColorStorageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override {
        display = Display::openHeadless();
        context = std::make_unique<Context>(display);
        scope = std::make_unique<ContextScope>(*context);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        llvmpipe = renderer && std::strncmp(renderer, "llvmpipe", 8) == 0;
    }
    void TearDown() override {
        scope.reset();
        context.reset();
    }

    std::shared_ptr<Display> display;
    std::unique_ptr<Context> context;
    std::unique_ptr<ContextScope> scope;
    bool llvmpipe = false;
};

// Draws a picture no two rows or columns of which are alike: a clear, a scissored clear of the
// bottom row and a triangle from a program (the rasteriser's way of writing, not only a clear's).
void drawPicture(int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, 1);
    glClearColor(1, 0, 0, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const AttributeBinding position{0, "position"};
    const GLuint program = linkProgram(
        "attribute vec2 position; varying vec2 at; void main() { at = position; gl_Position = vec4(position, 0, 1); }",
        "precision mediump float; varying vec2 at; void main() { gl_FragColor = vec4(at * 0.5 + 0.5, 0.25, 1); }",
        &position, 1);
    const GLfloat triangle[] = {-1, -1, 1, -0.2f, -0.3f, 1};
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
}

// Whether the memory holds `framebuffer`'s picture: GL's rows bottom up, R, G, B, A.
::testing::AssertionResult memoryHoldsPicture(const MemoryColorStorage& memory, GLuint framebuffer) {
    const int width = memory.width();
    const int height = memory.height();
    const Image picture = readFramebuffer(framebuffer, width, height);  // top row first
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = memory.pixels() + static_cast<size_t>(y) * memory.rowStride();
        const unsigned char* expected = picture.rgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        if (std::memcmp(row, expected, static_cast<size_t>(width) * 4) != 0) {
            return ::testing::AssertionFailure() << "GL row " << y << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// The driver draws a framebuffer's colour renderbuffer into our memory, row for row, at sizes whose
// rows it pads and whose height it rounds up; given other storage, the renderbuffer lets go of it.
// An error the caller had not read yet is still there for it.
TEST_F(MemoryColorStorageTest, TheDriverDrawsIntoOurMemoryRowForRow) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{63, 45}, Size{801, 7}, Size{64, 64}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        OffscreenTarget target(size.width, size.height);
        glEnable(GL_TEXTURE_2D);  // an error of the caller's, left for it to read
        auto memory = MemoryColorStorage::make(target.colorRenderbuffer(), size.width, size.height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
        if (!memory) {
            EXPECT_FALSE(llvmpipe) << "llvmpipe draws into memory of ours";
            GTEST_SKIP() << "the driver keeps its own storage";
        }
        EXPECT_GE(memory->rowStride(), static_cast<size_t>(size.width) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colorRenderbuffer());
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        drawPicture(size.width, size.height);
        glFinish();
        EXPECT_TRUE(memoryHoldsPicture(*memory, target.framebuffer()));

        target.resize(size.width + 1, size.height);
        memory.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Image after = readFramebuffer(target.framebuffer(), size.width + 1, size.height);
        EXPECT_EQ(after.pixel(size.width, 0)[1], 255);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(MemoryColorStorageTest, NoneForNoRenderbufferOrNoSize) {
    OffscreenTarget target(4, 4);
    EXPECT_EQ(MemoryColorStorage::make(0, 4, 4), nullptr);
    EXPECT_EQ(MemoryColorStorage::make(target.colorRenderbuffer(), 0, 4), nullptr);
    EXPECT_EQ(MemoryColorStorage::make(target.colorRenderbuffer(), 4, -1), nullptr);
    EXPECT_EQ(MemoryColorStorage::make(target.colorRenderbuffer(), 1 << 20, 4), nullptr);
}

// The memory goes while the driver's rasteriser threads may still be drawing what was issued into
// it (a window resized or closed right after a frame, a stop signal at teardown): they must be done
// first, or they write into memory that is gone. Many full-size draws keep them busy well past
// the flush; a few rounds, as the threads' timing varies.
TEST_F(MemoryColorStorageTest, GoesOnlyOnceTheDriverHasDrawnIntoIt) {
    constexpr int kSize = 1024;
    const AttributeBinding position{0, "position"};
    const GLuint program = linkProgram(
        "attribute vec2 position; varying vec2 at; void main() { at = position; gl_Position = vec4(position, 0, 1); }",
        "precision mediump float; varying vec2 at;"
        "void main() { gl_FragColor = vec4(fract(sin(dot(at, vec2(12.9, 78.2))) * 43758.5), at, 0.5); }",
        &position, 1);
    const GLfloat screen[] = {-1, -1, 3, -1, -1, 3};
    for (int round = 0; round < 4; ++round) {
        OffscreenTarget target(kSize, kSize);
        auto memory = MemoryColorStorage::make(target.colorRenderbuffer(), kSize, kSize);
        if (!memory) {
            EXPECT_FALSE(llvmpipe) << "llvmpipe draws into memory of ours";
            GTEST_SKIP() << "the driver keeps its own storage";
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, screen);
        for (int draw = 0; draw < 64; ++draw) {
            glClear(GL_COLOR_BUFFER_BIT);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisableVertexAttribArray(0);
        glDisable(GL_BLEND);
        glFlush();
        // As the window does: the renderbuffer gets other storage, then the memory goes.
        target.resize(kSize / 2, kSize / 2);
        memory.reset();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Image after = readFramebuffer(target.framebuffer(), kSize / 2, kSize / 2);
        EXPECT_EQ(after.pixel(0, 0)[1], 255);
    }
    glUseProgram(0);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
