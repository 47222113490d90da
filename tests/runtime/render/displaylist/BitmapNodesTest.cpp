/*
 * Tests display-list bitmap, bitmap-list and mesh nodes built through the DisplayListTest
 * fixture's list and make helpers. The fixture's bitmapWith gives a bitmap node a region and new
 * bitmap data, and keeps the holder in a member for the rest of the test. Tests compute sizes and
 * quads through the node calls and compare them with hand-worked numbers. Data entries are
 * followed from both sides: a node on the stage becomes a user of its entry, and releasing the
 * entry through the list reaches back into the nodes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/render/displaylist/BitmapListNode.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::DisplayListTest;

// All three size pairs get the same value and the offsets keep their defaults, so squareRegion(10)
// is a plain 10 x 10 image.
TextureRegion squareRegion(float size) {
    TextureRegion region;
    region.bitmapWidth = region.bitmapHeight = size;
    region.textureWidth = region.textureHeight = size;
    region.sourceWidth = region.sourceHeight = size;
    return region;
}

class BitmapNodes : public DisplayListTest {
protected:
    // Each call replaces data with a new holder, so only the most recent node's holder is
    // reachable through the fixture.
    BitmapNode* bitmapWith(const TextureRegion& region) {
        auto* node = make<BitmapNode>(NodeTypeBitmap);
        node->setRegion(region);
        data = list->newBitmapData();
        node->setTexture(data.get());
        return node;
    }
    ObjectRef<BitmapDataHolder> data;
};

// A region alone gives no size; it counts only once data is set.
TEST_F(BitmapNodes, NaturalSizeComesFromTheRegionOnlyWithData) {
    auto* bare = make<BitmapNode>(NodeTypeBitmap);
    EXPECT_EQ(bare->width(), 0);
    bare->setRegion(squareRegion(16));
    EXPECT_EQ(bare->width(), 0);
    BitmapNode* node = bitmapWith(squareRegion(16));
    EXPECT_EQ(node->width(), 16);
    node->setWidth(40);
    EXPECT_EQ(node->width(), 40);
    // After its data is released, the node's height falls to 0 even though the region is still
    // set.
    list->releaseBitmapData(data->entry()->id());
    EXPECT_EQ(node->height(), 0);
}

// Expected quads list source x, y, w, h, then target x, y, w, h, then the image size. For grid {2,
// 3, 4, 5} on 10 x 10 stretched to 20 x 30: source columns 2, 4, 4 map to 2, 14 (20-2-4), 4, and
// rows 3, 5, 2 map to 3, 25 (30-3-2), 2. In the last row the borders 4 + 5 exceed 6, so the whole
// source becomes one quad.
TEST_F(BitmapNodes, Scale9Quads) {
    struct Row {
        const char* name;
        Rect grid;
        float width, height;
        std::vector<Quad> expected;
    };
    const Row rows[] = {
        {"empty grid: middle row and column of one pixel",
         Rect{0, 0, 0, 0},
         10,
         10,
         {{0, 0, 1, 1, 0, 0, 1, 1, 10, 10},
          {1, 0, 9, 1, 1, 0, 9, 1, 10, 10},
          {0, 1, 1, 9, 0, 1, 1, 9, 10, 10},
          {1, 1, 9, 9, 1, 1, 9, 9, 10, 10}}},
        {"nine slices stretched to 20 x 30",
         Rect{2, 3, 4, 5},
         20,
         30,
         {{0, 0, 2, 3, 0, 0, 2, 3, 10, 10},
          {2, 0, 4, 3, 2, 0, 14, 3, 10, 10},
          {6, 0, 4, 3, 16, 0, 4, 3, 10, 10},
          {0, 3, 2, 5, 0, 3, 2, 25, 10, 10},
          {2, 3, 4, 5, 2, 3, 14, 25, 10, 10},
          {6, 3, 4, 5, 16, 3, 4, 25, 10, 10},
          {0, 8, 2, 2, 0, 28, 2, 2, 10, 10},
          {2, 8, 4, 2, 2, 28, 14, 2, 10, 10},
          {6, 8, 4, 2, 16, 28, 4, 2, 10, 10}}},
        {"smaller than the borders: one stretched quad",
         Rect{4, 4, 1, 1},
         6,
         6,
         {{0, 0, 10, 10, 0, 0, 6, 6, 10, 10}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BitmapNode* node = bitmapWith(squareRegion(10));
        node->setScale9Grid(row.grid);
        node->setWidth(row.width);
        node->setHeight(row.height);
        // The quads are only checked after this explicit update, which comes after the grid and
        // size are set.
        node->updateScale9Quads();
        ASSERT_EQ(node->quads().size(), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i) {
            const Quad& got = node->quads()[i];
            const Quad& want = row.expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(got.sourceX, want.sourceX);
            EXPECT_EQ(got.sourceY, want.sourceY);
            EXPECT_EQ(got.sourceWidth, want.sourceWidth);
            EXPECT_EQ(got.sourceHeight, want.sourceHeight);
            EXPECT_EQ(got.targetX, want.targetX);
            EXPECT_EQ(got.targetY, want.targetY);
            EXPECT_EQ(got.targetWidth, want.targetWidth);
            EXPECT_EQ(got.targetHeight, want.targetHeight);
            EXPECT_EQ(got.imageWidth, want.imageWidth);
            EXPECT_EQ(got.imageHeight, want.imageHeight);
        }
        // quadsDirty stays set only in the single-quad row; in the sliced rows the update clears
        // it.
        EXPECT_EQ(node->quadsDirty(), row.expected.size() == 1);
    }
}

TEST_F(BitmapNodes, GridWithNegativeSizeTurnsItOff) {
    BitmapNode* node = bitmapWith(squareRegion(10));
    node->setScale9Grid(Rect{1, 1, 2, 2});
    EXPECT_TRUE(node->hasScale9Grid());
    // A negative width alone is enough to turn the grid off.
    node->setScale9Grid(Rect{1, 1, -1, 2});
    EXPECT_FALSE(node->hasScale9Grid());
}

// A node becomes a user of its entry only once it is added to the stage.
TEST_F(BitmapNodes, OnStageBitmapsAreUsersOfTheirData) {
    ContainerNode* stage = make<ContainerNode>(NodeTypeStage);
    BitmapNode* node = bitmapWith(squareRegion(4));
    BitmapDataEntry* entry = data->entry();
    EXPECT_FALSE(entry->hasUser(node->id()));
    stage->addChildAt(*node, 0);
    EXPECT_TRUE(entry->hasUser(node->id()));

    ObjectRef<BitmapDataHolder> other = list->newBitmapData();
    // Setting another texture moves the user entry from the old data to the new.
    node->setTexture(other.get());
    EXPECT_FALSE(entry->hasUser(node->id()));
    EXPECT_TRUE(other->entry()->hasUser(node->id()));

    // The flags are cleared first, so the dirty checks below can only come from the release.
    stage->clearDirty();
    node->clearDirty();
    list->releaseBitmapData(other->entry()->id());
    EXPECT_EQ(other->entry(), nullptr);
    EXPECT_TRUE(node->dirty());
    EXPECT_TRUE(stage->dirty());
    EXPECT_EQ(node->bitmapEntry(), nullptr);

    node->setTexture(data.get());
    const int32_t id = node->id();
    // Deleting the node through DisplayTables also removes it from its entry's users.
    DisplayTables::deleteNode(id);
    EXPECT_FALSE(entry->hasUser(id));
    EXPECT_EQ(entry->userCount(), 0u);
}

TEST_F(BitmapNodes, BitmapListItemsNeedData) {
    auto* node = make<BitmapListNode>(NodeTypeBitmapList);
    // Twenty floats give two items of ten. The second item's fifth and sixth floats (7, 9) are its
    // target position, and the bounds below combine them with the node's 3 x 4 size.
    const float items[] = {0, 0, 1, 1, 2, 3, 4, 5, 8, 8, 0, 0, 1, 1, 7, 9, 4, 5, 8, 8};
    node->setData(nullptr, items);
    EXPECT_TRUE(node->items().empty());
    ObjectRef<BitmapDataHolder> holder = list->newBitmapData();
    node->setData(holder.get(), items);
    ASSERT_EQ(node->items().size(), 2u);
    EXPECT_EQ(node->items()[0].bitmapDataId, holder->entry()->id());
    EXPECT_EQ(node->items()[1].quad.targetX, 7);
    node->setWidth(3);
    node->setHeight(4);
    Rect bounds;
    node->measureContentBounds(bounds);
    EXPECT_EQ(bounds, (Rect{7, 9, 3, 4}));
}

// With offsetX 3 and width 200 on a 100-wide source, the scale is 2, so targetX is 6. The height
// is never set, so it stays 100.
TEST_F(BitmapNodes, MeshItemScalesWithTheNodeSize) {
    auto* mesh = make<MeshNode>(NodeTypeMesh);
    TextureRegion region = squareRegion(100);
    region.offsetX = 3;
    mesh->setRegion(region);
    ObjectRef<BitmapDataHolder> holder = list->newBitmapData();
    mesh->setBitmapData(holder.get());
    mesh->setWidth(200);
    mesh->update();
    ASSERT_EQ(mesh->items().size(), 1u);
    const Quad& quad = mesh->items()[0].quad;
    EXPECT_EQ(quad.targetX, 6);
    EXPECT_EQ(quad.targetWidth, 200);
    EXPECT_EQ(quad.targetHeight, 100);
    EXPECT_FALSE(mesh->meshDirty());
}

TEST_F(BitmapNodes, MeshIndicesMustNameItsVertices) {
    struct Row {
        const char* name;
        std::vector<float> indices;
        bool drawn;
    };
    // Eight vertex floats make four vertices, so an index must be a whole number from 0 to 3. Any
    // other index leaves no item, yet still clears meshDirty and logs "indices beyond".
    const Row rows[] = {
        {"in range", {0, 1, 2, 2, 1, 3}, true},
        {"past the last vertex", {0, 1, 4}, false},
        {"negative", {0, -1, 2}, false},
        {"not whole", {0, 1.5f, 2}, false},
        {"NaN", {0, NAN, 2}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* mesh = make<MeshNode>(NodeTypeMesh);
        mesh->setRegion(squareRegion(8));
        ObjectRef<BitmapDataHolder> holder = list->newBitmapData();
        mesh->setBitmapData(holder.get());
        const float vertices[] = {0, 0, 8, 0, 0, 8, 8, 8};
        const float uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
        mesh->setVertices(vertices);
        mesh->setUvs(uvs);
        mesh->setIndices(row.indices);
        mesh->update();
        EXPECT_EQ(mesh->items().size(), row.drawn ? 1u : 0u);
        EXPECT_FALSE(mesh->meshDirty());
    }
    EXPECT_TRUE(logged("indices beyond"));
}

// Unlike a mesh with bad indices, a mesh with no data keeps meshDirty set after update.
TEST_F(BitmapNodes, MeshWithoutDataStaysDirty) {
    auto* mesh = make<MeshNode>(NodeTypeMesh);
    mesh->update();
    EXPECT_TRUE(mesh->items().empty());
    EXPECT_TRUE(mesh->meshDirty());
}

}  // namespace
}  // namespace tavix
