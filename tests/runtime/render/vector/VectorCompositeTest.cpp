// Composite operations over the whole canvas: the operations that clear where a draw puts nothing
// ("copy", "source-in", "source-out", "destination-in", "destination-atop") act on every pixel,
// inside a clip only on the clip's, whatever draws (fills, concave fills, strokes, images).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "tests/runtime/render/vector/VectorGLFixture.h"

namespace tavix {
namespace {

using test::colorNear;
using vectortest::kHeight;
using vectortest::kWidth;
using vectortest::QuadCommand;
using vectortest::VectorGLTest;

constexpr std::array<int, 4> kBlue{0, 0, 255, 255};
constexpr std::array<int, 4> kNothing{0, 0, 0, 0};

// Half-transparent red drawn with each operation over opaque blue: what lies under the shape.
struct Operation {
    const char* name;
    int index;
    std::array<int, 4> under;
    bool clearsOutside;
};
const Operation kOperations[] = {
    {"source-over", 0, {128, 0, 128, 255}, false},
    {"source-in", 1, {128, 0, 0, 128}, true},
    {"source-out", 2, {0, 0, 0, 0}, true},
    {"source-atop", 3, {128, 0, 128, 255}, false},
    {"destination-over", 4, {0, 0, 255, 255}, false},
    {"destination-in", 5, {0, 0, 128, 128}, true},
    {"destination-out", 6, {0, 0, 128, 128}, false},
    {"destination-atop", 7, {0, 0, 128, 128}, true},
    {"lighter", 8, {128, 0, 255, 255}, false},
    {"copy", 9, {128, 0, 0, 128}, true},
    {"xor", 10, {0, 0, 128, 128}, false},
    // Pixels written back replace only their own rectangle.
    {"replace where drawn", CompositeState::kReplaceWhereDrawn, {128, 0, 0, 128}, false},
};

class WholeCanvasTest : public VectorGLTest {
protected:
    void SetUp() override {
        VectorGLTest::SetUp();
        const uint8_t halfRed[16] = {128, 0, 0, 128, 128, 0, 0, 128, 128, 0, 0, 128, 128, 0, 0, 128};
        image = backend().createTexture(TextureRGBA, 2, 2, TextureNearest | TexturePremultiplied, halfRed);
    }
    void blueCanvas() {
        renderer->globalCompositeOperation(0);
        fillColour(0, 0, 1, 1);
        renderer->fillRect(0, 0, kWidth, kHeight);
    }
    int image = 0;
};

// Each way of drawing puts half-transparent red over (80..120, 55..95), where (100, 75) lies.
struct Shape {
    const char* name;
    std::function<void(VectorContext&, GLuint)> draw;
};
const Shape kShapes[] = {
    {"fillRect", [](VectorContext& r, GLuint) { r.fillRect(80, 55, 40, 40); }},
    {"concave fill",
     [](VectorContext& r, GLuint) {
         // An L whose notch (112, 60) stays outside.
         r.beginPath();
         r.moveTo(80, 55);
         r.lineTo(105, 55);
         r.lineTo(105, 80);
         r.lineTo(120, 80);
         r.lineTo(120, 95);
         r.lineTo(80, 95);
         r.closePath();
         r.fill();
     }},
    {"stroke",
     [](VectorContext& r, GLuint) {
         r.strokeColor({1, 0, 0, 0.5f});
         r.strokeWidth(20);
         r.beginPath();
         r.moveTo(80, 75);
         r.lineTo(120, 75);
         r.stroke();
     }},
    {"image", [](VectorContext& r,
                 GLuint texture) { r.image(std::make_unique<QuadCommand>(texture, 80, 55, 40, 40)); }},
};

TEST_F(WholeCanvasTest, OperationsThatClearWhereNothingIsDrawnActOnTheWholeCanvas) {
    for (const Shape& shape : kShapes) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(op.name) + " with " + shape.name);
            blueCanvas();
            renderer->globalCompositeOperation(op.index);
            fillColour(1, 0, 0, 0.5f);
            shape.draw(*renderer, backend().textureName(image));
            draw();
            EXPECT_TRUE(colorNear(pixel(100, 75), op.under)) << "under the shape";
            const auto outside = op.clearsOutside ? kNothing : kBlue;
            EXPECT_TRUE(colorNear(pixel(10, 10), outside)) << "far from the shape";
            EXPECT_TRUE(colorNear(pixel(195, 145), outside)) << "at the far corner";
            EXPECT_TRUE(colorNear(pixel(100, 45), outside)) << "just above the shape";
            if (std::string(shape.name) == "concave fill") {
                EXPECT_TRUE(colorNear(pixel(112, 62), outside)) << "in the notch, inside the bounds";
            }
        }
    }
}

