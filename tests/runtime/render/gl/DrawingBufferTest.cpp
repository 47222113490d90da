// The canvas blit: its GL calls, and where the texture's corners land on the screen.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskit/gl/OffscreenTarget.h"
#include "oskit/gl/Pixels.h"
#include "runtime/core/Log.h"
#include "runtime/render/gl/DrawingBuffer.h"
#include "runtime/render/gl/DrawingBufferProgram.h"
#include "runtime/render/gl/GLState.h"
#include "tests/runtime/render/gl/GLCallRecorder.h"
#include "tests/runtime/render/gl/HeadlessGL.h"
#include "tests/support/LogCapture.h"

namespace tavix::test {
namespace {

using Calls = std::vector<std::string>;

// Each test makes `state` the current GLState with its vertex attributes set up, and clears it
// afterwards. The recorder collects GL calls, and take() is called before the step under test so
// that only that step's calls are compared.
class DrawingBufferCalls : public ::testing::Test {
protected:
    void SetUp() override {
        state.initVertexAttribs();
        GLState::makeCurrent(&state, false);
    }
    void TearDown() override { GLState::makeCurrent(nullptr, false); }

    GLCallRecorder recorder;
    GLState state;
};

// Host-order bytes of the floats, for comparison with the bytes the recorder captured from
// glBufferData.
std::vector<std::uint8_t> bytesOf(const std::vector<GLfloat>& values) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
    return {bytes, bytes + values.size() * sizeof(GLfloat)};
}

TEST_F(DrawingBufferCalls, ConstructionPreparesTheQuadAndState) {
    DrawingBufferProgram program;
    // recorder.take() then drops the program's own calls, so the check below sees only the
    // constructor's.
    ASSERT_TRUE(program.create());  // shaders 1 and 2, program 3; a_position 0, a_coord 1
    recorder.take();
    // 64 bytes is 4 vertices x 4 floats x 4 bytes. The buffer gets name 4 because names 1 to 3
    // went to the program. The constructor ends by binding framebuffer 40.
    DrawingBuffer blit(program, 40, true);
    EXPECT_EQ(recorder.take(),
              (Calls{glCall("glGenBuffers", 1), glCall("glBindBuffer", GLenum(GL_ARRAY_BUFFER), 4u),
                     glCall("glBufferData", GLenum(GL_ARRAY_BUFFER), GLsizeiptr(64), GLenum(GL_STATIC_DRAW)),
                     glCall("glClearColor", 0.0f, 0.0f, 0.0f, 0.0f), glCall("glEnable", GLenum(GL_CULL_FACE)),
                     glCall("glCullFace", GLenum(GL_BACK)), glCall("glDisable", GLenum(GL_DEPTH_TEST)),
                     glCall("glDisable", GLenum(GL_SCISSOR_TEST)),
                     glCall("glDisable", GLenum(GL_STENCIL_TEST)), glCall("glDisable", GLenum(GL_BLEND)),
                     glCall("glEnableVertexAttribArray", 0u), glCall("glEnableVertexAttribArray", 1u),
                     glCall("glBindFramebuffer", GLenum(GL_FRAMEBUFFER), 40u)}));
    // The mirrored state is checked as well as the calls, because later GLState calls compare
    // against it.
    EXPECT_TRUE(state.cullFaceEnabled);
    EXPECT_TRUE(state.vertexAttribs[1].enabled);
    EXPECT_EQ(state.framebuffer, 40u);
}

// The program is never created; construction still uploads the quad, and the flag alone picks the
// table. Flip true pairs the top vertices (y 1) with v 0, and false pairs them with v 1.
TEST_F(DrawingBufferCalls, FlipChoosesTheVertexTable) {
    struct Row {
        bool flip;
        std::vector<GLfloat> quad;  // x, y, u, v per vertex
    };
    const Row rows[] = {
        {true, {-1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1}},
        {false, {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0}},
    };
    DrawingBufferProgram program;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flip);
        DrawingBuffer blit(program, 0, row.flip);
        EXPECT_EQ(blit.flip(), row.flip);
        EXPECT_EQ(recorder.bufferData, bytesOf(row.quad));
    }
}

