// Scenes that canvas 2D can draw as well, drawn both ways and compared: the display list on the
// screen, canvas 2D into a canvas-less context of the same size (its own rasteriser, its own image
// path). Both pictures are kept in the build folder (displaylist-vs-canvas-NAME-{list,canvas}.png).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "runtime/render/canvas2d/Canvas2dContext.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"

namespace tavix::displaylisttest {
namespace {

// Used to turn the nodes' degrees into the radians that the canvas's rotate and arc take.
constexpr float kPi = 3.14159265f;

// Each test builds one scene twice: as nodes on the stage, and as canvas 2D calls on a kSize ×
// kSize canvas. expectSame then compares the two pictures.
class CanvasComparison : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // The context has no canvas element. It is resized to the screen's size so that the two
        // images line up pixel for pixel.
        canvas = ObjectRef<Canvas2dContext>::adopt(new Canvas2dContext(nullptr));
        canvas->resize(kSize, kSize);
    }
    void TearDown() override {
        canvas.reset();
        RendererGLTest::TearDown();
    }
    // Bitmap data and the image under it, for drawImage.
    struct Picture {
        // Bitmap data id that the display list's bitmap nodes use.
        int32_t data;
        // The image behind that data, for the canvas's drawImage.
        Image* image;
    };
    Picture picture(int width, int height, const std::function<Pixel(int, int)>& colour) {
        // images.back() is taken right after imageData, so this relies on that call having
        // appended its image to `images`.
        const int32_t data = imageData(width, height, colour);
        return {data, images.back().get()};
    }
    Picture gradient() {
        return picture(16, 16, [](int x, int y) {
            // x * 16 + 8 runs from 8 to 248 over the 16 columns, so every pixel has its own
            // colour.
            return Pixel{static_cast<uint8_t>(x * 16 + 8), static_cast<uint8_t>(y * 16 + 8), 96, 255};
        });
    }
    Picture checker() {
        return picture(16, 16, [](int x, int y) {
            // 4-pixel squares that alternate between opaque white and half-transparent blue, so
            // blending with alpha is compared too.
            return (x / 4 + y / 4) % 2 ? Pixel{255, 255, 255, 255} : Pixel{0, 64, 255, 128};
        });
    }

    // The canvas, premultiplied as the screen holds it, top row first.
    oskit::gl::Image canvasPicture() {
        oskit::gl::Image image(kSize, kSize);
        // readPixels returns straight alpha, which is premultiplied here with rounding. Red 255 at
        // alpha 128 becomes (255 × 128 + 127) / 255 = 128.
        EXPECT_TRUE(canvas->readPixels(0, 0, kSize, kSize, image.rgba.data(), image.rgba.size()));
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            const int a = image.rgba[i + 3];
            for (size_t c = 0; c < 3; ++c) {
                image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * a + 127) / 255);
            }
        }
        // Reading the canvas may leave another GL context current, so the renderer's context is
        // made current again before the next render.
        renderer->glContext()->makeCurrent();
        return image;
    }

    // Renders the stage and compares it with what the canvas drew: at most `fraction` of the
    // pixels (the edges, where the two rasterisers cover pixels differently) may differ by more
    // than `tolerance`.
    void expectSame(const std::string& name, double fraction, int tolerance = 6) {
        render();
        const oskit::gl::Image list = screen();
        const oskit::gl::Image drawn = canvasPicture();
        // Both pictures are written to the working directory whether or not the comparison passes.
        writePng(std::filesystem::current_path() / ("displaylist-vs-canvas-" + name + "-list.png"), list);
        writePng(std::filesystem::current_path() / ("displaylist-vs-canvas-" + name + "-canvas.png"), drawn);
        const webgltest::ImageDifference difference = webgltest::compareImages(drawn, list, tolerance);
        EXPECT_TRUE(difference.within(fraction)) << name << ": " << difference.describe(tolerance);
        // Guards against both sides drawing nothing, in which case the images would match
        // trivially.
        EXPECT_GT(webgltest::distinctColours(list), 4u) << name << " drew nothing";
    }

    ObjectRef<Canvas2dContext> canvas;
};

