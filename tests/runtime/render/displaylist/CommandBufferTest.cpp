/*
 * Drives the display list's command interpreter with word buffers built by CommandWriter, then
 * checks node, filter, bitmap data and graphics state and the lines logged. A buffer starts with
 * two header words, and word 1 holds the count of words in use. Each command is an id word
 * followed by its arguments. An unknown id or a command that does not fit stops the batch, while
 * earlier commands stay applied. Commands naming a dead id or a node of the wrong kind are skipped
 * and the batch continues, and float64 arguments begin on an even word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/render/displaylist/ArmatureDisplayNode.h"
#include "runtime/render/displaylist/BitmapListNode.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/GraphicsNode.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "runtime/render/displaylist/ParticleNode.h"
#include "runtime/render/displaylist/RenderBuffer.h"
#include "runtime/render/displaylist/SpriteNode.h"
#include "runtime/render/displaylist/TextNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::CommandWriter;
using displaylisttest::DisplayListTest;

using CommandBuffer = DisplayListTest;

// Index 0 inserts at the front and -1 appends, so the sprite added last sits before the image in
// the layer.
TEST_F(CommandBuffer, BuildsATree) {
    auto* stage = make<ContainerNode>(NodeTypeStage);
    auto* layer = make<ContainerNode>(NodeTypeContainer);
    auto* image = make<BitmapNode>(NodeTypeBitmap);
    auto* sprite = make<SpriteNode>(NodeTypeSprite);
    CommandWriter w;
    w.command(3).i(stage->id()).i(layer->id()).i(0);
    w.command(3).i(layer->id()).i(image->id()).i(-1);
    w.command(3).i(layer->id()).i(sprite->id()).i(0);
    w.command(101).i(image->id()).f(12.5f);
    w.command(102).i(image->id()).f(-3);
    w.command(103).i(layer->id()).f(90);
    w.command(104).i(sprite->id()).f(2);
    w.command(108).i(image->id()).f(0.25f);
    w.command(116).i(image->id()).f(4);
    w.command(118).i(sprite->id()).i(0);
    w.command(125).i(stage->id()).f(2).f(0).f(0).f(2).f(7).f(8);
    w.command(126).i(image->id()).i(3);
    w.command(127).i(image->id()).f(1).f(2).f(3).f(4);
    w.command(179).i(image->id()).i(0x112233);
    w.command(156).i(sprite->id()).f(0).f(0).f(5).f(6);
    run(w);
    ASSERT_EQ(stage->children().size(), 1u);
    EXPECT_EQ(layer->children(), (std::vector<DisplayNode*>{sprite, image}));
    // The image reaches the stage through the layer, so it reports being on stage.
    EXPECT_TRUE(image->onStage());
    EXPECT_EQ(image->x(), 12.5f);
    EXPECT_EQ(image->y(), -3);
    EXPECT_EQ(layer->rotation(), 90);
    EXPECT_EQ(sprite->scaleX(), 2);
    EXPECT_EQ(image->alpha(), 0.25f);
    EXPECT_EQ(image->anchorOffsetX(), 4);
    EXPECT_FALSE(sprite->visible());
    EXPECT_EQ(stage->getMatrix(), (Matrix{2, 0, 0, 2, 7, 8}));
    EXPECT_EQ(image->blendMode(), 3);
    EXPECT_EQ(image->maskRect(), (Rect{1, 2, 3, 4}));
    // The tint comes back with its first and third bytes swapped: 0x112233 reads as 0x332211.
    EXPECT_EQ(image->tint(), 0x332211);
    EXPECT_EQ(sprite->graphics().contentBounds(), (Rect{0, 0, 5, 6}));
    // None of these commands logs anything.
    EXPECT_TRUE(lines.empty());
}

TEST_F(CommandBuffer, HeaderWithOnlyItselfRunsNothing) {
    auto* node = make(NodeTypeContainer);
    std::vector<uint32_t> words = CommandWriter().command(101).i(node->id()).f(5).words();
    // Claiming two used words covers only the header, so the command after it is never read.
    words[1] = 2;
    displaylisttest::run(*list, words);
    EXPECT_EQ(node->x(), 0);
}

TEST_F(CommandBuffer, UnknownIdStopsTheBatch) {
    auto* node = make(NodeTypeContainer);
    CommandWriter w;
    w.command(101).i(node->id()).f(5);
    // The unknown id ends the batch, so the y command after it never runs.
    w.command(999).i(1).i(2);
    w.command(102).i(node->id()).f(6);
    run(w);
    EXPECT_EQ(node->x(), 5);
    EXPECT_EQ(node->y(), 0);
    EXPECT_TRUE(logged("undefined cmd id: 999"));
    // Ids in the gaps between and around the known ranges, and a negative one, each log the same
    // message.
    for (int32_t gap : {0, 1, 6, 100, 109, 129, 141, 181, 900, 902, 905, -7}) {
        SCOPED_TRACE(gap);
        lines.clear();
        run(CommandWriter().command(gap));
        EXPECT_TRUE(logged("undefined cmd id: " + std::to_string(gap)));
    }
}

// Word 1 is believed only as far as the buffer goes, and every count only as far as word 1.
TEST_F(CommandBuffer, CommandsThatDoNotFitStopTheBatch) {
    auto* node = make(NodeTypeContainer);
    struct Row {
        const char* name;
        std::vector<uint32_t> words;
    };
    // cut shortens the buffer but leaves word 1 claiming the old length. claim rewrites word 1
    // directly.
    auto cut = [](std::vector<uint32_t> words, size_t drop) {
        words.resize(words.size() - drop);
        return words;
    };
    auto claim = [](std::vector<uint32_t> words, uint32_t used) {
        words[1] = used;
        return words;
    };
    const int32_t id = node->id();
    // In the terminator row, the header takes words 0 and 1, the first command words 2 to 4, and
    // the text command's id, filter and type words 5 to 7. Claiming 9 words therefore keeps only
    // word 8, a single text word with no terminator.
    const Row rows[] = {
        {"word 1 beyond the buffer",
         cut(CommandWriter().command(101).i(id).f(1).command(102).i(id).f(2).words(), 1)},
        {"word 1 huge",
         claim(CommandWriter().command(101).i(id).f(1).command(125).i(id).words(), 0xFFFFFFF0u)},
        {"negative filter count",
         CommandWriter().command(101).i(id).f(1).command(134).i(id).i(-1).i(0).words()},
        {"filter count past the end",
         CommandWriter().command(101).i(id).f(1).command(134).i(id).i(1000).i(0).words()},
        {"mesh count past the end",
         CommandWriter().command(101).i(id).f(1).command(144).i(id).i(1 << 30).words()},
        {"item count past the end",
         CommandWriter().command(101).i(id).f(1).command(171).i(id).i(0).i(0x7FFFFFFF).words()},
        {"text payload past the end",
         CommandWriter().command(101).i(id).f(1).command(151).i(id).i(50).i(10).i(0).words()},
        {"gradient stops past the end", CommandWriter()
                                            .command(101)
                                            .i(id)
                                            .f(1)
                                            .command(153)
                                            .i(id)
                                            .i(0)
                                            .i(3)
                                            .f(1)
                                            .f(0)
                                            .f(0)
                                            .f(1)
                                            .f(0)
                                            .f(0)
                                            .words()},
        {"text without its terminator", claim(CommandWriter()
                                                  .command(101)
                                                  .i(id)
                                                  .f(1)
                                                  .command(174)
                                                  .i(1)
                                                  .i(4)
                                                  .i(0x41414141)
                                                  .i(0x41414141)
                                                  .words(),
                                              9)},
        {"float64 run past the end",
         CommandWriter().command(101).i(id).f(1).command(175).i(1).i(4).f64({1}).words()},
        {"negative float64 count",
         CommandWriter().command(101).i(id).f(1).command(173).i(1).i(0).i(-2).words()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // x is reset first, so x reading 1 afterwards shows each row's first command ran before
        // the failing one.
        node->setX(0);
        lines.clear();
        displaylisttest::run(*list, row.words);
        EXPECT_EQ(node->x(), 1);  // the commands before stay applied
        EXPECT_TRUE(logged("does not fit the buffer"));
    }
}

TEST_F(CommandBuffer, Float64RunsStartOnAnEvenWord) {
    auto* node = make(NodeTypeContainer);
    auto* filter = new FilterRecord();
    filter->setFilterData("", "", "a b ");
    CommandWriter odd;
    odd.command(175).i(filter->id()).i(5);  // next free word is 5: one pad word
    ASSERT_EQ(odd.size() % 2, 1u);
    odd.f64({2, 0.5, 0.25, 1, 7});
    odd.command(101).i(node->id()).f(3);
    run(odd);
    // The pad word is skipped, so all five values land in order and the command after the run
    // still parses.
    EXPECT_EQ(filter->uniformValues(), (std::vector<double>{2, 0.5, 0.25, 1, 7}));
    EXPECT_EQ(node->x(), 3);

    CommandWriter even;
    even.command(173).i(filter->id()).i(0).i(2);  // next free word is 6: no pad word
    ASSERT_EQ(even.size() % 2, 0u);
    even.f64({8, 9});
    even.command(173).i(filter->id()).i(1).i(2);  // refused: uniform 1 holds one value
    even.f64({5, 5});
    even.command(102).i(node->id()).f(6);
    run(even);
    // Only the accepted command changed the values. The refused one still gave up its words, so
    // the y command after it ran.
    EXPECT_EQ(filter->uniformValues(), (std::vector<double>{2, 8, 9, 1, 7}));
    EXPECT_EQ(node->y(), 6);

    lines.clear();
    CommandWriter other;
    // A run of two against the filter's five stored values is refused and logged, and the values
    // stay as they were.
    other.command(175).i(filter->id()).i(2).f64({1, 1});
    run(other);
    EXPECT_TRUE(logged("filter uniform data length error !"));
    EXPECT_EQ(filter->uniformValues(), (std::vector<double>{2, 8, 9, 1, 7}));
}

TEST_F(CommandBuffer, FiltersOnNodes) {
    auto* node = make(NodeTypeContainer);
    auto* glow = new FilterRecord();
    CommandWriter w;
    // Sets the filter type, followed by three text arguments, all empty here.
    w.command(174).i(glow->id()).i(FilterTypeGlow).text("").text("").text("");
    // Four padding floats, of which the fourth becomes the right padding.
    w.command(136).i(glow->id()).f(1).f(2).f(3).f(4);
    // Three filter ids: the live glow, an id that names no filter and a negative one. The node
    // keeps three slots, with null for the id that named nothing.
    w.command(134).i(node->id()).i(3).i(glow->id()).i(12345).i(-4);
    run(w);
    EXPECT_EQ(glow->filterType(), FilterTypeGlow);
    EXPECT_EQ(glow->paddingRight(), 4);
    ASSERT_EQ(node->filterCount(), 3u);
    EXPECT_EQ(node->filter(0), glow);
    EXPECT_EQ(node->filter(1), nullptr);
    // A count of zero empties the list.
    run(CommandWriter().command(134).i(node->id()).i(0));
    EXPECT_EQ(node->filterCount(), 0u);

    node->setFilters({ObjectRef<FilterRecord>(glow)});
    // Once command 142 runs on the filter itself, the node's slot no longer yields it.
    run(CommandWriter().command(142).i(glow->id()));
    EXPECT_EQ(node->filter(0), nullptr);
}

TEST_F(CommandBuffer, CustomFilterSources) {
    auto* filter = new FilterRecord();
    // The three texts are the vertex source, the fragment source and space-separated uniform
    // names. uColor is the second name, so its index is 1.
    run(CommandWriter()
            .command(174)
            .i(filter->id())
            .i(FilterTypeCustom)
            .text("void main(){}")
            .text("frag")
            .text("uTime uColor "));
    EXPECT_EQ(filter->vertexSource(), "void main(){}");
    EXPECT_EQ(filter->fragmentSource(), "frag");
    EXPECT_EQ(filter->uniformIndex("uColor"), 1);
}

TEST_F(CommandBuffer, MaskLinks) {
    auto* node = make(NodeTypeContainer);
    auto* mask = make(NodeTypeContainer);
    // Clearing dirty first shows that even setting a missing mask to none marks the node dirty.
    node->clearDirty();
    run(CommandWriter().command(131).i(node->id()).i(-1));
    EXPECT_EQ(node->mask(), nullptr);
    EXPECT_TRUE(node->dirty());
    run(CommandWriter().command(131).i(node->id()).i(mask->id()));
    EXPECT_EQ(node->mask(), mask);
    EXPECT_EQ(mask->maskOwner(), node);
    run(CommandWriter().command(131).i(node->id()).i(99999));  // not live: the mask stays
    EXPECT_EQ(node->mask(), mask);
    // Unlinking also clears the owner back-link on the old mask.
    run(CommandWriter().command(131).i(node->id()).i(-1));
    EXPECT_EQ(mask->maskOwner(), nullptr);
    // Linking and then running 140 on the owner in the same batch leaves the mask with no owner.
    run(CommandWriter().command(131).i(node->id()).i(mask->id()).command(140).i(node->id()));
    EXPECT_EQ(mask->maskOwner(), nullptr);
}

TEST_F(CommandBuffer, OrderCommands) {
    auto* parent = make<ContainerNode>(NodeTypeContainer);
    std::vector<DisplayNode*> children;
    CommandWriter w;
    for (float y : {30.0f, 10.0f, 20.0f}) {
        children.push_back(make(NodeTypeContainer));
        w.command(102).i(children.back()->id()).f(y);
        w.command(3).i(parent->id()).i(children.back()->id()).i(-1);
    }
    // The children were appended first, second, third, and this command puts the third one first.
    w.command(4).i(parent->id()).i(0).i(2);
    run(w);
    EXPECT_EQ(parent->children()[0], children[2]);
    run(CommandWriter().command(5).i(parent->id()).i(1).command(4).i(parent->id()).i(0).i(2));
    EXPECT_EQ(parent->children(), (std::vector<DisplayNode*>{children[1], children[2], children[0]}));
    // A value set on the second child, followed by command 178 on the parent, moves that child to
    // the end.
    run(CommandWriter().command(176).i(children[1]->id()).f(9).command(178).i(parent->id()).i(1));
    EXPECT_EQ(parent->children().back(), children[1]);
    // Removes the second child from the parent, leaving two.
    run(CommandWriter().command(2).i(parent->id()).i(children[1]->id()));
    EXPECT_EQ(parent->children().size(), 2u);
    // A leaf is no container: tree commands on it are skipped.
    auto* leaf = make(NodeTypeBitmap);
    run(CommandWriter().command(3).i(leaf->id()).i(children[1]->id()).i(0));
    EXPECT_EQ(children[1]->parent(), nullptr);
}

TEST_F(CommandBuffer, CommandsForAnotherKindAreSkipped) {
    auto* text = make<TextNode>(NodeTypeText);
    auto* image = make<BitmapNode>(NodeTypeBitmap);
    CommandWriter w;
    // The text node is no bitmap, so the fill mode is skipped there but applied to the image.
    w.command(150).i(text->id()).i(BitmapNode::kFillRepeat);
    w.command(150).i(image->id()).i(BitmapNode::kFillRepeat);
    w.command(144).i(image->id()).i(2).f(1).f(2);
    // Each mismatched command is skipped along with its arguments. The trailing scale-9 grid
    // command still reaches the image, while 901 on the bitmap is logged.
    w.command(901).i(image->id()).i(1).f(3);
    w.command(137).i(text->id()).i(1);
    w.command(151).i(text->id()).i(1).i(10).text("hi");
    w.command(124).i(image->id()).f(1).f(1).f(2).f(2);
    run(w);
    EXPECT_EQ(image->fillMode(), BitmapNode::kFillRepeat);
    EXPECT_TRUE(logged("error: cmdbuffer mdIndex = 901 error"));
    EXPECT_TRUE(text->isTyping());
    EXPECT_EQ(text->changed(), 1);
    EXPECT_TRUE(image->hasScale9Grid());
}

TEST_F(CommandBuffer, BitmapDataCommands) {
    auto* image = make<BitmapNode>(NodeTypeBitmap);
    auto* stage = make<ContainerNode>(NodeTypeStage);
    stage->addChildAt(*image, 0);
    ObjectRef<BitmapDataHolder> data = list->newBitmapData();
    ObjectRef<BitmapDataHolder> mask = list->newBitmapData();
    const int32_t id = data->entry()->id();
    CommandWriter w;
    w.command(166).i(id).i(BitmapSourceImage).i(77);
    w.command(166).i(id).i(BitmapSourceAlphaMask).i(mask->entry()->id());
    w.command(166).i(4242).i(BitmapSourceImage).i(1);  // not live: skipped with its advance
    // The region's trailing int becomes the rotated flag, and the image takes its width of 16 from
    // the region floats.
    w.command(167).i(image->id()).f(1).f(2).f(3).f(4).f(5).f(6).f(16).f(32).f(64).f(64).i(1);
    // Attaching the data also registers the image as one of its users.
    w.command(168).i(image->id()).i(id);
    w.command(180).i(image->id()).i(0);
    run(w);
    EXPECT_EQ(data->entry()->sourceKind(), BitmapSourceImage);
    EXPECT_EQ(data->entry()->sourceId(), 77);
    EXPECT_EQ(data->entry()->alphaMaskId(), mask->entry()->id());
    EXPECT_EQ(image->region().textureHeight, 32);
    EXPECT_EQ(image->region().rotated, 1);
    EXPECT_EQ(image->bitmapEntry(), data->entry());
    EXPECT_TRUE(data->entry()->hasUser(image->id()));
    EXPECT_FALSE(image->smoothing());
    EXPECT_EQ(image->width(), 16);

    // A kind of none reads no source word and resets the source id to -1. The x command after it
    // still parses, so how many words this command reads depends on the kind.
    run(CommandWriter().command(166).i(id).i(BitmapSourceNone).command(101).i(image->id()).f(9));
    EXPECT_EQ(data->entry()->sourceKind(), BitmapSourceNone);
    EXPECT_EQ(data->entry()->sourceId(), -1);
    EXPECT_EQ(image->x(), 9);

    image->clearDirty();
    // Releasing the data detaches it from its users: the image loses its entry, is marked dirty
    // and measures zero wide.
    run(CommandWriter().command(172).i(id));
    EXPECT_EQ(data->entry(), nullptr);
    EXPECT_TRUE(image->dirty());
    EXPECT_EQ(image->width(), 0);
}

TEST_F(CommandBuffer, MeshAndListData) {
    auto* armature = make<ArmatureDisplayNode>(NodeTypeArmatureDisplay);
    auto* mesh = make<MeshNode>(NodeTypeMesh);
    auto* items = make<BitmapListNode>(NodeTypeBitmapList);
    armature->addChildAt(*mesh, 0);
    ObjectRef<BitmapDataHolder> data = list->newBitmapData();
    Rect ignored;
    // Measuring first clears the armature's dirty flag, so the check below shows that the mesh
    // commands set it.
    armature->measureContentBounds(ignored);
    CommandWriter w;
    w.command(169).i(mesh->id()).i(data->entry()->id());
    w.command(144).i(mesh->id()).i(6).f(0).f(0).f(4).f(0).f(0).f(4);
    w.command(146).i(mesh->id()).i(3).f(0).f(1).f(2);
    w.command(145).i(mesh->id()).i(6).f(0).f(0).f(1).f(0).f(0).f(1);
    // An item count of 1 is followed by ten floats for that item. The fifth of them, 4, lands in
    // the quad's targetX.
    w.command(171).i(items->id()).i(data->entry()->id()).i(1);
    for (int i = 0; i < 10; ++i) {
        w.f(static_cast<float>(i));
    }
    run(w);
    EXPECT_EQ(mesh->vertices().size(), 6u);
    EXPECT_EQ(mesh->indices(), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(mesh->uvs().size(), 6u);
    EXPECT_TRUE(mesh->meshDirty());
    EXPECT_TRUE(armature->boundsDirty());
    ASSERT_EQ(items->items().size(), 1u);
    EXPECT_EQ(items->items()[0].quad.targetX, 4);
}

TEST_F(CommandBuffer, GraphicsThroughASprite) {
    auto* sprite = make<SpriteNode>(NodeTypeSprite);
    auto* image = make<BitmapNode>(NodeTypeBitmap);
    CommandWriter w;
    w.command(155).i(sprite->id()).i(2).i(0xFF0000).f(1);
    w.command(152).i(sprite->id()).i(0x00FF00).f(1);
    w.command(153)
        .i(sprite->id())
        .i(1)
        .i(2)
        .f(819.2f)
        .f(0)
        .f(0)
        .f(819.2f)
        .f(0)
        .f(0)
        .f(0)
        .i(0xFF0000FF)
        .f(1)
        .i(0xFF);
    w.command(157).i(sprite->id()).f(0).f(0).f(20).f(10).f(4).f(4);
    w.command(158).i(image->id()).f(0).f(0).f(5);  // no graphics behind a bitmap
    w.command(154).i(sprite->id());
    w.command(164).i(sprite->id()).f(0).f(0).f(3).f(0).f(1).i(1);
    run(w);
    GraphicsNode& graphics = sprite->graphics();
    // The style, fill, gradient and shape commands leave three paths, with the gradient second.
    // Its stops follow six matrix floats as a float then a colour word, so the second stop's
    // colour is 0xFF.
    ASSERT_EQ(graphics.paths().size(), 3u);
    EXPECT_EQ(graphics.paths()[1]->kind(), GraphicsPath::GradientFill);
    EXPECT_EQ(graphics.paths()[1]->gradient().type, 1);
    ASSERT_EQ(graphics.paths()[1]->gradient().stops.size(), 2u);
    EXPECT_EQ(graphics.paths()[1]->gradient().stops[1].colour, 0xFFu);
    EXPECT_TRUE(graphics.changed());
    graphics.setChanged(false);
    // Resetting the changed flag first shows that clearing marks the graphics changed and drops
    // every path.
    run(CommandWriter().command(148).i(sprite->id()).command(165).i(sprite->id()));
    EXPECT_TRUE(graphics.changed());
    EXPECT_TRUE(graphics.paths().empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(CommandBuffer, ParticleCommands) {
    auto* particles = make<ParticleNode>(NodeTypeParticles);
    // Without a maximum there is nothing to emit: the start is refused.
    run(CommandWriter().command(904).i(particles->id()).i(2).f(10).f(1000));
    EXPECT_FALSE(particles->running());
    // A count of 4 means four floats, read as two key/value pairs.
    run(CommandWriter().command(904).i(particles->id()).i(4).f(3).f(10).f(5).f(6));
    EXPECT_TRUE(particles->running());
    EXPECT_EQ(particles->config(ParticleNode::KeyMaxParticles), 10);
    EXPECT_EQ(particles->config(ParticleNode::KeyEmitterYVariance), 6);
    EXPECT_EQ(particles->emissionInterval(), 100);
    // A pair cut short (an odd count) and keys outside the table change nothing.
    run(CommandWriter().command(903).i(particles->id()).i(1).command(901).i(particles->id()).i(3).f(36).f(1).f(5));
    EXPECT_FALSE(particles->running());
    EXPECT_EQ(particles->config(ParticleNode::KeyEmitterYVariance), 6);
}

TEST_F(CommandBuffer, CacheAsBitmap) {
    auto* parent = make<ContainerNode>(NodeTypeContainer);
    auto* node = make(NodeTypeContainer);
    parent->addChildAt(*node, 0);
    // Both start clean, so the check shows that turning the flag on dirties only the node.
    parent->clearDirty();
    node->clearDirty();
    run(CommandWriter().command(135).i(node->id()).i(1));
    EXPECT_TRUE(node->cacheAsBitmap());
    EXPECT_TRUE(node->dirty());
    EXPECT_FALSE(parent->dirty());
    auto* buffer = new RenderBuffer();
    auto cache = std::make_unique<NodeCache>();
    cache->renderBufferId = buffer->id();
    node->setCache(std::move(cache));
    const int32_t bufferId = buffer->id();
    run(CommandWriter().command(135).i(node->id()).i(0));
    EXPECT_EQ(node->cache(), nullptr);
    EXPECT_NE(DisplayTables::renderBuffer(bufferId), nullptr);  // waits for the frame's end
    // Flushing the release queue finally removes the buffer from the table.
    list->releaseQueue().flush();
    EXPECT_EQ(DisplayTables::renderBuffer(bufferId), nullptr);
}

}  // namespace
}  // namespace tavix
