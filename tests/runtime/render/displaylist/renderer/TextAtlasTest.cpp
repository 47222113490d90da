// Text rasters in the shared atlas: the shelf packer's places, labels drawn as one batch with the
// pixels of textures of their own, slots kept, given back and refused.
#include <gtest/gtest.h>

#include "oskit/gl/Context.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/TextNode.h"
#include "runtime/render/displaylist/renderer/ShelfPacker.h"
#include "runtime/render/displaylist/renderer/TextAtlas.h"
#include "runtime/render/webgl/WebGLContext.h"
#include "runtime/render/webgl/WebGLTexture.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"
#include "tests/runtime/render/displaylist/renderer/RendererGLFixture.h"

namespace tavix::displaylisttest {
namespace {

TEST(ShelfPacker, FillsShelvesAndReusesWhatIsGivenBack) {
    ShelfPacker packer(100);
    // 40 x 10 rectangles: two a shelf, five shelves.
    std::vector<PackedRect> placed;
    for (int i = 0; i < 10; ++i) {
        std::optional<PackedRect> rect = packer.place(40, 10);
        ASSERT_TRUE(rect) << i;
        EXPECT_EQ(rect->x, (i % 2) * 40);
        EXPECT_EQ(rect->y, (i / 2) * 10);
        placed.push_back(*rect);
    }
    // A taller rectangle opens a shelf of its own; then the square is full for it.
    std::optional<PackedRect> tall = packer.place(30, 50);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->y, 50);
    EXPECT_FALSE(packer.place(30, 60));
    // A rectangle given back leaves a gap the next one of its shelf's height takes.
    packer.release(placed[3]);
    std::optional<PackedRect> again = packer.place(40, 10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, placed[3].x);
    EXPECT_EQ(again->y, placed[3].y);
    // Neighbouring gaps join: two 40-wide places hold a 70-wide rectangle.
    packer.release(placed[8]);
    packer.release(placed[9]);
    std::optional<PackedRect> wide = packer.place(70, 10);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->y, placed[8].y);
    // Out of range sizes are refused.
    EXPECT_FALSE(packer.place(0, 5));
    EXPECT_FALSE(packer.place(101, 5));
}

TEST(ShelfPacker, StartsAfreshWhenTheLastRectangleGoes) {
    ShelfPacker packer(64);
    std::optional<PackedRect> a = packer.place(64, 32);
    std::optional<PackedRect> b = packer.place(64, 32);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(packer.place(10, 10));
    packer.release(*b);
    // The emptied bottom shelf gives its height back.
    std::optional<PackedRect> c = packer.place(64, 20);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->y, 32);
    packer.release(*a);
    packer.release(*c);
    EXPECT_TRUE(packer.empty());
    std::optional<PackedRect> d = packer.place(64, 64);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->y, 0);
}

class TextAtlasTest : public RendererGLTest {
protected:
    TextNode* label(const std::string& words, float x, float y) {
        auto* node = make<TextNode>(NodeTypeText);
        node->setX(x);
        node->setY(y);
        stage->addChildAt(*node, -1);
        setText(*node, words);
        return node;
    }
    void setText(TextNode& node, const std::string& words) {
        CommandWriter w;
        w.command(151).i(node.id()).i(1).i(TextNode::PropertyFontSize).f(9);
        w.command(151).i(node.id()).i(1).i(TextNode::PropertyTextColor).i(0xFFEE22);
        w.command(151).i(node.id()).i(static_cast<int32_t>((words.size() + 4) / 4)).i(TextNode::PropertyText).text(words);
        std::vector<uint32_t> words32 = w.words();
        list->execute(ScriptBufferReader(words32.data(), words32.size() * 4));
    }
};

TEST_F(TextAtlasTest, LabelsDrawAsOneBatchWithThePixelsOfTexturesOfTheirOwn) {
    // Labels at fractional places, one scaled and one turned, so sampling reaches their edges.
    std::vector<TextNode*> labels;
    for (int i = 0; i < 12; ++i) {
        labels.push_back(label("ab " + std::to_string(i * 7), 1.3f + (i % 3) * 19.7f, 0.6f + (i / 3) * 14.45f));
    }
    labels[4]->setScaleX(1.6f);
    labels[7]->setRotation(17);
    render();
    const oskit::gl::Image shared = screen();
    EXPECT_EQ(renderer->drawCalls(), 1u);
    ASSERT_NE(renderer->textAtlas(), nullptr);
    EXPECT_EQ(renderer->textAtlas()->pageCount(), 1u);

    renderer->setTextAtlasEnabled(false);
    for (TextNode* node : labels) {
        node->setChanged(1);
    }
    render();
    const oskit::gl::Image own = screen();
    EXPECT_EQ(renderer->drawCalls(), labels.size());
    EXPECT_EQ(dynamic_cast<TextAtlasSlot*>(labels[0]->texture()), nullptr);
    int differing = 0;
    int lit = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            differing += near(shared.pixel(x, y), own.pixel(x, y), 1) ? 0 : 1;
            lit += own.pixel(x, y)[3] != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 200);
    writePng(std::filesystem::current_path() / "displaylist-text-atlas-shared.png", shared);
    writePng(std::filesystem::current_path() / "displaylist-text-atlas-own.png", own);
}

