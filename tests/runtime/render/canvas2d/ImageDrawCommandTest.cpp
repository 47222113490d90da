// Image draws queued in a canvas frame, drawn by the GL vector back end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/render/canvas2d/ImageDrawCommand.h"
#include "runtime/render/gl/PixelTexture.h"
#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

// Many drivers give a deleted texture's name to the next texture made; Mesa does so when asked,
// before its first display opens (so for the whole program).
const bool kNamesReused = setenv("force_gl_names_reuse", "true", 0) == 0;

using ImageDrawCommandGL = vectortest::VectorGLTest;
using test::colorNear;

constexpr uint8_t kRed[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
constexpr uint8_t kGreen[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};

void quad(Vertex (&corners)[4], float x, float y, float w, float h) {
    corners[0] = {x, y + h, 0, 1};
    corners[1] = {x, y, 0, 0};
    corners[2] = {x + w, y + h, 1, 1};
    corners[3] = {x + w, y, 1, 0};
}

// Draws an image of its own, then makes a green texture as the image cache does (giving the unit
// back what it had bound) and draws that: a command that draws several pictures in turn.
class OwnThenMadeTexture final : public QueuedDrawCommand {
public:
    OwnThenMadeTexture(GLuint own, GLuint& made) : m_made(made) {
        Vertex corners[4];
        quad(corners, 0, 0, 100, 100);
        m_own = ImageDrawCommand::ofOwnTexture(own, corners);
    }
    ~OwnThenMadeTexture() override { GLState::deleteTexture(m_made); }
    void draw(QuadTarget& target) override {
        m_own->draw(target);
        m_own.reset();
        const GLuint kept = GLState::getBoundTexture(GL_TEXTURE0, GL_TEXTURE_2D);
        m_made = makePixelTexture(2, 2, kGreen, GL_NEAREST);
        GLState::bindTexture(GL_TEXTURE_2D, kept);
        Vertex corners[4];
        quad(corners, 100, 0, 100, 100);
        target.drawQuad(m_made, corners);
    }

private:
    std::unique_ptr<ImageDrawCommand> m_own;
    GLuint& m_made;
};

// The texture of its own is deleted once drawn; GL may give its name to the next texture made,
// which must then be bound for its draw, not taken as bound already (it drew black).
TEST_F(ImageDrawCommandGL, OwnTextureDeletedAfterItsDrawLeavesNoStaleBinding) {
    const GLuint own = makePixelTexture(2, 2, kRed, GL_NEAREST);
    GLState::bindTexture(GL_TEXTURE_2D, 0);
    GLuint made = 0;
    renderer->image(std::make_unique<OwnThenMadeTexture>(own, made));
    draw();
    EXPECT_TRUE(kNamesReused);
    EXPECT_EQ(made, own) << "the GL gave the deleted name again (else this shows nothing)";
    EXPECT_TRUE(colorNear(pixel(50, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(150, 50), {0, 255, 0, 255}));
}

}  // namespace
}  // namespace tavix
