/*
 * Checks how display nodes measure their boxes. It covers a bitmap widened by filter padding, a
 * container uniting its children transformed into its own space, and getBounds with and without
 * the anchor offset. It also covers an armature that keeps its cached content box until a mesh
 * child marks it dirty. Each test builds nodes through the fixture's make helper and compares Rect
 * values read as x, y, width, height.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "runtime/render/displaylist/ArmatureDisplayNode.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/MeshNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::DisplayListTest;

// Adds two builders to the shared display-list fixture, so each table row can make a sized bitmap
// or a padded filter in one call.
class Bounds : public DisplayListTest {
protected:
    // A bitmap of `width` x `height` units (explicit size, no bitmap data).
    BitmapNode* bitmap(float width, float height) {
        auto* node = make<BitmapNode>(NodeTypeBitmap);
        node->setWidth(width);
        node->setHeight(height);
        return node;
    }
    // Builds a filter record that carries only padding, passed in setPadding's order: top, bottom,
    // left, right.
    ObjectRef<FilterRecord> filter(float top, float bottom, float left, float right) {
        ObjectRef<FilterRecord> record = ObjectRef<FilterRecord>::adopt(new FilterRecord());
        record->retain();  // one count stays with the filter table
        record->setPadding(top, bottom, left, right);
        return record;
    }
};

TEST_F(Bounds, FilterPaddingWidensTheBox) {
    struct Row {
        const char* name;
        std::vector<std::array<float, 4>> paddings;  // top, bottom, left, right
        Rect expected;
    };
    // Take the 10 x 20 bitmap with top 1, bottom 2, left 3, right 4: the origin moves to (-3, -1)
    // and the size grows to 10+3+4 = 17 by 20+1+2 = 23. Two filters sum their paddings, so 1 + 2 =
    // 3 on each side. Negative padding is not applied as a shrink.
    const Row rows[] = {
        {"no filters", {}, Rect{0, 0, 10, 20}},
        {"one filter", {{1, 2, 3, 4}}, Rect{-3, -1, 17, 23}},
        {"paddings add up", {{1, 1, 1, 1}, {2, 2, 2, 2}}, Rect{-3, -3, 16, 26}},
        {"negative padding does not shrink", {{-5, -5, -5, -5}}, Rect{0, 0, 10, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BitmapNode* node = bitmap(10, 20);
        std::vector<ObjectRef<FilterRecord>> filters;
        for (const auto& p : row.paddings) {
            filters.push_back(filter(p[0], p[1], p[2], p[3]));
        }
        // The vector is moved in, so the refs built above go to the node.
        node->setFilters(std::move(filters));
        Rect bounds;
        // measureBounds both fills the out-parameter and stores the result, which is why each row
        // also checks bounds().
        node->measureBounds(bounds);
        EXPECT_EQ(bounds, row.expected);
        EXPECT_EQ(node->bounds(), row.expected);
    }
}

TEST_F(Bounds, ContainerUnitesItsChildrenInItsSpace) {
    struct Row {
        const char* name;
        std::function<void(ContainerNode&)> build;
        Rect expected;
    };
    // Child a at x 5 spans 5..15 and child b at y -20 spans -20..-10, so the union is x 0..15, y
    // -20..10. A 10 x 10 box rotated 45 degrees has corners at x about -7.07..7.07 and y 0..14.14.
    // These round outwards to -8..8 and 0..15.
    const Row rows[] = {
        {"children at their positions",
         [this](ContainerNode& c) {
             BitmapNode* a = bitmap(10, 10);
             a->setX(5);
             BitmapNode* b = bitmap(10, 10);
             b->setY(-20);
             c.addChildAt(*a, -1);
             c.addChildAt(*b, -1);
         },
         Rect{0, -20, 15, 30}},
        {"child anchor moves its box",
         [this](ContainerNode& c) {
             BitmapNode* a = bitmap(10, 10);
             a->setAnchorOffsetX(5);
             c.addChildAt(*a, -1);
         },
         Rect{-5, 0, 10, 10}},
        {"rotated child box is rounded outwards",
         [this](ContainerNode& c) {
             BitmapNode* a = bitmap(10, 10);
             a->setRotation(45);
             c.addChildAt(*a, -1);
         },
         Rect{-8, 0, 16, 15}},
        {"zero-size children add nothing",
         [this](ContainerNode& c) {
             BitmapNode* a = bitmap(0, 0);
             a->setX(0.5f);
             c.addChildAt(*a, -1);
             // An empty container adds no box, and neither does the zero-size bitmap despite its
             // fractional x.
             c.addChildAt(*make(NodeTypeContainer), -1);
         },
         Rect{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContainerNode* container = make<ContainerNode>(NodeTypeContainer);
        row.build(*container);
        Rect bounds;
        container->measureBounds(bounds);
        EXPECT_EQ(bounds, row.expected);
    }
}

TEST_F(Bounds, GetBoundsSubtractsTheAnchor) {
    BitmapNode* node = bitmap(10, 10);
    node->setAnchorOffsetX(3);
    node->setAnchorOffsetY(4);
    Rect bounds;
    // With true, the anchor offset (3, 4) is subtracted from the origin. With false, the box stays
    // in the node's unanchored space.
    node->getBounds(bounds, true);
    EXPECT_EQ(bounds, (Rect{-3, -4, 10, 10}));
    node->getBounds(bounds, false);
    EXPECT_EQ(bounds, (Rect{0, 0, 10, 10}));
}

TEST_F(Bounds, ArmatureKeepsItsBoundsUntilAMeshChildChanges) {
    auto* armature = make<ArmatureDisplayNode>(NodeTypeArmatureDisplay);
    ObjectRef<BitmapDataHolder> data = list->newBitmapData();
    auto* image = make<BitmapNode>(NodeTypeBitmap);
    TextureRegion region;
    region.textureWidth = 10;
    region.textureHeight = 20;
    image->setRegion(region);
    image->setTexture(data.get());
    auto* mesh = make<MeshNode>(NodeTypeMesh);
    mesh->setBitmapData(data.get());
    const float vertices[] = {0, 0, 30, 0, 30, 5};
    mesh->setVertices(vertices);
    armature->addChildAt(*image, -1);
    armature->addChildAt(*mesh, -1);
    Rect bounds;
    // The image's 10 x 20 texture region and the mesh vertices (0,0), (30,0), (30,5) unite into 30
    // x 20.
    armature->measureContentBounds(bounds);
    EXPECT_EQ(bounds, (Rect{0, 0, 30, 20}));

    image->setX(100);  // a bitmap child moving leaves the cached box
    armature->measureContentBounds(bounds);
    EXPECT_EQ(bounds, (Rect{0, 0, 30, 20}));
    EXPECT_FALSE(armature->boundsDirty());

    // The mesh matrix change marks the armature dirty. Remeasuring now also picks up the image at
    // x 100 (100..110) and the mesh moved down 50 (50..55), giving 110 x 55.
    mesh->setMatrix(1, 0, 0, 1, 0, 50);
    EXPECT_TRUE(armature->boundsDirty());
    armature->measureContentBounds(bounds);
    EXPECT_EQ(bounds, (Rect{0, 0, 110, 55}));
    const float moved[] = {0, 0, 1, 1};
    // Replacing the vertices marks the armature dirty again.
    mesh->setVertices(moved);
    EXPECT_TRUE(armature->boundsDirty());
}

}  // namespace
}  // namespace tavix