TEST_F(DrawingBufferCalls, DrawInsetsTheViewportByTheCanvasOffset) {
    DrawingBufferProgram program;
    ASSERT_TRUE(program.create());
    DrawingBuffer blit(program, 40, false);
    struct Row {
        DrawingBufferScreen screen;
        std::string viewport;
    };
    // Offsets are truncated (10.7 to 10, 20.2 to 20) and trimmed from both sides: 100 - 2 x 10 =
    // 80 and 200 - 2 x 20 = 160.
    const Row rows[] = {
        {{100, 200, 0, 0}, glCall("glViewport", 0, 0, 100, 200)},
        {{100, 200, 10.7f, 20.2f}, glCall("glViewport", 10, 20, 80, 160)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.viewport);
        recorder.take();
        blit.draw(row.screen);
        // No texture set yet: texture 0 is bound.
        EXPECT_EQ(recorder.take(),
                  (Calls{glCall("glBindFramebuffer", GLenum(GL_FRAMEBUFFER), 40u), row.viewport,
                         glCall("glActiveTexture", GLenum(GL_TEXTURE0)),
                         glCall("glBindTexture", GLenum(GL_TEXTURE_2D), 0u),
                         glCall("glBindBuffer", GLenum(GL_ARRAY_BUFFER), 4u), glCall("glUseProgram", 3u),
                         glCall("glVertexAttribPointer", 0u, 2, GLenum(GL_FLOAT), GLboolean(0), 16,
                                static_cast<const void*>(nullptr)),
                         glCall("glVertexAttribPointer", 1u, 2, GLenum(GL_FLOAT), GLboolean(0), 16,
                                reinterpret_cast<const void*>(8)),
                         glCall("glClear", GLbitfield(GL_COLOR_BUFFER_BIT)),
                         glCall("glDrawArrays", GLenum(GL_TRIANGLE_STRIP), 0, 4)}));
    }
    // setTexture only affects later draws: after it, unit 0 in the mirrored state holds 9.
    blit.setTexture(9);
    blit.draw({});
    EXPECT_EQ(state.units[0].texture2D, 9u);
}

// A vertex shader that fails to compile leaves all three names 0, so destruction issues no
// deletes. A link failure keeps program 3 and shaders 1 and 2, and destruction then issues three
// deletes. The 300-character info log is cut to 199 in the warning.
TEST_F(DrawingBufferCalls, ProgramFailuresAreLoggedAndKeepTheNamesReached) {
    struct Row {
        const char* name;
        GLint compileStatus;
        GLint linkStatus;
        std::vector<std::string> log;
        GLuint program, vertexShader, fragmentShader;
    };
    const std::string longLog(300, 'x');
    const Row rows[] = {
        {"vertex shader does not compile",
         GL_FALSE,
         GL_TRUE,
         {"WARNING:DrawingBuffer::createShader fail: " + longLog.substr(0, 199),
          "ERROR:DrawingBuffer create GL_VERTEX_SHADER failed"},
         0,
         0,
         0},
        {"program does not link", GL_TRUE, GL_FALSE, {"ERROR:DrawingBuffer linkProgram failed"}, 3, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Names restart at 1 in each row, so the expected names 1, 2 and 3 hold in both rows.
        recorder.nextName = 1;
        recorder.compileStatus = row.compileStatus;
        recorder.linkStatus = row.linkStatus;
        recorder.infoLog = longLog;
        LogCapture capture;
        auto program = std::make_unique<DrawingBufferProgram>();
        EXPECT_FALSE(program->create());
        EXPECT_EQ(capture.lines(), row.log);
        EXPECT_EQ(program->program(), row.program);
        EXPECT_EQ(program->vertexShader(), row.vertexShader);
        EXPECT_EQ(program->fragmentShader(), row.fragmentShader);
        recorder.take();
        program.reset();
        Calls deletes = recorder.take();
        EXPECT_EQ(deletes.size(), size_t(row.program ? 3 : 0));
    }
}

// A real headless context draws into a 16 x 16 offscreen target. The 2 x 2 texture uses nearest
// filtering and clamping, so each quarter of the screen shows exactly one texel colour.
class DrawingBufferBlit : public HeadlessGL {
protected:
    void SetUp() override {
        HeadlessGL::SetUp();
        state = std::make_unique<GLState>();
        state->initVertexAttribs();
        GLState::makeCurrent(state.get(), false);
        program = std::make_unique<DrawingBufferProgram>();
        ASSERT_TRUE(program->create());
        target = std::make_unique<oskit::gl::OffscreenTarget>(kSize, kSize);
        // Two rows of two texels; the first row given is v = 0.
        const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        texture = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, texture);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLState::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    void TearDown() override {
        GLState::deleteTexture(texture);
        target.reset();
        program.reset();
        state.reset();
        HeadlessGL::TearDown();
    }

    // The helper fills the whole target yellow first, so a pixel outside the viewport that comes
    // back clear shows that the blit's own clear reached it.
    oskit::gl::Image blit(bool flip, DrawingBufferScreen screen) {
        // Paint the whole target first: the blit's clear must reach outside its viewport too.
        GLState::bindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
        GLState::clearColor(1, 1, 0, 1);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        DrawingBuffer drawing(*program, target->framebuffer(), flip);
        drawing.setTexture(texture);
        drawing.draw(screen);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return oskit::gl::readFramebuffer(target->framebuffer(), kSize, kSize);
    }

    static constexpr int kSize = 16;
    // kClear is the blit's clear colour of zeros, which the constructor sets with glClearColor.
    static constexpr std::array<int, 4> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
        kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};
    std::unique_ptr<GLState> state;
    std::unique_ptr<DrawingBufferProgram> program;
    std::unique_ptr<oskit::gl::OffscreenTarget> target;
    GLuint texture = 0;
};