// Inside a clip the operation clears up to the clip's edge; outside the clip nothing changes.
TEST_F(WholeCanvasTest, InsideAClipOnlyTheClipIsCleared) {
    for (const Shape& shape : kShapes) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(op.name) + " with " + shape.name + " inside a clip");
            blueCanvas();
            renderer->save();
            renderer->beginPath();
            renderer->rect(40, 30, 120, 90);
            renderer->clip();
            renderer->globalCompositeOperation(op.index);
            fillColour(1, 0, 0, 0.5f);
            shape.draw(*renderer, backend().textureName(image));
            renderer->restore();
            draw();
            EXPECT_TRUE(colorNear(pixel(100, 75), op.under)) << "under the shape";
            EXPECT_TRUE(colorNear(pixel(50, 40), op.clearsOutside ? kNothing : kBlue)) << "in the clip";
            EXPECT_TRUE(colorNear(pixel(10, 10), kBlue)) << "outside the clip";
            EXPECT_TRUE(colorNear(pixel(165, 75), kBlue)) << "just right of the clip";
        }
    }
}

// Blend modes mix each kind of draw with what is under it and leave every other pixel, inside a
// clip too; two draws in a row each mix with what the last left.
TEST_F(WholeCanvasTest, BlendModesMixEachDrawWithWhatIsUnderIt) {
    const struct {
        const char* name;
        int index;
        std::array<int, 4> under;
    } modes[] = {
        {"multiply", CompositeState::kFirstBlendMode, {0, 0, 128, 255}},
        {"screen", CompositeState::kFirstBlendMode + 1, {128, 0, 255, 255}},
        {"luminosity", CompositeState::kFirstBlendMode + 14, {27, 27, 255, 255}},
    };
    for (const Shape& shape : kShapes) {
        for (const auto& mode : modes) {
            for (bool clipped : {false, true}) {
                SCOPED_TRACE(std::string(mode.name) + " with " + shape.name + (clipped ? " inside a clip" : ""));
                blueCanvas();
                renderer->save();
                if (clipped) {
                    renderer->beginPath();
                    renderer->rect(40, 30, 120, 90);
                    renderer->clip();
                }
                renderer->globalCompositeOperation(mode.index);
                fillColour(1, 0, 0, 0.5f);
                shape.draw(*renderer, backend().textureName(image));
                renderer->restore();
                draw();
                EXPECT_TRUE(colorNear(pixel(100, 75), mode.under)) << "under the shape";
                EXPECT_TRUE(colorNear(pixel(50, 40), kBlue)) << "beside the shape";
                EXPECT_TRUE(colorNear(pixel(10, 10), kBlue)) << "far from it";
            }
        }
    }
    blueCanvas();
    renderer->globalCompositeOperation(CompositeState::kFirstBlendMode + 1);
    fillColour(1, 0, 0, 0.5f);
    renderer->fillRect(80, 55, 40, 40);
    renderer->fillRect(80, 55, 40, 40);
    draw();
    EXPECT_TRUE(colorNear(pixel(100, 75), {191, 0, 255, 255})) << "screen twice";
}

// A blend mode reads and writes only what its draw reaches: each kind of draw, on a flipped target
// and not, followed by another draw overlapping it in part (which must mix with what the first
// left, not with a stale copy of it).
TEST_F(WholeCanvasTest, BlendModesReachOnlyWhatEachDrawCovers) {
    const std::array<int, 4> once{0, 0, 128, 255}, twice{0, 0, 64, 255};
    for (bool flip : {false, true}) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + (flip ? " flipped" : ""));
            blueCanvas();
            renderer->globalCompositeOperation(CompositeState::kFirstBlendMode);
            fillColour(1, 0, 0, 0.5f);
            renderer->save();
            // To (30..70, 15..55); an image command holds its own corners.
            renderer->translate(-50, -40);
            if (std::string(shape.name) == "image") {
                renderer->image(std::make_unique<QuadCommand>(backend().textureName(image), 30, 15, 40, 40));
            } else {
                shape.draw(*renderer, backend().textureName(image));
            }
            renderer->restore();
            renderer->fillRect(60, 38, 40, 37);
            renderer->endFrame(flip);
            renderer->beginFrame(kWidth, kHeight, 1);
            const auto at = [&](int x, int y) { return pixel(x, flip ? kHeight - 1 - y : y); };
            EXPECT_TRUE(colorNear(at(40, 35), once)) << "the first draw alone";
            EXPECT_TRUE(colorNear(at(65, 42), twice)) << "both draws";
            EXPECT_TRUE(colorNear(at(90, 70), once)) << "the second draw alone";
            EXPECT_TRUE(colorNear(at(150, 120), kBlue)) << "beside them";
            EXPECT_TRUE(colorNear(at(40, 140), kBlue)) << "beside them, mirrored";
        }
    }
}

