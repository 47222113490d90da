// Small scenes drawn by the display list and compared with committed pictures (goldens/*.png; see
// RendererGLFixture for how to write them again). Each is also kept in the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "oskit/text/FontLibrary.h"
#include "runtime/core/ScriptBufferReader.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/ParticleNode.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "runtime/render/displaylist/TextNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"
#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"

namespace tavix::displaylisttest {
namespace {

// Fixture on top of RendererGLTest that adds two 16 x 16 pictures made from formulas, a builder
// for filter records and a way to run a command buffer through the display list.
class GoldenScene : public RendererGLTest {
protected:
    // A 16 x 16 picture: red across, green down, opaque.
    int32_t gradientImage() {
        // Each channel is set to the middle of its band of 16: x = 0 gives 8 and x = 15 gives 248.
        // Pixel (0, 0) is therefore (8, 8, 96, 255) and pixel (15, 15) is (248, 248, 96, 255).
        return imageData(16, 16, [](int x, int y) {
            return Pixel{static_cast<uint8_t>(x * 16 + 8), static_cast<uint8_t>(y * 16 + 8), 96, 255};
        });
    }
    // A 16 x 16 checkerboard of opaque white and half-transparent blue squares of 4.
    int32_t checkerImage() {
        // The square index (x / 4 + y / 4) decides the colour. At (0, 0) it is 0, so the top-left
        // square is the half-transparent blue one; at (4, 0) it is 1, so that square is white.
        return imageData(16, 16, [](int x, int y) {
            return (x / 4 + y / 4) % 2 ? Pixel{255, 255, 255, 255} : Pixel{0, 64, 255, 128};
        });
    }
    // The third argument to setFilterData is a list of names, each followed by a space, as in
    // "blur ". The first two arguments are left empty, and the values are stored as the record's
    // uniform values.
    FilterRecord* filter(int32_t type, const std::string& names, std::vector<double> values) {
        auto* record = new FilterRecord();
        record->setFilterType(type);
        record->setFilterData("", "", names);
        record->setUniformValues(values);
        return record;
    }
    // The words are copied out of the writer, and the reader is given their size in bytes, four
    // for each uint32_t word: 10 words are passed as 40 bytes.
    void run(const CommandWriter& writer) {
        std::vector<uint32_t> words = writer.words();
        list->execute(ScriptBufferReader(words.data(), words.size() * 4));
    }
};

// A gradient scaled by 4 to 64 x 64 lies behind a group with alpha 0.5 and tint 0x00FFFF. One
// child has no tint of its own and is a checker stretched to 32 x 32 at (8, 8). The other child
// sets its own tint and sits at (40, 40). The screen is compared with the golden.
TEST_F(GoldenScene, AlphaAndTint) {
    const int32_t picture = gradientImage();
    BitmapNode* back = bitmap(*stage, picture, 16, 16);
    back->setScaleX(4);
    back->setScaleY(4);
    ContainerNode* group = container(*stage);
    group->setAlpha(0.5f);
    group->setTint(0x00FFFF);
    BitmapNode* inherits = bitmap(*group, checkerImage(), 16, 16);
    inherits->setX(8);
    inherits->setY(8);
    inherits->setWidth(32);
    inherits->setHeight(32);
    BitmapNode* own = bitmap(*group, picture, 16, 16);
    own->setTint(0xFF8000);
    own->setX(40);
    own->setY(40);
    render();
    expectGolden("alpha-tint");
}

TEST_F(GoldenScene, CacheAsBitmapIsDrawnOnceAndReused) {
    ContainerNode* group = container(*stage);
    group->setX(6);
    group->setY(10);
    for (int i = 0; i < 3; ++i) {
        // The three tiles sit at x 0, 18 and 36 and are turned 0, 15 and 30 degrees. Only the
        // middle tile is the checker.
        BitmapNode* tile = bitmap(*group, i == 1 ? checkerImage() : gradientImage(), 16, 16);
        tile->setX(static_cast<float>(i * 18));
        tile->setRotation(static_cast<float>(i * 15));
    }
    group->setCacheAsBitmap(true);
    render();
    const oskit::gl::Image first = screen();
    render();
    const oskit::gl::Image second = screen();
    // A second frame of the cached group gives exactly the same bytes as the first.
    EXPECT_EQ(first.rgba, second.rgba);
    // After rendering, the group holds a cache.
    ASSERT_NE(group->cache(), nullptr);
    expectGolden("cache-as-bitmap");
    // Moving the cached group moves its picture without drawing it again.
    group->setX(20);
    render();
    // The group moved from x 6 to x 20 and y stayed at 10. A point 2 in from the group's corner
    // was at (8, 12) before the move and is at (22, 12) after it, so those two pixels must match.
    EXPECT_EQ(screen().pixel(20 + 2, 10 + 2), first.pixel(6 + 2, 10 + 2));
}

TEST_F(GoldenScene, ScrollRects) {
    ContainerNode* view = container(*stage);
    view->setX(8);
    view->setY(8);
    // The gradient scaled to 64 x 64 is seen only through this view's scroll rect.
    view->setScrollRect(Rect{12, 4, 40, 24});
    BitmapNode* big = bitmap(*view, gradientImage(), 16, 16);
    big->setScaleX(4);
    big->setScaleY(4);
    // A second, nested view clips through the stencil inside the scissor.
    ContainerNode* inner = container(*stage);
    inner->setX(8);
    inner->setY(40);
    inner->setScrollRect(Rect{0, 0, 48, 16});
    ContainerNode* nested = container(*inner);
    nested->setScrollRect(Rect{4, 4, 20, 20});
    // Only the checker's width is scaled by 3, so it is 48 x 16, the same size as the outer scroll
    // rect of the inner view.
    bitmap(*nested, checkerImage(), 16, 16)->setScaleX(3);
    render();
    expectGolden("scroll-rects");
}

TEST_F(GoldenScene, RotatedMaskRectsCoverTheirEdgePixelsInPart) {
    ContainerNode* turned = container(*stage);
    turned->setX(32);
    turned->setY(4);
    // Turning the container by 30 degrees turns both mask rects too. Their edges then cross pixels
    // at a slant, so edge pixels are covered only in part.
    turned->setRotation(30);
    BitmapNode* clipped = bitmap(*turned, gradientImage(), 16, 16);
    clipped->setScaleX(3);
    clipped->setScaleY(3);
    clipped->setMaskRect(Rect{4, 4, 10, 12});
    BitmapNode* second = bitmap(*turned, checkerImage(), 16, 16);
    second->setY(30);
    second->setScaleX(2);
    second->setMaskRect(Rect{2, 2, 20, 8});
    render();
    expectGolden("rotated-mask-rects");
}

TEST_F(GoldenScene, MaskNodes) {
    // At scale 1: the masked node is drawn off screen at its own size.
    const int32_t large = imageData(56, 56, [](int x, int y) {
        // For x and y below 56, x * 4 runs from 0 to 220 and stays inside uint8_t without
        // wrapping.
        return Pixel{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 160, 255};
    });
    BitmapNode* picture = bitmap(*stage, large, 56, 56);
    picture->setX(4);
    picture->setY(4);
    auto* circle = make<SpriteNode>(NodeTypeSprite);
    circle->graphics().beginFill(0xFFFFFF, 1);
    circle->graphics().drawCircle(32, 32, 22);
    circle->graphics().endFill();
    stage->addChildAt(*circle, -1);
    // The circle spans 10 to 54 on each axis. Pixel (6, 6) is about 36.8 from the centre (32, 32),
    // which is outside the radius of 22, so the masked picture is cut away there.
    picture->setMask(circle);
    render();
    expectGolden("mask-node");
    // The mask itself is never drawn: the corners stay empty.
    EXPECT_EQ(pixel(6, 6), (Pixel{0, 0, 0, 0}));
}

TEST_F(GoldenScene, BlurGlowAndColourMatrixFilters) {
    const int32_t picture = checkerImage();
    BitmapNode* blurred = bitmap(*stage, picture, 16, 16);
    blurred->setX(6);
    blurred->setY(6);
    FilterRecord* blurX = filter(FilterTypeBlur, "blur ", {2, 4, 0});
    FilterRecord* blurY = filter(FilterTypeBlur, "blur ", {2, 0, 4});
    blurX->setPadding(0, 0, 4, 4);
    blurY->setPadding(4, 4, 0, 0);
    // Both blur records go on one bitmap as a list. They differ only in their last two values and
    // in their padding.
    blurred->setFilters({ObjectRef<FilterRecord>(blurX), ObjectRef<FilterRecord>(blurY)});

    auto* shape = make<SpriteNode>(NodeTypeSprite);
    shape->graphics().beginFill(0xFFCC00, 1);
    shape->graphics().drawRect(0, 0, 14, 14);
    shape->graphics().endFill();
    shape->setX(40);
    shape->setY(8);
    stage->addChildAt(*shape, -1);
    FilterRecord* glow = filter(FilterTypeGlow,
                                "dist angle color alpha blurX blurY strength inner knockout hideObject ",
                                {1, 0, 1, 0, 4, 1, 0, 0.5, 1, 1, 0.9, 1, 6, 1, 6, 1, 2, 1, 0, 1, 1, 1, 0});
    // Padding of 6 on each side of the 14 x 14 yellow rect.
    glow->setPadding(6, 6, 6, 6);
    shape->setFilters({ObjectRef<FilterRecord>(glow)});

    BitmapNode* recoloured = bitmap(*stage, gradientImage(), 16, 16);
    recoloured->setX(8);
    recoloured->setY(38);
    recoloured->setScaleX(3);
    // Swaps red and blue and fades the picture to three quarters.
    FilterRecord* matrix = filter(FilterTypeColorTransform, "matrix colorAdd ",
                                  {16, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.75, 4, 0.1, 0, 0, 0});
    recoloured->setFilters({ObjectRef<FilterRecord>(matrix)});
    render();
    expectGolden("filters");
}

TEST_F(GoldenScene, GraphicsWithGradients) {
    auto* sprite = make<SpriteNode>(NodeTypeSprite);
    GraphicsNode& g = sprite->graphics();
    GraphicsPath::Gradient linear;
    linear.type = 0;
    // The box 0..40 across: a..d of a gradient box scaled by 819.2.
    const float half = 20;
    linear.matrix[0] = half;
    linear.matrix[3] = half;
    // The translation is the centre of the 40 x 24 rect drawn at (4, 4): 4 + 40 / 2 = 24 and 4 +
    // 24 / 2 = 16.
    linear.matrix[4] = 24;
    linear.matrix[5] = 16;
    linear.stops = {{0, 0xFF0000FF}, {0.5f, 0x00FF00FF}, {1, 0x0000FF80}};
    g.beginGradientFill(linear);
    g.drawRect(4, 4, 40, 24);
    g.endFill();
    GraphicsPath::Gradient radial;
    radial.type = 1;
    // The scale of 14 equals the circle's radius, and the translation (42, 44) is its centre.
    radial.matrix[0] = 14;
    radial.matrix[3] = 14;
    radial.matrix[4] = 42;
    radial.matrix[5] = 44;
    radial.stops = {{0, 0xFFFFFFFF}, {1, 0xFF00FF00}};
    g.beginGradientFill(radial);
    g.drawCircle(42, 44, 14);
    g.endFill();
    // After the two fills, a width-3 line style draws an open path of a curve and a line, with no
    // endFill.
    g.lineStyle(3, 0x202080, 1);
    g.moveTo(4, 60);
    g.curveTo(20, 30, 30, 58);
    g.lineTo(8, 40);
    stage->addChildAt(*sprite, -1);
    render();
    expectGolden("graphics-gradients");
}

TEST_F(GoldenScene, TextWithWrappingAndCjk) {
    auto* text = make<TextNode>(NodeTypeText);
    stage->addChildAt(*text, -1);
    text->setX(2);
    text->setY(2);
    CommandWriter w;
    const int32_t id = text->id();
    // Each number property is sent with command 151 as (id, 1, property, value), where 1 is the
    // number of value words.
    w.command(151).i(id).i(1).i(TextNode::PropertyFontSize).f(11);
    w.command(151).i(id).i(1).i(TextNode::PropertyTextFieldWidth).f(60);
    w.command(151).i(id).i(1).i(TextNode::PropertyWordWrap).i(1);
    w.command(151).i(id).i(1).i(TextNode::PropertyTextColor).i(0xFFEE22);
    w.command(151).i(id).i(1).i(TextNode::PropertyStrokeColor).i(0x000080);
    w.command(151).i(id).i(1).i(TextNode::PropertyStroke).f(1);
    w.command(151).i(id).i(1).i(TextNode::PropertyBackground).i(1);
    w.command(151).i(id).i(1).i(TextNode::PropertyBackgroundColor).i(0x404040);
    // Named, and looked up among the project's installed fonts only: the picture is the same on
    // every machine the project's packages are installed on.
    ASSERT_TRUE(oskit::text::FontLibrary::useBaseConfiguration(TAVIX_SOURCE_DIR "/tests/support/fonts/installed-fonts.conf"));
    const auto setText = [&](int32_t property, const std::string& value) {
        // The word count (size + 4) / 4 always leaves at least one spare byte after the string's
        // bytes. For example, "DejaVu Sans" is 11 bytes and gets 3 words, or 12 bytes. Size counts
        // UTF-8 bytes: the mixed text is 12 + 21 = 33 bytes and gets 9 words.
        w.command(151).i(id).i(static_cast<int32_t>((value.size() + 4) / 4)).i(property).text(value);
    };
    setText(TextNode::PropertyFontFamily, "DejaVu Sans");
    setText(TextNode::PropertyText, "wrap me now 中文换行测试。");
    // The commands run only after the font configuration is set, so the family is looked up in
    // that configuration.
    run(w);
    render();
    // At font size 11 in a field 60 wide with word wrap on, the text must break into at least
    // three lines.
    EXPECT_GE(text->numLines(), 3);
    // Text is anti-aliased: a looser tolerance than flat fills.
    expectGolden("text-wrap-cjk", 24, 0.02);
}

TEST_F(GoldenScene, ParticlesWithASeededRandomSource) {
    // The seed is set before the node is made and started, so every run sees the same particles.
    ParticleNode::seedRandom(2024);
    auto* particles = make<ParticleNode>(NodeTypeParticles);
    particles->setBitmapData(list->bitmapData(imageData(8, 8, [](int x, int y) {
                                 // dx and dy run over the odd values -7 to 7. A pixel is inside
                                 // when dx² + dy² ≤ 49, that is, within 3.5 pixels of the centre.
                                 // Corner (0, 0) gives 98, so it is transparent.
                                 const int dx = x * 2 - 7;
                                 const int dy = y * 2 - 7;
                                 const bool inside = dx * dx + dy * dy <= 49;
                                 return inside ? Pixel{255, 180, 60, 255} : Pixel{0, 0, 0, 0};
                             }))
                                 ->holder());
    particles->setRegion(TextureRegion{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
    // The config is a flat list of key and value pairs.
    const std::vector<float> config = {
        ParticleNode::KeyEmitterX, 32, ParticleNode::KeyEmitterY, 50, ParticleNode::KeyDuration, -1,
        ParticleNode::KeyMaxParticles, 40, ParticleNode::KeyEmitterXVariance, 6, ParticleNode::KeyGravityY, -20,
        ParticleNode::KeySpeed, 30, ParticleNode::KeySpeedVariance, 10, ParticleNode::KeyLifespan, 1200,
        ParticleNode::KeyAngle, -90, ParticleNode::KeyAngleVariance, 25, ParticleNode::KeyStartSize, 8,
        ParticleNode::KeyEndSize, 3, ParticleNode::KeyStartAlpha, 1, ParticleNode::KeyEndAlpha, 0.2f,
        ParticleNode::KeyStartRotation, 0, ParticleNode::KeyEndRotation, 180};
    particles->configure(config);
    particles->start();
    stage->addChildAt(*particles, -1);
    // Sixty updates of 1000 / 60 each, which add up to 1000.
    for (int i = 0; i < 60; ++i) {
        TavixNative::nrUpdateCallbackList(1000.0f / 60);
    }
    render();
    expectGolden("particles");
}

}  // namespace
}  // namespace tavix::displaylisttest