TEST_F(DrawingBufferBlit, FlipDecidesWhichTextureRowIsOnTop) {
    struct Row {
        bool flip;
        std::array<int, 4> topLeft, topRight, bottomLeft, bottomRight;
    };
    // With flip true, the v = 0 row (red, green) is on top; with false, the blue and white row is.
    for (const Row& row : {Row{true, kRed, kGreen, kBlue, kWhite}, Row{false, kBlue, kWhite, kRed, kGreen}}) {
        SCOPED_TRACE(row.flip);
        oskit::gl::Image image = blit(row.flip, {kSize, kSize, 0, 0});
        EXPECT_TRUE(colorNear(image.pixel(1, 1), row.topLeft));
        EXPECT_TRUE(colorNear(image.pixel(kSize - 2, 1), row.topRight));
        EXPECT_TRUE(colorNear(image.pixel(1, kSize - 2), row.bottomLeft));
        EXPECT_TRUE(colorNear(image.pixel(kSize - 2, kSize - 2), row.bottomRight));
    }
}

TEST_F(DrawingBufferBlit, CanvasOffsetInsetsThePictureOnBothSides) {
    // Offset (2, 4) on 16 x 16: the picture covers x 2..13 and y 4..11; the rest is cleared.
    oskit::gl::Image image = blit(true, {kSize, kSize, 2, 4});
    EXPECT_TRUE(colorNear(image.pixel(2, 4), kRed));
    EXPECT_TRUE(colorNear(image.pixel(13, 4), kGreen));
    EXPECT_TRUE(colorNear(image.pixel(2, 11), kBlue));
    EXPECT_TRUE(colorNear(image.pixel(13, 11), kWhite));
    // These pixels lie just outside the inset box on each side, plus two corners, and must all
    // hold the clear colour.
    for (auto [x, y] : {std::pair{1, 8}, {14, 8}, {8, 3}, {8, 12}, {0, 0}, {15, 15}}) {
        EXPECT_TRUE(colorNear(image.pixel(x, y), kClear)) << x << ", " << y;
    }
}

TEST_F(DrawingBufferBlit, TextureShownPixelForPixelLandsTexelForTexel) {
    // A texture of the box's size is copied texel for texel (the context is OpenGL ES 3 on
    // llvmpipe): each texel, alpha too, lands on its own pixel, rows flipped as the quad would, and
    // only what the copy leaves is cleared.
    struct Row {
        const char* name;
        bool flip;
        DrawingBufferScreen screen;
        int width, height;
    };
    const Row rows[] = {
        {"inset, top row first", true, {kSize, kSize, 2, 4}, kSize - 4, kSize - 8},
        {"inset, bottom row first", false, {kSize, kSize, 2, 4}, kSize - 4, kSize - 8},
        {"whole screen", true, {kSize, kSize, 0, 0}, kSize, kSize},
    };
    // Each channel stays within a byte for the widest case (16 x 16): x*16 at most 240, y*15 at
    // most 225, 100+x+y at most 130, 128+x*8 at most 248. Alpha varies, so any blending would
    // show.
    auto texel = [](int x, int y) {
        return std::array<int, 4>{x * 16, y * 15, 100 + x + y, 128 + x * 8};
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> texels;
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                for (int c : texel(x, y)) {
                    texels.push_back(static_cast<std::uint8_t>(c));
                }
            }
        }
        GLState::bindTexture(GL_TEXTURE_2D, texture);
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, row.width, row.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            texels.data());
        GLState::bindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
        GLState::clearColor(1, 1, 0, 1);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        DrawingBuffer drawing(*program, target->framebuffer(), row.flip);
        drawing.setTexture(texture, row.width, row.height);
        drawing.draw(row.screen);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // When the texture's size matches the box, the blit takes a path that leaves some program
        // other than its own current.
        EXPECT_NE(state->program, program->program()) << "filtered, not copied";
        EXPECT_EQ(state->framebuffer, target->framebuffer());
        const oskit::gl::Image image = oskit::gl::readFramebuffer(target->framebuffer(), kSize, kSize);
        const int left = static_cast<int>(row.screen.canvasOffsetX);
        const int top = static_cast<int>(row.screen.canvasOffsetY);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Without flip, rows reverse within the box: with height 8 and y == top, ty is 7.
                const int tx = x - left, ty = row.flip ? y - top : row.height - 1 - (y - top);
                const bool inside = tx >= 0 && tx < row.width && y >= top && y < top + row.height;
                const auto pixel = image.pixel(x, y);
                const std::array<int, 4> actual{pixel[0], pixel[1], pixel[2], pixel[3]};
                ASSERT_EQ(actual, inside ? texel(tx, ty) : kClear) << x << ", " << y;
            }
        }
    }
}

TEST_F(DrawingBufferBlit, ShaderThatDoesNotCompileIsLoggedAndDeleted) {
    LogCapture capture;
    // A bad fragment source gives shader name 0 and logs exactly one warning: the prefix followed
    // by a non-empty info log.
    EXPECT_EQ(DrawingBuffer::createShader(GL_FRAGMENT_SHADER, "void main() { nonsense }"), 0u);
    std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("WARNING:DrawingBuffer::createShader fail: ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("WARNING:DrawingBuffer::createShader fail: ").size());
}

}  // namespace
}  // namespace tavix::test
