/*
 * These tests cover the splash logo drawn over a game's first frames: its fade timeline, the bits
 * it reads from the tavix.logo option, its quad layout, and, in a software GL context, the pixels
 * it leaves and the GL state it must give back. runUntil steps a TavixSplash by 0.25 s, drawing
 * first and calling finish once the clock reaches the time the game is taken to have drawn. The GL
 * fixture makes a main GLContext whose default framebuffer renders into a 256 x 192 texture, so
 * pixels can be read back. MirrorRecord holds what GLState's mirror says and glRecord what GL
 * reports; the state tests take both before and after a draw and require them equal.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

#include "runtime/core/NativeOptions.h"
#include "runtime/render/gl/GLContext.h"
#include "runtime/render/gl/GLState.h"
#include "runtime/render/gl/ScreenMetrics.h"
#include "runtime/render/logo/TavixSplash.h"
#include "tests/support/ColorNear.h"

namespace tavix {
namespace {

using Pixel = std::array<int, 4>;

// The GL fixture's colour texture and viewport use this size. middle() reads pixel (128, 96).
constexpr int kScreenWidth = 256;
constexpr int kScreenHeight = 192;
// The logo's badge colour (scripts/make-logo.py), opaque.
constexpr Pixel kTeal = {30, 136, 168, 255};
// Blue stands for what the game leaves on screen.
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr float kStep = 0.25f;  // exact in binary, so elapsed times add up exactly

void useScreen(int width, int height) {
    // The same width and height are passed twice with a scale of 1.
    ScreenMetrics::reset(nullptr);
    ScreenMetrics::setView(width, height, width, height, 1.0f);
}

::testing::AssertionResult near(const auto& actual, const std::array<int, 4>& expected, int tolerance = 3) {
    // The tolerance is 3 unless a caller passes one; the blended checks pass 4.
    return tavix::test::colorNear(actual, expected, tolerance);
}

// Steps the logo as the frame step does: draw, then finish once the game has drawn (at `finishAt`).
void runUntil(TavixSplash& splash, GLContext* context, float finishAt, float until) {
    // Example: with finishAt 0.5 and until 3.25 there are 13 draws of 0.25 s. time reaches 0.5
    // after the second draw, so finish follows that draw and precedes the third.
    float time = 0;
    bool finished = false;
    while (time < until) {
        splash.draw(context, kStep);
        time += kStep;
        if (!finished && time >= finishAt) {
            splash.finish();
            finished = true;
        }
    }
}

class TavixSplashTest : public ::testing::Test {
protected:
    // setenv with 0 as its last argument does not overwrite, so a value already in the environment
    // wins.
    static void SetUpTestSuite() { setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0); }
    void SetUp() override {
        // Options are cleared first, so tavix.logo starts unset and options() reads 0 until a test
        // sets it.
        NativeOptions::clear();
        useScreen(kScreenWidth, kScreenHeight);
        TavixSplash::setImagePath(TAVIX_SOURCE_DIR "/resources/logo.png");
    }
    void TearDown() override {
        NativeOptions::clear();
        TavixSplash::setImagePath("");
    }
};

struct TimelineRow {
    // finishAt is when the game's finish call comes, and time is how long runUntil steps. A
    // negative drawnAlpha checks only that the alpha is at most 0.
    const char* name;
    float finishAt;
    float time;
    std::optional<float> drawnAlpha;  // none: the logo is no longer drawn
};

TEST_F(TavixSplashTest, FadeTimelineFollowsTheFirstDrawnFrame) {
    // With finish at 0.5, the logo fades in over one second, holds to 2, and is gone by 3. With
    // finish at 4, it is at or below 0 at 3 and fades from full only after finish: 0.75 at 4.25, 0
    // at 5.
    const TimelineRow rows[] = {
        {"early game: fading in", 0.5f, 0.5f, 0.5f},
        {"early game: full at one second", 0.5f, 1.0f, 1.0f},
        {"early game: holds until two seconds", 0.5f, 2.0f, 1.0f},
        {"early game: half faded", 0.5f, 2.5f, 0.5f},
        {"early game: faded out at three seconds", 0.5f, 3.0f, 0.0f},
        {"early game: gone after three seconds", 0.5f, 3.25f, std::nullopt},
        {"late game: invisible after two seconds", 4.0f, 3.0f, -1.0f},
        {"late game: back at full alpha, fading", 4.0f, 4.25f, 0.75f},
        {"late game: faded out at five seconds", 4.0f, 5.0f, 0.0f},
        {"late game: gone after five seconds", 4.0f, 5.25f, std::nullopt},
    };
    // Value 1 sets only the show bit.
    setOptionString("tavix.logo", "1");
    for (const TimelineRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a new splash, because the clock carries over from draw to draw.
        TavixSplash splash;
        // A null context still runs the clock, so the timeline needs no GL.
        runUntil(splash, nullptr, row.finishAt, row.time);
        if (row.drawnAlpha) {
            EXPECT_FLOAT_EQ(splash.elapsed(), row.time);
            if (*row.drawnAlpha >= 0) {
                EXPECT_FLOAT_EQ(splash.drawnAlpha(), *row.drawnAlpha);
            } else {
                EXPECT_LE(splash.drawnAlpha(), 0.0f);
            }
        } else {
            EXPECT_LT(splash.elapsed(), row.time) << "a hidden logo's clock stands still";
        }
    }
}

TEST_F(TavixSplashTest, OptionReadsShowAndKeepBits) {
    // Without the option the bits read 0 and the clock reads -1.
    EXPECT_EQ(TavixSplash().options(), 0);
    EXPECT_FLOAT_EQ(TavixSplash().elapsed(), -1.0f);
    // Value 3 sets both bits. The clock starts at 0 with alpha 0, and the background is cleared.
    setOptionString("tavix.logo", "3");
    TavixSplash splash;
    EXPECT_EQ(splash.options(), 3);
    EXPECT_FLOAT_EQ(splash.elapsed(), 0.0f);
    EXPECT_FLOAT_EQ(splash.alpha(), 0.0f);
    EXPECT_TRUE(splash.clearsBackground());
}

TEST_F(TavixSplashTest, QuadKeepsTheLogosAspectOnScreen) {
    TavixSplash splash;
    // Quad values are in units where the screen spans 2 (the corner test's quadX of -1 is the left
    // edge). 0.45 of 2048 / 2 gives 460.8 pixels and 0.3 of 1536 / 2 gives 230.4 pixels, the same
    // 2:1 as 400 x 200. quadX and quadY are minus half the size, which centres the quad.
    splash.layoutQuad(400, 200, 2048, 1536);
    EXPECT_FLOAT_EQ(splash.quadWidth(), 0.45f);
    EXPECT_FLOAT_EQ(splash.quadHeight(), 0.3f);
    EXPECT_FLOAT_EQ(splash.quadX(), -0.225f);
    EXPECT_FLOAT_EQ(splash.quadY(), -0.15f);
    // On the turned screen, 0.6 of 1536 / 2 and 0.225 of 2048 / 2 give the same 460.8 x 230.4
    // pixels.
    splash.layoutQuad(400, 200, 1536, 2048);
    EXPECT_FLOAT_EQ(splash.quadWidth(), 0.6f);
    EXPECT_FLOAT_EQ(splash.quadHeight(), 0.225f);
}

// A main context whose default framebuffer renders into a texture of the screen's size.
class TavixSplashGLTest : public TavixSplashTest {
protected:
    void SetUp() override {
        TavixSplashTest::SetUp();
        // The context is made current before any GLState call, so those calls act on it.
        context = std::make_unique<GLContext>(nullptr, GLContext::kKindMain);
        context->makeCurrent();
        colour = GLState::genTexture();
        GLState::bindTexture(GL_TEXTURE_2D, colour);
        // The texture is allocated with no data. Once attached, it is where the default
        // framebuffer's pixels land.
        GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kScreenWidth, kScreenHeight, 0, GL_RGBA,
                            GL_UNSIGNED_BYTE, nullptr);
        GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
        GLState::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        GLState::bindTexture(GL_TEXTURE_2D, 0);
        GLState::viewport(0, 0, kScreenWidth, kScreenHeight);
    }
    void TearDown() override {
        // The splash is destroyed first, while its context still exists. The colour texture is
        // deleted with the context current, and only then does the context go.
        splash.reset();
        if (context) {
            context->makeCurrent();
            GLState::deleteTexture(colour);
        }
        context.reset();
        TavixSplashTest::TearDown();
    }

    // What the game leaves on screen each frame.
    void fillScreen(Pixel color) {
        // Each frame the game is taken to draw nothing but a full-screen clear in this colour.
        GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
        GLState::clearColor(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f);
        GLState::clear(GL_COLOR_BUFFER_BIT);
    }
    Pixel readPixel(int x, int y) {
        // The framebuffer bound before the read is put back afterwards, so reading does not change
        // the state the other tests compare.
        const GLuint bound = GLState::current()->framebuffer;
        GLState::bindFramebuffer(GL_FRAMEBUFFER, context->getDefaultFramebuffer());
        std::array<uint8_t, 4> bytes{};
        // readPixels counts y from the bottom row, so (28, 4) lies near the lower-left corner.
        GLState::readPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        GLState::bindFramebuffer(GL_FRAMEBUFFER, bound);
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    Pixel middle() { return readPixel(kScreenWidth / 2, kScreenHeight / 2); }

    std::unique_ptr<GLContext> context;
    std::unique_ptr<TavixSplash> splash;
    GLuint colour = 0;
};

TEST_F(TavixSplashGLTest, WithoutTheOptionNothingIsDrawnOrCreated) {
    // Without tavix.logo, a draw must create no GL objects, issue no draw call, and leave the
    // game's blue untouched.
    splash = std::make_unique<TavixSplash>();
    fillScreen(kBlue);
    const uint32_t drawCalls = GLState::drawCallCount;
    splash->draw(context.get(), 1.0f);
    EXPECT_FALSE(splash->hasGLObjects());
    EXPECT_EQ(GLState::drawCallCount, drawCalls);
    EXPECT_TRUE(near(middle(), kBlue));
}

TEST_F(TavixSplashGLTest, LogoShowsInTheMiddleAndLeavesTheGameAfterItHid) {
    // After a full second the logo is at full alpha, the badge is in the middle, and the corner is
    // cleared to transparent black.
    setOptionString("tavix.logo", "1");
    splash = std::make_unique<TavixSplash>();
    fillScreen(kBlue);
    splash->draw(context.get(), 1.0f);
    EXPECT_TRUE(near(middle(), kTeal)) << "the badge at full alpha";
    EXPECT_TRUE(near(readPixel(2, 2), {0, 0, 0, 0})) << "the screen is cleared around the logo";
    EXPECT_TRUE(splash->hasGLObjects());

    splash->finish();
    fillScreen(kBlue);
    splash->draw(context.get(), 0.5f);  // elapsed 1.5: still held
    EXPECT_TRUE(near(middle(), kTeal));
    fillScreen(kBlue);
    splash->draw(context.get(), 0.5f);  // elapsed 2
    fillScreen(kBlue);
    splash->draw(context.get(), 0.5f);  // alpha 0.5 over the cleared screen
    // Half of the teal (30, 136, 168, 255) over transparent black: 15, 68, 84, and 127.5 rounded
    // to 128.
    EXPECT_TRUE(near(middle(), {15, 68, 84, 128}, 4));
    // These four draws take the clock past 3. The logo stops drawing, releases its objects and
    // leaves the game's blue.
    for (int frame = 0; frame < 4; ++frame) {
        fillScreen(kBlue);
        splash->draw(context.get(), 0.5f);
    }
    EXPECT_FALSE(splash->drewLastFrame());
    EXPECT_FALSE(splash->hasGLObjects()) << "a finished logo lets its objects go";
    EXPECT_TRUE(near(middle(), kBlue));
}

TEST_F(TavixSplashGLTest, KeptLogoReturnsAfterResumeInTheCornerOverTheGame) {
    // Bit 1, value 2, is the keep bit. After pause and resume the logo returns in the lower-left
    // corner and no longer clears the screen.
    setOptionString("tavix.logo", "3");
    splash = std::make_unique<TavixSplash>();
    splash->draw(context.get(), 1.0f);
    splash->finish();
    splash->pause();
    splash->resume();
    EXPECT_FALSE(splash->clearsBackground());
    EXPECT_FLOAT_EQ(splash->quadX(), -1.0f);
    EXPECT_FLOAT_EQ(splash->quadY(), -1.0f);
    // The game's blend function replaces; the logo still blends its premultiplied picture over the game.
    GLState::blendFunc(GL_ONE, GL_ZERO);
    fillScreen(kBlue);
    splash->draw(context.get(), 0.5f);  // elapsed past the hold: alpha 0.5
    // Half the teal plus half the blue beneath gives 15, 68, and 84 + 127.5 = 211, with alpha 128
    // + 127.5 = 255.
    EXPECT_FLOAT_EQ(splash->drawnAlpha(), 0.5f);
    // Image point (128, 110) is badge: on screen at 128/256 of the quad's 57.6 pixels, 18/128 of its
    // 28.8 pixels above the bottom.
    EXPECT_TRUE(near(readPixel(28, 4), {15, 68, 211, 255}, 4));
    EXPECT_TRUE(near(readPixel(200, 150), kBlue)) << "no clear after a resume";
    // The game's replacing blend function must survive the logo's own blending.
    EXPECT_EQ(GLState::current()->blendSrcRGB, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(GLState::current()->blendDstRGB, static_cast<GLenum>(GL_ZERO));
    // Four more draws end the fade. With bit 1 set, the objects stay even though nothing is drawn.
    for (int frame = 0; frame < 4; ++frame) {
        splash->draw(context.get(), 0.5f);
    }
    EXPECT_FALSE(splash->drewLastFrame());
    EXPECT_TRUE(splash->hasGLObjects()) << "bit 1 keeps the objects";
}

struct MirrorRecord {
    // These are the mirror's items a logo draw may change. Unit 0's texture and the active unit's
    // texture are both kept, because the state test leaves unit 2 active.
    uint32_t activeUnit;
    GLuint unit0Texture;
    GLuint activeTexture;
    GLuint arrayBuffer;
    GLuint framebuffer;
    GLuint program;
    bool blend, depthTest, stencilTest;
    GLenum blendSrcRGB, blendDstRGB, blendSrcAlpha, blendDstAlpha;
    std::array<GLfloat, 4> clearColor;
    std::array<GLint, 4> viewport;
    VertexAttribState attrib0, attrib1;
};

MirrorRecord mirrorRecord() {
    const GLState& s = *GLState::current();
    // With unit 2 active, units[s.activeUnit] reads unit 2's binding, not unit 0's.
    return {s.activeUnit,
            s.units[0].texture2D,
            s.units[s.activeUnit].texture2D,
            s.arrayBuffer,
            s.framebuffer,
            s.program,
            s.blend,
            s.depthTest,
            s.stencilTest,
            s.blendSrcRGB,
            s.blendDstRGB,
            s.blendSrcAlpha,
            s.blendDstAlpha,
            s.clearColorValue,
            s.viewportBox,
            s.vertexAttribs[0],
            s.vertexAttribs[1]};
}

// The attribute is compared field by field, so a failure names the field that changed.
void expectSameAttrib(const VertexAttribState& a, const VertexAttribState& b) {
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.normalized, b.normalized);
    EXPECT_EQ(a.stride, b.stride);
    EXPECT_EQ(a.pointer, b.pointer);
    EXPECT_EQ(a.buffer, b.buffer);
}

void expectSameMirror(const MirrorRecord& a, const MirrorRecord& b) {
    EXPECT_EQ(a.activeUnit, b.activeUnit);
    EXPECT_EQ(a.unit0Texture, b.unit0Texture);
    EXPECT_EQ(a.activeTexture, b.activeTexture);
    EXPECT_EQ(a.arrayBuffer, b.arrayBuffer);
    EXPECT_EQ(a.framebuffer, b.framebuffer);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.depthTest, b.depthTest);
    EXPECT_EQ(a.stencilTest, b.stencilTest);
    EXPECT_EQ(a.blendSrcRGB, b.blendSrcRGB);
    EXPECT_EQ(a.blendDstRGB, b.blendDstRGB);
    EXPECT_EQ(a.blendSrcAlpha, b.blendSrcAlpha);
    EXPECT_EQ(a.blendDstAlpha, b.blendDstAlpha);
    EXPECT_EQ(a.clearColor, b.clearColor);
    EXPECT_EQ(a.viewport, b.viewport);
    expectSameAttrib(a.attrib0, b.attrib0);
    expectSameAttrib(a.attrib1, b.attrib1);
}

// What GL itself reports for the main items.
std::array<GLint, 14> glRecord() {
    // Eleven queries fill fourteen slots: GL_VIEWPORT writes four values, at indexes 10 to 13.
    std::array<GLint, 14> values{};
    GLState::getIntegerv(GL_ACTIVE_TEXTURE, &values[0]);
    GLState::getIntegerv(GL_CURRENT_PROGRAM, &values[1]);
    GLState::getIntegerv(GL_ARRAY_BUFFER_BINDING, &values[2]);
    GLState::getIntegerv(GL_FRAMEBUFFER_BINDING, &values[3]);
    GLState::getIntegerv(GL_TEXTURE_BINDING_2D, &values[4]);
    GLState::getIntegerv(GL_BLEND, &values[5]);
    GLState::getIntegerv(GL_DEPTH_TEST, &values[6]);
    GLState::getIntegerv(GL_STENCIL_TEST, &values[7]);
    GLState::getIntegerv(GL_BLEND_SRC_RGB, &values[8]);
    GLState::getIntegerv(GL_BLEND_DST_RGB, &values[9]);
    GLState::getIntegerv(GL_VIEWPORT, &values[10]);
    return values;
}

TEST_F(TavixSplashGLTest, GLStateIsTheSameBeforeAndAfterTheLogoDraws) {
    setOptionString("tavix.logo", "1");
    splash = std::make_unique<TavixSplash>();
    // A game's state that differs from the logo's everywhere the logo draws.
    const GLuint gameTexture0 = GLState::genTexture();
    const GLuint gameTexture2 = GLState::genTexture();
    GLState::bindTexture(GL_TEXTURE_2D, gameTexture0);
    GLState::activeTexture(GL_TEXTURE2);
    GLState::bindTexture(GL_TEXTURE_2D, gameTexture2);
    const GLuint gameBuffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, gameBuffer);
    GLState::enableVertexAttribArray(0);
    GLState::vertexAttribPointer(0, 3, GL_UNSIGNED_BYTE, GL_TRUE, 8, reinterpret_cast<const void*>(4));
    GLState::disableVertexAttribArray(1);
    const GLuint gameFramebuffer = GLState::genFramebuffer();
    GLState::bindFramebuffer(GL_FRAMEBUFFER, gameFramebuffer);
    GLState::disable(GL_BLEND);
    GLState::enable(GL_DEPTH_TEST);
    GLState::enable(GL_STENCIL_TEST);
    GLState::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLState::clearColor(0.25f, 0.5f, 0.75f, 1.0f);
    GLState::viewport(3, 4, 50, 60);

    // The first frame creates the logo's objects and the second reuses them; both must restore
    // every item.
    for (const char* frame : {"frame that makes the objects", "frame that reuses them"}) {
        SCOPED_TRACE(frame);
        const MirrorRecord mirrorBefore = mirrorRecord();
        const std::array<GLint, 14> glBefore = glRecord();
        splash->draw(context.get(), 0.5f);
        ASSERT_TRUE(splash->drewLastFrame());
        expectSameMirror(mirrorRecord(), mirrorBefore);
        EXPECT_EQ(glRecord(), glBefore);
        EXPECT_EQ(GLState::getError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Unit 0 must still hold the game's texture, although unit 2 was active throughout.
    GLState::activeTexture(GL_TEXTURE0);
    GLint unit0 = 0;
    GLState::getIntegerv(GL_TEXTURE_BINDING_2D, &unit0);
    EXPECT_EQ(static_cast<GLuint>(unit0), gameTexture0) << "unit 0 holds the game's texture again";

    GLState::bindFramebuffer(GL_FRAMEBUFFER, 0);
    GLState::deleteFramebuffer(gameFramebuffer);
    GLState::deleteBuffer(gameBuffer);
    GLState::deleteTexture(gameTexture0);
    GLState::deleteTexture(gameTexture2);
}

// Games often unbind the array buffer once their pointers are set: the logo's restore must not
// leave the game's attribute pointing into no buffer (its offset would then be read as an address).
TEST_F(TavixSplashGLTest, GameAttributeKeepsItsBufferWhenNoArrayBufferIsBound) {
    // The attribute is set up while the game's buffer is bound, and then the array buffer is
    // unbound.
    setOptionString("tavix.logo", "1");
    splash = std::make_unique<TavixSplash>();
    const GLuint gameBuffer = GLState::genBuffer();
    GLState::bindBuffer(GL_ARRAY_BUFFER, gameBuffer);
    GLState::enableVertexAttribArray(0);
    GLState::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(4));
    GLState::bindBuffer(GL_ARRAY_BUFFER, 0);
    for (const char* frame : {"frame that makes the objects", "frame that reuses them"}) {
        SCOPED_TRACE(frame);
        splash->draw(context.get(), 0.5f);
        ASSERT_TRUE(splash->drewLastFrame());
        GLint attribBuffer = 0;
        // This asks the driver directly, not only the mirror, which buffer attribute 0 reads from.
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
        EXPECT_EQ(static_cast<GLuint>(attribBuffer), gameBuffer);
        EXPECT_EQ(GLState::current()->vertexAttribs[0].buffer, gameBuffer);
        // The array buffer binding must be back at 0, in GL and in the mirror alike.
        GLint arrayBuffer = -1;
        GLState::getIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        EXPECT_EQ(arrayBuffer, 0);
        EXPECT_EQ(GLState::current()->arrayBuffer, 0u);
    }
    GLState::deleteBuffer(gameBuffer);
}

}  // namespace
}  // namespace tavix