TEST_F(TextAtlasTest, ALabelKeepsItsPlaceAndGetsItsOwnTextureUnderAFilter) {
    TextNode* counter = label("100", 2, 2);
    TextNode* other = label("other", 2, 30);
    render();
    auto* slot = dynamic_cast<TextAtlasSlot*>(counter->texture());
    ASSERT_NE(slot, nullptr);
    // A new text of the same size stays where it was.
    setText(*counter, "200");
    render();
    EXPECT_EQ(counter->texture(), slot);
    EXPECT_NE(pixel(4, 6), (Pixel{0, 0, 0, 0}));
    // Drawn through a filter in place, the label takes a texture of its own (a filter may sample
    // around it). The table keeps the record's first count.
    ASSERT_NE(dynamic_cast<TextAtlasSlot*>(other->texture()), nullptr);
    ObjectRef<FilterRecord> matrix(new FilterRecord());
    matrix->setFilterType(FilterTypeColorTransform);
    matrix->setFilterData("", "", "matrix colorAdd ");
    const std::vector<double> values = {16, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 4, 0, 0, 0, 0};
    matrix->setUniformValues(values);
    other->setFilters({matrix});
    render();
    EXPECT_EQ(dynamic_cast<TextAtlasSlot*>(other->texture()), nullptr);
    EXPECT_NE(other->texture(), nullptr);
}

// A host leaves no context current between its entries, and a render may start from there: the
// page is made on the renderer's context all the same (before, its name came out 0 and the rasters
// went into the default texture, whose storage the driver never freed).
TEST_F(TextAtlasTest, PagesAreMadeOnTheRenderersContextWhateverWasCurrent) {
    oskit::gl::Context::clearCurrent();
    TextNode* node = label("free", 2, 2);
    render();
    auto* slot = dynamic_cast<TextAtlasSlot*>(node->texture());
    ASSERT_NE(slot, nullptr);
    const oskit::gl::Image drawn = screen();
    int lit = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            lit += drawn.pixel(x, y)[3] != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20);
    oskit::gl::Context::clearCurrent();
    TextAtlas atlas(*renderer->glContext());
    ObjectRef<TextAtlasSlot> placed = atlas.place(10, 10);
    ASSERT_TRUE(placed);
    renderer->glContext()->makeCurrent();
    for (const TextAtlasSlot* each : {slot, placed.get()}) {
        EXPECT_NE(each->texture()->name(), 0u);
        EXPECT_TRUE(glIsTexture(each->texture()->name()));
    }
}

TEST_F(TextAtlasTest, SlotsGiveTheirPlacesBackAndTheAtlasStaysBounded) {
    TextAtlas atlas(*renderer->glContext());
    {
        ObjectRef<TextAtlasSlot> a = atlas.place(100, 20);
        ObjectRef<TextAtlasSlot> b = atlas.place(100, 20);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->rasterX(), 1);
        EXPECT_EQ(b->rasterX(), 103);
        EXPECT_TRUE(a->holds(100, 20));
        EXPECT_FALSE(a->holds(101, 20));
    }
    // Both went: the page starts afresh.
    ObjectRef<TextAtlasSlot> c = atlas.place(200, 200);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rasterX(), 1);
    EXPECT_EQ(c->rasterY(), 1);
    EXPECT_EQ(atlas.pageCount(), 1u);
    // Rasters too large keep textures of their own, and the pages stop at their number.
    EXPECT_FALSE(atlas.place(TextAtlas::kLargestRaster + 1, 10));
    std::vector<ObjectRef<TextAtlasSlot>> held;
    for (int i = 0; i < 1000; ++i) {
        ObjectRef<TextAtlasSlot> slot = atlas.place(TextAtlas::kLargestRaster - 2, TextAtlas::kLargestRaster - 2);
        if (!slot) {
            break;
        }
        held.push_back(slot);
    }
    EXPECT_EQ(atlas.pageCount(), static_cast<size_t>(TextAtlas::kMostPages));
    EXPECT_LT(held.size(), 1000u);
}

}  // namespace
}  // namespace tavix::displaylisttest
