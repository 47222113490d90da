// The render walk as recorded commands: cached bitmaps, skipped children, scroll and mask
// rectangles through scissor and stencil, filter passes and tints.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "tests/runtime/render/displaylist/renderer/RendererTestSupport.h"

namespace tavix::displaylisttest {
namespace {

// Each test builds a tree under its own stage, records frames with record(), and checks
// renderer->commands(), whose words start with a command id, along with the vertex array. In these
// tests the third word of a [1] draw is 2 for one bitmap and 4 for two bitmaps merged.
class WalkRecording : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // Every test gets a new stage, so commands from other tests never reach drawn().
        stage = make<ContainerNode>(NodeTypeStage);
        // All bitmaps share this one image, which lets neighbouring draws merge and lets the
        // expected commands name it as `data`.
        data = imageData();
    }

    // A bitmap node of `size` x `size` drawing the whole of a texture of that size, added to
    // `parent`.
    BitmapNode* bitmap(ContainerNode& parent, float size = 10) {
        auto* node = make<BitmapNode>(NodeTypeBitmap);
        node->setTexture(list->bitmapData(data)->holder());
        node->setRegion(TextureRegion{0, 0, size, size, 0, 0, size, size, size, size, 0});
        parent.addChildAt(*node, -1);
        return node;
    }
    ContainerNode* container(ContainerNode& parent) {
        auto* node = make<ContainerNode>(NodeTypeContainer);
        parent.addChildAt(*node, -1);
        return node;
    }
    FilterRecord* filter(int32_t type) {
        auto* record = new FilterRecord();
        record->setFilterType(type);
        return record;
    }
    // The recorded commands after the frame's opening [25], [14], [26] and [0].
    std::vector<RecordedCommand> drawn() {
        std::vector<RecordedCommand> commands = renderer->commands();
        // Drops the fixed four-command opening, so a change to that opening breaks every test
        // here. At least four commands must have been recorded, or the erase runs past the end.
        commands.erase(commands.begin(), commands.begin() + 4);
        return commands;
    }
    // Keeps only the first word of each command, so a test can check the order of commands without
    // matching their arguments.
    static std::vector<int32_t> idsOf(const std::vector<RecordedCommand>& commands) {
        std::vector<int32_t> ids;
        for (const RecordedCommand& command : commands) {
            ids.push_back(command[0]);
        }
        return ids;
    }

    ContainerNode* stage = nullptr;
    int32_t data = 0;
};

TEST_F(WalkRecording, AnUnchangedCachedNodeRecordsOnlyItsQuad) {
    ContainerNode* group = container(*stage);
    bitmap(*group);
    bitmap(*group)->setX(20);
    group->setCacheAsBitmap(true);
    record(*stage);
    std::vector<RecordedCommand> first = drawn();
    const std::vector<int32_t> firstIds = idsOf(first);
    // The cache is made and drawn into (the two children merge), then drawn itself.
    EXPECT_EQ(firstIds, (std::vector<int32_t>{9, 7, 5, 4, 0, 1, 4, 9, 7, 15}));
    // The buffer id is read from the [5] command instead of being hard-coded, so the later checks
    // do not depend on how ids are handed out.
    const int32_t buffer = first[2][1];
    // 30 x 10 is the children's bounds: two 10-wide bitmaps, the second at x 20, so 0..30 by
    // 0..10.
    EXPECT_EQ(first[2], (RecordedCommand{5, buffer, floatWord(30), floatWord(10)}));
    EXPECT_EQ(first[5], (RecordedCommand{1, data, 4, 0}));
    EXPECT_EQ(first.back(), (RecordedCommand{15, buffer, 2}));

    // With nothing changed, the second frame records only the cached quad; no [5] or child draw
    // appears.
    record(*stage);
    EXPECT_EQ(drawn(), (std::vector<RecordedCommand>{{15, buffer, 2}}));
    EXPECT_EQ(renderer->vertexArray()[0], 4.0f);

    // A change below the cache draws it again into the same buffer.
    group->children()[0]->setY(3);
    record(*stage);
    // On redraw, [5] and [4] come before [9] and [7], while the first frame had them after.
    EXPECT_EQ(idsOf(drawn()), (std::vector<int32_t>{5, 4, 9, 7, 0, 1, 4, 9, 7, 15}));
    // Moving a child down by 3 grows the height from 10 to 13, and the buffer id stays the same.
    EXPECT_EQ(drawn()[0], (RecordedCommand{5, buffer, floatWord(30), floatWord(13)}));
}