TEST_F(CanvasComparison, AlphaScaleAndRotation) {
    const Picture back = gradient();
    const Picture squares = checker();
    BitmapNode* under = bitmap(*stage, back.data, 16, 16);
    under->setScaleX(4);
    under->setScaleY(4);
    ContainerNode* faded = container(*stage);
    faded->setAlpha(0.5f);
    BitmapNode* stretched = bitmap(*faded, squares.data, 16, 16);
    stretched->setX(8);
    stretched->setY(8);
    stretched->setWidth(32);
    stretched->setHeight(32);
    BitmapNode* turned = bitmap(*faded, back.data, 16, 16);
    turned->setX(44);
    turned->setY(30);
    turned->setRotation(30);
    turned->setScaleX(1.25f);

    // The 16 × 16 gradient drawn into 64 × 64 matches the nodes' scale of 4.
    canvas->drawImage(back.image, 0, 0, 64, 64);
    canvas->setGlobalAlpha(0.5f);
    canvas->drawImage(squares.image, 8, 8, 32, 32);
    canvas->save();
    canvas->translate(44, 30);
    // Canvas transforms apply in call order, as the node's position, rotation and scale do:
    // translate, then rotate, then scale.
    canvas->rotate(30 * kPi / 180);
    canvas->scale(1.25f, 1);
    canvas->drawImage(back.image, 0, 0);
    canvas->restore();
    expectSame("alpha", 0.005);
}

TEST_F(CanvasComparison, ScrollRectsClipLikeACanvasClip) {
    const Picture back = gradient();
    const Picture squares = checker();
    ContainerNode* view = container(*stage);
    view->setX(8);
    view->setY(8);
    // At (8, 8) the view shows a 40 × 24 window onto its content starting at (12, 4). The canvas
    // therefore clips (8, 8, 40, 24) and moves the image by (−12, −4).
    view->setScrollRect(Rect{12, 4, 40, 24});
    BitmapNode* big = bitmap(*view, back.data, 16, 16);
    big->setScaleX(4);
    big->setScaleY(4);
    // Nested: the inner view clips through the stencil inside the outer scissor.
    ContainerNode* outer = container(*stage);
    outer->setX(8);
    outer->setY(40);
    outer->setScrollRect(Rect{0, 0, 48, 16});
    ContainerNode* inner = container(*outer);
    inner->setScrollRect(Rect{4, 4, 20, 20});
    // Scaled 3 × 1, the squares cover 48 × 16, which is the size the canvas draws.
    bitmap(*inner, squares.data, 16, 16)->setScaleX(3);

    canvas->save();
    canvas->beginPath();
    canvas->rect(8, 8, 40, 24);
    canvas->clip();
    canvas->drawImage(back.image, 8 - 12, 8 - 4, 64, 64);
    canvas->restore();
    canvas->save();
    canvas->beginPath();
    canvas->rect(8, 40, 48, 16);
    canvas->clip();
    canvas->beginPath();
    // The inner scroll rect sits at the outer view's origin, so its 20 × 20 window is clipped at
    // (8, 40), inside the outer clip.
    canvas->rect(8, 40, 20, 20);
    canvas->clip();
    canvas->drawImage(squares.image, 8 - 4, 40 - 4, 48, 16);
    canvas->restore();
    // Both clips lie on whole pixels, so the two pictures must match exactly.
    expectSame("scroll-rects", 0.0);
}

