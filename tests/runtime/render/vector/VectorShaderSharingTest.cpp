// Renderers on one GL context drawing with one set of programs.
#include <gtest/gtest.h>

#include <memory>

#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using test::colorNear;
using vectortest::kHeight;
using vectortest::kWidth;
using vectortest::VectorGLTest;

// An id no context of this process takes.
constexpr int kContext = -4242;

class SharedPrograms : public VectorGLTest {
protected:
    std::unique_ptr<VectorContext> sharingRenderer() {
        auto made = createRenderer(VectorGLBackend::Antialias | VectorGLBackend::StencilStrokes, false, framebuffer,
                                   stencil, VectorShaderSet::sharedOn(kContext, true));
        static_cast<VectorGLBackend&>(made->backend()).setSoftwareRaster(false);
        return made;
    }
    // One frame of `on`, `width` x `height` canvas pixels over the whole target, filling a rectangle.
    static void fill(VectorContext& on, float width, float height, float x, float y) {
        on.beginFrame(width, height, 1);
        on.fillColor({0, 1, 0, 1});
        on.fillRect(x, y, 10, 10);
        on.endFrame(false);
    }
};

// Two canvases of different sizes take turns on the same programs: each still sets its own view
// size, and the one that built the programs can go while the other keeps drawing. The programs
// go with the last renderer.
TEST_F(SharedPrograms, RenderersTakeTurnsAndOutliveTheOneThatBuiltThem) {
    renderer->endFrame(false);
    auto first = sharingRenderer();
    auto second = sharingRenderer();
    std::shared_ptr<VectorShaderSet> set = VectorShaderSet::sharedOn(kContext, true);
    EXPECT_NE(set, VectorShaderSet::sharedOn(kContext + 1, true)) << "another context has its own";
    EXPECT_NE(set, VectorShaderSet::sharedOn(kContext, false));

    fill(*first, kWidth, kHeight, 20, 20);
    // Half the canvas size over the same target: canvas pixels are two target pixels.
    fill(*second, kWidth / 2.0f, kHeight / 2.0f, 50, 20);
    fill(*first, kWidth, kHeight, 20, 100);
    first.reset();
    fill(*second, kWidth / 2.0f, kHeight / 2.0f, 50, 60);

    const struct {
        int x, y;
        bool filled;
    } probes[] = {{25, 25, true}, {105, 45, true}, {25, 105, true}, {105, 125, true},
                  {55, 25, false}, {55, 65, false}};
    for (const auto& p : probes) {
        EXPECT_TRUE(colorNear(pixel(p.x, p.y), p.filled ? std::array<int, 4>{0, 255, 0, 255}
                                                        : std::array<int, 4>{0, 0, 0, 0}))
            << p.x << "," << p.y;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    FragmentRecord plain;
    const GLuint program = set->forRecord(plain)->program();
    ASSERT_TRUE(glIsProgram(program));
    second.reset();
    EXPECT_TRUE(glIsProgram(program)) << "still held here";
    GLState::useProgram(0);  // GL keeps a program in use past its deletion
    set.reset();
    EXPECT_FALSE(glIsProgram(program));
}

}  // namespace
}  // namespace tavix
