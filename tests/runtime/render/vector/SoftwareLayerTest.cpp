// Small plain-colour shapes drawn on the CPU into the software layer, against the same shapes drawn
// by GL, on llvmpipe with pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using test::colorNear;
using vectortest::kHeight;
using vectortest::kWidth;
using vectortest::QuadCommand;
using vectortest::VectorGLTest;

constexpr float kSoftwareLayerPi = 3.14159265358979323846f;

class SoftwareLayerTest : public VectorGLTest {
protected:
    // The scene drawn by GL and then on the CPU, both over a clear target.
    void drawBoth(const std::function<void()>& scene, std::vector<uint8_t>& gl, std::vector<uint8_t>& cpu) {
        for (bool software : {false, true}) {
            GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            GLState::clear(GL_COLOR_BUFFER_BIT);
            backend().setSoftwareRaster(software);
            scene();
            if (software) {
                EXPECT_LE(backend().callCount(), 1u) << "the shapes went to the layer";
            }
            draw();
            (software ? cpu : gl) = readAll();
        }
    }
    void star(float x, float y, float r) {
        renderer->beginPath();
        for (int i = 0; i < 5; ++i) {
            const float a = static_cast<float>(i) * 4 * kSoftwareLayerPi / 5;
            const float px = x + r * std::cos(a), py = y + r * std::sin(a);
            i == 0 ? renderer->moveTo(px, py) : renderer->lineTo(px, py);
        }
        renderer->closePath();
        renderer->fill();
    }
    void polyline(float x, float y, float r) {
        renderer->beginPath();
        renderer->moveTo(x - r, y + r * 0.5f);
        renderer->lineTo(x - r * 0.2f, y - r);
        renderer->lineTo(x + r, y + r * 0.6f);
        renderer->stroke();
    }
};

// Every kind of shape the layer takes, opaque and translucent, on whole and fractional pixels;
// coverage comes out of another method on either side, so edges may differ a little, and nothing
// more: a pixel of a shape in the wrong place, a missing join or a wrong colour shows.
TEST_F(SoftwareLayerTest, ShapesMatchTheirGlDrawing) {
    const struct {
        const char* name;
        std::function<void()> scene;
    } kScenes[] = {
        {"discs",
         [this] {
             const float radii[] = {0.7f, 3.2f, 6, 11.3f, 21.6f};
             for (int i = 0; i < 5; ++i) {
                 fillColour(0.8f, 0.2f, 0.1f, i % 2 ? 0.6f : 1);
                 renderer->beginPath();
                 renderer->arc(20 + static_cast<float>(i) * 35.3f, 40.6f, radii[i], 0, kSoftwareLayerPi * 2, Winding::Clockwise);
                 renderer->fill();
             }
         }},
        {"rectangles",
         [this] {
             fillColour(0.1f, 0.5f, 0.7f, 1);
             renderer->fillRect(10, 10, 60, 40);
             fillColour(0.2f, 0.6f, 0.3f, 0.6f);
             renderer->fillRect(40.5f, 30.25f, 60.3f, 40.6f);
             renderer->fillRect(120.2f, 20, 0.4f, 50);
             renderer->fillRect(150, 90, -20.5f, -30.5f);
         }},
        {"stars and a concave fill",
         [this] {
             fillColour(0.5f, 0.3f, 0.7f, 1);
             star(40, 40, 30);
             fillColour(0.9f, 0.6f, 0.1f, 0.7f);
             star(100.4f, 70.7f, 12);
             renderer->beginPath();
             renderer->moveTo(130, 10);
             renderer->lineTo(190, 10);
             renderer->lineTo(190, 30);
             renderer->lineTo(150, 30);
             renderer->lineTo(150, 90);
             renderer->lineTo(130, 90);
             renderer->closePath();
             renderer->fill();
         }},
        {"strokes, joins and caps",
         [this] {
             const LineJoin joins[] = {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel};
             const LineCap caps[] = {LineCap::Butt, LineCap::Round, LineCap::Square};
             for (int i = 0; i < 9; ++i) {
                 renderer->strokeColor({0.2f, 0.3f, 0.4f, i % 2 ? 0.5f : 1});
                 renderer->strokeWidth(i < 3 ? 1.0f : i < 6 ? 2.5f : 8.0f);
                 renderer->lineJoin(joins[i % 3]);
                 renderer->lineCap(caps[i / 3]);
                 polyline(20 + static_cast<float>(i % 3) * 60, 25 + static_cast<float>(i / 3) * 45, 14.3f);
             }
             renderer->strokeWidth(3);
             renderer->strokeRect(170.5f, 100.5f, 20, 30);
         }},
    };
    for (const auto& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        std::vector<uint8_t> gl, cpu;
        drawBoth(scene.scene, gl, cpu);
        int drawn = 0, apart = 0, far = 0;
        for (size_t i = 0; i < gl.size(); i += 4) {
            int most = 0;
            for (size_t c = 0; c < 4; ++c) {
                most = std::max(most, std::abs(static_cast<int>(gl[i + c]) - static_cast<int>(cpu[i + c])));
            }
            drawn += gl[i + 3] > 0 || cpu[i + 3] > 0;
            apart += most > 40;
            far += most > 128;
        }
        EXPECT_GT(drawn, 300);
        EXPECT_LE(apart, drawn / 50) << apart << " of " << drawn << " pixels differ by more than 40";
        EXPECT_LE(far, 3) << far << " pixels differ by more than half";
    }
}