TEST_F(WalkRecording, HiddenTransparentAndMaskChildrenRecordNothing) {
    bitmap(*stage)->setAlpha(0);
    bitmap(*stage)->setVisible(false);
    BitmapNode* mask = bitmap(*stage);
    // This container is never added to the stage, so the bitmap's only role is as a mask.
    make<ContainerNode>(NodeTypeContainer)->setMask(mask);
    BitmapNode* shown = bitmap(*stage);
    shown->setX(7);
    record(*stage);
    // Of the four bitmaps, only `shown` produces a draw.
    EXPECT_EQ(drawn(), (std::vector<RecordedCommand>{{1, data, 2, 0}}));
    EXPECT_EQ(renderer->vertexArray()[0], 4.0f);
    EXPECT_EQ(vertexPosition(*renderer, 0), (std::pair<float, float>{7, 0}));
}

TEST_F(WalkRecording, AScrollRectShiftsTheContentAndClipsWithTheScissor) {
    ContainerNode* view = container(*stage);
    view->setX(5);
    view->setY(6);
    view->setScrollRect(Rect{10, 20, 100, 50});
    bitmap(*view, 200);
    record(*stage);
    EXPECT_EQ(drawn(), (std::vector<RecordedCommand>{
                           {6, floatWord(5), floatWord(-56), floatWord(100), floatWord(50)},
                           {1, data, 2, 0},
                           {7},
                       }));
    // The content moves by the node position minus the scroll origin: 5 - 10 = -5 and 6 - 20 =
    // -14.
    EXPECT_EQ(vertexPosition(*renderer, 0), (std::pair<float, float>{-5, -14}));
}

// The scissor keeps whole pixels: a scroll rectangle whose edges cross pixels clips the way that
// covers them in part.
TEST_F(WalkRecording, AScrollRectOffWholePixelsClipsThroughTheStencilPath) {
    ContainerNode* view = container(*stage);
    view->setX(5.5f);
    view->setScrollRect(Rect{10, 20, 100, 50});
    bitmap(*view, 200);
    record(*stage);
    // The scissor pair [6]/[7] from the whole-pixel case becomes [8], [12, 0, 0, 1], [10, 0], the
    // draw, and [9].
    EXPECT_EQ(drawn(), (std::vector<RecordedCommand>{{8}, {12, 0, 0, 1}, {10, 0}, {1, data, 2, 0}, {9}}));
    // Vertex 0 sits at the view's origin (5.5, 0), not shifted by the scroll origin as in the
    // scissor case.
    EXPECT_EQ(vertexPosition(*renderer, 0), (std::pair<float, float>{5.5f, 0}));
}

TEST_F(WalkRecording, AMaskRectInARotatedParentClipsThroughTheStencil) {
    ContainerNode* turned = container(*stage);
    turned->setRotation(90);
    BitmapNode* clipped = bitmap(*turned);
    clipped->setMaskRect(Rect{0, 0, 5, 5});
    record(*stage);
    const std::vector<RecordedCommand> commands = drawn();
    EXPECT_EQ(commands, (std::vector<RecordedCommand>{{8}, {12, 0, 0, 1}, {10, 0}, {1, data, 2, 0}, {9}}));
    // The stencil quad is the mask rectangle, turned with its parent.
    EXPECT_NEAR(vertexPosition(*renderer, 2).first, -5, 1e-5);
    EXPECT_NEAR(vertexPosition(*renderer, 2).second, 5, 1e-5);
}