TEST_F(CanvasComparison, RotatedMaskRectsClipLikeARotatedCanvasClip) {
    const Picture back = gradient();
    ContainerNode* turned = container(*stage);
    turned->setX(30);
    turned->setY(2);
    turned->setRotation(35);
    BitmapNode* clipped = bitmap(*turned, back.data, 16, 16);
    clipped->setScaleX(3);
    clipped->setScaleY(3);
    // The mask rect is in the bitmap's own coordinates, so it scales by 3 with the image. The
    // canvas matches this by clipping after scale(3, 3).
    clipped->setMaskRect(Rect{2, 3, 11, 12});

    canvas->translate(30, 2);
    canvas->rotate(35 * kPi / 180);
    canvas->scale(3, 3);
    canvas->beginPath();
    canvas->rect(2, 3, 11, 12);
    canvas->clip();
    canvas->drawImage(back.image, 0, 0);
    // Both cover the rim's pixels in part; only a few corner pixels, where the two work out the
    // coverage differently, may differ.
    expectSame("rotated-mask-rect", 0.002);
}

// Clip rectangles whose edges cross pixels, alone, nested in each other and around other clips
// and targets, against the same clips on the canvas.
TEST_F(CanvasComparison, ClipRectsOffThePixelGridCoverTheirEdgesLikeCanvasClips) {
    const Picture back = gradient();
    const float turn = kPi / 180;
    struct Case {
        const char* name;
        std::function<void(ContainerNode&)> list;
        std::function<void()> drawn;
    };
    // Each case pairs a node scene with the same drawing as canvas calls. The loop clears and
    // resets the canvas between cases.
    const std::vector<Case> cases = {
        {"fractional-scroll-rect",
         [&](ContainerNode& scene) {
             ContainerNode* view = container(scene);
             view->setX(6.5f);
             view->setY(5.25f);
             view->setScrollRect(Rect{3.5f, 2.25f, 40.5f, 30.6f});
             bitmap(*view, back.data, 16, 16)->setScaleX(3);
         },
         [&] {
             canvas->translate(6.5f, 5.25f);
             canvas->rect(0, 0, 40.5f, 30.6f);
             canvas->clip();
             // The scroll rect's origin (3.5, 2.25) moves the content up and to the left. Scaled 3
             // × 1, the image is 48 × 16.
             canvas->drawImage(back.image, -3.5f, -2.25f, 48, 16);
         }},
        {"scaled-mask-rect",
         [&](ContainerNode& scene) {
             ContainerNode* group = container(scene);
             group->setX(3.4f);
             group->setY(5.7f);
             group->setScaleX(1.3f);
             group->setScaleY(1.3f);
             group->setMaskRect(Rect{2.25f, 3.5f, 30, 25});
             BitmapNode* big = bitmap(*group, back.data, 16, 16);
             big->setScaleX(3);
             big->setScaleY(3);
         },
         [&] {
             canvas->translate(3.4f, 5.7f);
             canvas->scale(1.3f, 1.3f);
             canvas->rect(2.25f, 3.5f, 30, 25);
             canvas->clip();
             canvas->drawImage(back.image, 0, 0, 48, 48);
         }},
        {"turned-mask-in-turned-mask",
         [&](ContainerNode& scene) {
             ContainerNode* outer = container(scene);
             outer->setX(32);
             outer->setY(2);
             outer->setRotation(35);
             outer->setMaskRect(Rect{0, 0, 30, 40});
             ContainerNode* inner = container(*outer);
             inner->setX(4);
             inner->setY(6);
             inner->setRotation(-20);
             inner->setMaskRect(Rect{2, 2, 30, 24});
             BitmapNode* big = bitmap(*inner, back.data, 16, 16);
             big->setScaleX(3);
             big->setScaleY(3);
         },
         [&] {
             canvas->translate(32, 2);
             canvas->rotate(35 * turn);
             canvas->rect(0, 0, 30, 40);
             canvas->clip();
             // A new path is begun so that the inner rect is not added to the outer rect's path.
             // The clips intersect, and the transforms build on each other like nested nodes.
             canvas->beginPath();
             canvas->translate(4, 6);
             canvas->rotate(-20 * turn);
             canvas->rect(2, 2, 30, 24);
             canvas->clip();
             canvas->drawImage(back.image, 0, 0, 48, 48);
         }},
        {"turned-mask-in-scroll-rect",
         [&](ContainerNode& scene) {
             ContainerNode* view = container(scene);
             view->setX(4);
             view->setY(4);
             view->setScrollRect(Rect{0, 0, 50, 40});
             ContainerNode* turned = container(*view);
             turned->setX(25);
             turned->setRotation(30);
             turned->setMaskRect(Rect{0, 0, 30, 30});
             BitmapNode* big = bitmap(*turned, back.data, 16, 16);
             big->setScaleX(3);
             big->setScaleY(3);
         },
         [&] {
             canvas->translate(4, 4);
             canvas->rect(0, 0, 50, 40);
             canvas->clip();
             canvas->beginPath();
             canvas->translate(25, 0);
             canvas->rotate(30 * turn);
             canvas->rect(0, 0, 30, 30);
             canvas->clip();
             canvas->drawImage(back.image, 0, 0, 48, 48);
         }},
        {"scroll-rect-in-fractional-mask",
         [&](ContainerNode& scene) {
             ContainerNode* group = container(scene);
             group->setMaskRect(Rect{2.5f, 3.5f, 50, 44});
             ContainerNode* view = container(*group);
             view->setX(10);
             view->setY(10);
             view->setScrollRect(Rect{0, 0, 30, 30});
             BitmapNode* big = bitmap(*view, back.data, 16, 16);
             // The image, moved by (−10, −10) and scaled to 64 × 64 inside the view at (10, 10),
             // starts at (0, 0) on the screen.
             big->setX(-10);
             big->setY(-10);
             big->setScaleX(4);
             big->setScaleY(4);
             BitmapNode* beside = bitmap(*group, back.data, 16, 16);
             beside->setY(40);
             beside->setScaleX(4);
         },
         [&] {
             canvas->rect(2.5f, 3.5f, 50, 44);
             canvas->clip();
             // Drawn before the inner clip, since a clip can only narrow. This bitmap starts at y
             // 40, below the scroll rect's rows 10 to 40, so drawing it first does not change the
             // picture.
             canvas->drawImage(back.image, 0, 40, 64, 16);
             canvas->beginPath();
             canvas->rect(10, 10, 30, 30);
             canvas->clip();
             canvas->drawImage(back.image, 0, 0, 64, 64);
         }},
        // A quarter turn keeps the inner rectangle on whole pixels: it clips through the stencil
        // inside the clip by coverage.
        {"stencil-clip-in-fractional-mask",
         [&](ContainerNode& scene) {
             ContainerNode* group = container(scene);
             group->setMaskRect(Rect{2.5f, 3.5f, 50, 44});
             ContainerNode* turned = container(*group);
             turned->setX(40);
             turned->setY(8);
             turned->setRotation(90);
             turned->setMaskRect(Rect{0, 0, 20, 30});
             BitmapNode* big = bitmap(*turned, back.data, 16, 16);
             big->setScaleX(3);
             big->setScaleY(3);
             // The unscaled 16 × 16 bitmap at y 40 matches drawImage(back.image, 0, 40).
             bitmap(*group, back.data, 16, 16)->setY(40);
         },
         [&] {
             canvas->rect(2.5f, 3.5f, 50, 44);
             canvas->clip();
             canvas->drawImage(back.image, 0, 40);
             canvas->beginPath();
             canvas->translate(40, 8);
             canvas->rotate(90 * turn);
             canvas->rect(0, 0, 20, 30);
             canvas->clip();
             canvas->drawImage(back.image, 0, 0, 48, 48);
         }},
        // The clip is on the cached group's own target, whose rows run upwards.
        {"turned-mask-in-cached-group",
         [&](ContainerNode& scene) {
             ContainerNode* cached = container(scene);
             cached->setX(6);
             cached->setY(3);
             cached->setCacheAsBitmap(true);
             ContainerNode* turned = container(*cached);
             turned->setX(24);
             turned->setRotation(35);
             turned->setMaskRect(Rect{2, 3, 30.5f, 33});
             BitmapNode* big = bitmap(*turned, back.data, 16, 16);
             big->setScaleX(3);
             big->setScaleY(3);
         },
         [&] {
             // The offset (30, 3) is the cached group's (6, 3) plus the turned node's (24, 0).
             canvas->translate(30, 3);
             canvas->rotate(35 * turn);
             canvas->rect(2, 3, 30.5f, 33);
             canvas->clip();
             canvas->drawImage(back.image, 0, 0, 48, 48);
         }},
        // The cached child is drawn into a target of its own while the clip is open.
        {"cached-child-in-turned-mask",
         [&](ContainerNode& scene) {
             ContainerNode* turned = container(scene);
             turned->setX(30);
             turned->setY(4);
             turned->setRotation(35);
             turned->setMaskRect(Rect{2, 3, 11, 12});
             ContainerNode* cached = container(*turned);
             cached->setCacheAsBitmap(true);
             bitmap(*cached, back.data, 16, 16);
         },
         [&] {
             canvas->translate(30, 4);
             canvas->rotate(35 * turn);
             canvas->rect(2, 3, 11, 12);
             canvas->clip();
             canvas->drawImage(back.image, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds under a fresh container that is removed afterwards, so earlier cases
        // leave nothing on the stage.
        ContainerNode* scene = container(*stage);
        c.list(*scene);
        canvas->clearRect(0, 0, kSize, kSize);
        // save and restore undo each case's transforms and clips, and beginPath drops the previous
        // case's path.
        canvas->save();
        canvas->beginPath();
        c.drawn();
        canvas->restore();
        expectSame(c.name, 0.002);
        stage->removeChild(*scene);
    }
}

TEST_F(CanvasComparison, AMaskNodeCutsLikeACanvasClipPath) {
    // x * 4 and y * 4 give a gradient of 0 to 220 over the 56 pixels.
    const Picture large = picture(56, 56, [](int x, int y) {
        return Pixel{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 160, 255};
    });
    BitmapNode* shown = bitmap(*stage, large.data, 56, 56);
    shown->setX(4);
    shown->setY(4);
    auto* circle = make<SpriteNode>(NodeTypeSprite);
    circle->graphics().beginFill(0xFFFFFF, 1);
    circle->graphics().drawCircle(32, 32, 22);
    circle->graphics().endFill();
    stage->addChildAt(*circle, -1);
    // The circle node is attached to the stage and then set as the picture's mask.
    shown->setMask(circle);

    canvas->beginPath();
    // Same centre and radius as the mask's drawCircle(32, 32, 22).
    canvas->arc(false, 32, 32, 22, 0, 2 * kPi);
    canvas->clip();
    canvas->drawImage(large.image, 4, 4);
    // The mask's edge is the circle's anti-aliased coverage, the clip's its own: the rim differs.
    expectSame("mask-node", 0.05);
}

TEST_F(CanvasComparison, GraphicsLandWhereTheCanvasDrawsThem) {
    auto* sprite = make<SpriteNode>(NodeTypeSprite);
    GraphicsNode& g = sprite->graphics();
    g.beginFill(0xFFCC00, 1);
    g.drawRect(5, 6, 30, 20);
    g.endFill();
    g.beginFill(0x2060FF, 0.5f);
    g.drawCircle(40, 40, 13.5f);
    g.endFill();
    sprite->setX(3);
    sprite->setY(2);
    stage->addChildAt(*sprite, -1);

    canvas->translate(3, 2);
    // The fill colours are RGBA: fill alpha 1 gives 0xFF, and alpha 0.5 gives 0x80.
    canvas->setFillColor(0xFFCC00FF);
    canvas->fillRect(5, 6, 30, 20);
    canvas->beginPath();
    // The circle has a fractional radius of 13.5, so its rim is anti-aliased on both sides.
    canvas->arc(false, 40, 40, 13.5f, 0, 2 * kPi);
    canvas->setFillColor(0x2060FF80);
    canvas->fill();
    expectSame("graphics", 0.03);
}

}  // namespace
}  // namespace tavix::displaylisttest