// Translucent shapes blend one after another where they overlap, as the canvas draws each in turn.
TEST_F(SoftwareLayerTest, TranslucentShapesBlendInTurn) {
    backend().setSoftwareRaster(true);
    fillColour(1, 0, 0, 0.5f);
    renderer->fillRect(10, 10, 40, 40);
    fillColour(0, 0, 1, 0.5f);
    renderer->fillRect(30, 30, 40, 40);
    draw();
    EXPECT_TRUE(colorNear(pixel(20, 20), {128, 0, 0, 128}));
    // Blue at half over red at half: (0.25, 0, 0.5) premultiplied, alpha 0.75.
    EXPECT_TRUE(colorNear(pixel(40, 40), {64, 0, 128, 191}));
    EXPECT_TRUE(colorNear(pixel(60, 60), {0, 0, 128, 128}));
    EXPECT_TRUE(colorNear(pixel(5, 5), {0, 0, 0, 0}));
}

// The layer holds a view-sized block of pixels (4 bytes each) only while shapes are drawn frame
// after frame: a canvas that drew shapes once, or has stopped, gives it back. It was held for the
// canvas's life from the first shape on.
TEST_F(SoftwareLayerTest, PixelsAreHeldOnlyWhileShapesAreDrawnFrameAfterFrame) {
    backend().setSoftwareRaster(true);
    const size_t view = static_cast<size_t>(kWidth) * kHeight * 4;
    const struct {
        bool shapes;
        size_t held;
    } frames[] = {{true, 0}, {false, 0}, {true, 0}, {true, view}, {true, view}, {false, 0}, {true, 0}};
    int index = 0;
    for (const auto& frame : frames) {
        SCOPED_TRACE("frame " + std::to_string(index++));
        GLState::bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GLState::clear(GL_COLOR_BUFFER_BIT);
        if (frame.shapes) {
            fillColour(1, 0, 0, 1);
            renderer->fillRect(10, 10, 20, 20);
        }
        draw();
        EXPECT_EQ(backend().softwareLayer().heldBytes(), frame.held);
        EXPECT_TRUE(colorNear(pixel(20, 20), frame.shapes ? std::array<int, 4>{255, 0, 0, 255}
                                                          : std::array<int, 4>{0, 0, 0, 0}));
    }
}

// Shapes on the CPU and draws GL makes (an image, a gradient, a clip) stay in the order they came,
// also where shapes go back to the CPU once the clip has ended.
TEST_F(SoftwareLayerTest, DrawsKeepTheirOrderAcrossTheLayer) {
    backend().setSoftwareRaster(true);
    const uint8_t texels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const int image = backend().createTexture(TextureRGBA, 2, 2, TextureNearest | TexturePremultiplied, texels);
    fillColour(0, 0, 1, 1);
    renderer->fillRect(0, 0, 100, 100);
    renderer->image(std::make_unique<QuadCommand>(backend().textureName(image), 25, 25, 50, 50));
    fillColour(0, 1, 0, 1);
    renderer->beginPath();
    renderer->arc(50, 50, 8, 0, kSoftwareLayerPi * 2, Winding::Clockwise);
    renderer->fill();
    renderer->fillPaint(renderer->linearGradient({{0, {1, 1, 0, 1}}, {1, {1, 1, 0, 1}}}, 0, 0, 10, 0));
    renderer->fillRect(45, 20, 10, 20);
    renderer->save();
    renderer->beginPath();
    renderer->rect(120, 0, 40, 40);
    renderer->clip();
    fillColour(1, 0, 1, 1);
    renderer->fillRect(100, 0, 100, 100);
    EXPECT_TRUE(backend().softwareLayer().empty()) << "inside a clip shapes go to GL";
    renderer->restore();
    fillColour(0, 1, 1, 1);
    renderer->fillRect(150, 30, 20, 20);
    EXPECT_FALSE(backend().softwareLayer().empty()) << "after the clip ends they go to the CPU again";
    draw();
    EXPECT_TRUE(colorNear(pixel(10, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(30, 30), {255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(50, 50), {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(50, 30), {255, 255, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(130, 10), {255, 0, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(110, 10), {0, 0, 0, 0})) << "outside the clip";
    EXPECT_TRUE(colorNear(pixel(155, 35), {0, 255, 255, 255}));
    EXPECT_TRUE(colorNear(pixel(165, 60), {0, 0, 0, 0}));
}

// Shapes across the canvas's edge keep their part inside; shapes too large for the layer and paints
// it does not take still draw.
TEST_F(SoftwareLayerTest, EdgesLargeShapesAndOtherPaintsStillDraw) {
    backend().setSoftwareRaster(true);
    fillColour(0, 0, 1, 1);
    star(100, 75, 400);
    fillColour(0, 1, 0, 1);
    renderer->beginPath();
    renderer->arc(-5, 75, 20, 0, kSoftwareLayerPi * 2, Winding::Clockwise);
    renderer->fill();
    renderer->fillRect(190, -10, 50, 30);
    draw();
    EXPECT_TRUE(colorNear(pixel(5, 75), {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(195, 5), {0, 255, 0, 255}));
    EXPECT_TRUE(colorNear(pixel(100, 75), {0, 0, 255, 255})) << "a star far larger than the canvas";
    EXPECT_TRUE(colorNear(pixel(30, 75), {0, 0, 255, 255}));
}

}  // namespace
}  // namespace tavix