// Two blurs on one node lead to two [5] commands and two [20] draws. Each [20] carries its
// filter's id at word 3, in the order the filters were set.
TEST_F(WalkRecording, TwoFiltersMakeOneIntermediateTargetAndTwoFilteredDraws) {
    BitmapNode* blurred = bitmap(*stage);
    FilterRecord* first = filter(FilterTypeBlur);
    FilterRecord* second = filter(FilterTypeBlur);
    blurred->setFilters({ObjectRef<FilterRecord>(first), ObjectRef<FilterRecord>(second)});
    record(*stage);
    const std::vector<RecordedCommand> commands = drawn();
    const std::vector<int32_t> ids = idsOf(commands);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 5), 2);
    std::vector<RecordedCommand> filtered;
    std::copy_if(commands.begin(), commands.end(), std::back_inserter(filtered),
                 [](const RecordedCommand& command) { return command[0] == 20; });
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[0][3], first->id());
    EXPECT_EQ(filtered[1][3], second->id());
    // The second pass reads the first target, and the screen gets the intermediate one.
    EXPECT_NE(filtered[0][1], filtered[1][1]);
    EXPECT_EQ(commands.back()[0], 20);
    // After the release queue is flushed, no render buffer is left alive, so both targets the
    // passes made have been released.
    list->releaseQueue().flush();
    EXPECT_EQ(DisplayTables::liveRenderBufferCount(), 0u);
}

TEST_F(WalkRecording, ASingleColourTransformFiltersTheDrawsInPlace) {
    BitmapNode* tinted = bitmap(*stage);
    FilterRecord* transform = filter(FilterTypeColorTransform);
    tinted->setFilters({ObjectRef<FilterRecord>(transform)});
    record(*stage);
    // One colour transform draws straight through [19] with the filter id; no [5] target is made.
    EXPECT_EQ(drawn(), (std::vector<RecordedCommand>{{19, data, 2, transform->id(), 0}}));
}

TEST_F(WalkRecording, AChildWithoutTintKeepsItsParentsTint) {
    ContainerNode* red = container(*stage);
    red->setTint(0xFF0000);
    red->setAlpha(0.5f);
    bitmap(*red);
    BitmapNode* blue = bitmap(*red);
    blue->setTint(0x0000FF);
    record(*stage);
    // The untinted child takes the parent's red: 255 at alpha 0.5 gives 128, and alpha is 128.
    EXPECT_EQ(vertexColourBytes(*renderer, 0), (std::array<uint8_t, 4>{128, 0, 0, 128}));
    // Vertex 4 is the second bitmap's first vertex, four per quad. Its own blue tint replaces the
    // parent's, scaled the same way.
    EXPECT_EQ(vertexColourBytes(*renderer, 4), (std::array<uint8_t, 4>{0, 0, 128, 128}));
}

TEST_F(WalkRecording, ARenderTextureIsDrawnUpsideDownAboutItsMiddle) {
    ObjectRef<BitmapDataHolder> holder = list->newBitmapData();
    holder->entry()->setSource(BitmapSourceRenderTexture, 1);
    BitmapNode* node = bitmap(*stage, 10);
    node->setTexture(holder.get());
    node->setX(3);
    record(*stage);
    // For a render-texture source the y values swap: vertex 0 is at the bottom (y 10) and vertex 2
    // at the top (y 0), with x running 3..13.
    EXPECT_EQ(vertexPosition(*renderer, 0), (std::pair<float, float>{3, 10}));
    EXPECT_EQ(vertexPosition(*renderer, 2), (std::pair<float, float>{13, 0}));
}

TEST_F(WalkRecording, ATreeDeeperThanTheLimitIsCutWithoutRecursingFurther) {
    ContainerNode* parent = stage;
    // 2000 nested containers lie past the walk's depth limit. The walk logs and draws nothing
    // instead of recursing down to the bitmap.
    for (int i = 0; i < 2000; ++i) {
        parent = container(*parent);
    }
    bitmap(*parent);
    record(*stage);
    EXPECT_TRUE(drawn().empty());
    EXPECT_TRUE(logged("levels deep and is not drawn"));
}

}  // namespace
}  // namespace tavix::displaylisttest