// Blended draws that do not meet are mixed together, and still look as if each was mixed in turn:
// a draw overlapping an earlier one mixes with what that one left, and an image between them keeps
// its place.
TEST_F(WholeCanvasTest, BlendedDrawsApartLookAsIfMixedInTurn) {
    const std::array<int, 4> once{0, 0, 128, 255}, twice{0, 0, 64, 255};
    blueCanvas();
    renderer->globalCompositeOperation(CompositeState::kFirstBlendMode);
    fillColour(1, 0, 0, 0.5f);
    for (int k = 0; k < 6; ++k) {
        renderer->fillRect(10 + 30.0f * static_cast<float>(k), 10, 20, 20);
    }
    renderer->image(std::make_unique<QuadCommand>(backend().textureName(image), 10, 50, 20, 20));
    renderer->beginPath();
    renderer->moveTo(50, 50);
    renderer->lineTo(80, 50);
    renderer->lineTo(80, 80);
    renderer->lineTo(65, 80);
    renderer->lineTo(65, 65);
    renderer->lineTo(50, 65);
    renderer->closePath();
    renderer->fill();
    renderer->fillRect(15, 15, 30, 10);
    renderer->fillRect(15, 55, 10, 10);
    draw();
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(colorNear(pixel(12 + 30 * k, 27), once)) << "rectangle " << k;
    }
    EXPECT_TRUE(colorNear(pixel(20, 20), twice)) << "the first rectangle and the one over it";
    EXPECT_TRUE(colorNear(pixel(42, 20), twice)) << "the second rectangle and the one over it";
    EXPECT_TRUE(colorNear(pixel(12, 52), once)) << "the image";
    EXPECT_TRUE(colorNear(pixel(20, 60), twice)) << "the image and the square over it";
    EXPECT_TRUE(colorNear(pixel(55, 55), once)) << "the concave fill";
    EXPECT_TRUE(colorNear(pixel(55, 75), kBlue)) << "its notch";
    EXPECT_TRUE(colorNear(pixel(35, 40), kBlue)) << "between the draws";
}

// Every draw acts on all that is there, also on draws of the same frame with the same operation
// and paint (they do not join into one call), and drawing goes on normally after it.
TEST_F(WholeCanvasTest, EachDrawActsOnAllDrawnBeforeIt) {
    blueCanvas();
    renderer->globalCompositeOperation(9);
    fillColour(1, 0, 0, 1);
    renderer->fillRect(10, 10, 40, 40);
    renderer->fillRect(100, 10, 40, 40);
    draw();
    EXPECT_TRUE(colorNear(pixel(30, 30), kNothing)) << "copy: the first rectangle is gone";
    EXPECT_TRUE(colorNear(pixel(120, 30), {255, 0, 0, 255})) << "copy: the second is all there is";

    blueCanvas();
    renderer->globalCompositeOperation(5);
    fillColour(0, 0, 0, 1);
    renderer->fillRect(20, 20, 100, 100);
    renderer->fillRect(60, 60, 100, 80);
    renderer->globalCompositeOperation(0);
    fillColour(0, 1, 0, 1);
    renderer->fillRect(0, 0, 10, 10);
    draw();
    EXPECT_TRUE(colorNear(pixel(80, 80), kBlue)) << "destination-in twice: the overlap stays";
    EXPECT_TRUE(colorNear(pixel(40, 40), kNothing)) << "only in the first rectangle";
    EXPECT_TRUE(colorNear(pixel(140, 120), kNothing)) << "only in the second rectangle";
    EXPECT_TRUE(colorNear(pixel(5, 5), {0, 255, 0, 255})) << "source-over afterwards";

    blueCanvas();
    renderer->globalCompositeOperation(9);
    const GLuint texture = backend().textureName(image);
    renderer->image(std::make_unique<QuadCommand>(texture, 10, 10, 40, 40));
    renderer->image(std::make_unique<QuadCommand>(texture, 100, 10, 40, 40));
    draw();
    EXPECT_TRUE(colorNear(pixel(30, 30), kNothing)) << "copy: the first image is gone";
    EXPECT_TRUE(colorNear(pixel(120, 30), {128, 0, 0, 128})) << "copy: the second image";
}

}  // namespace
}  // namespace tavix
