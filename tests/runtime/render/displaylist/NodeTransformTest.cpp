/*
 * Checks how a display node's position, scale, rotation, skew, anchor offset and scroll rect
 * combine into its local and concatenated matrices, and how setMatrix splits a matrix back into
 * those fields. Rotation and skew share state: the skews carry the rotation, and a skew setter
 * overrides the one it names. Several tests check which setters mark the parent dirty, with
 * transform changes expected to mark ancestors but not the node itself. The inversion,
 * globalToLocal and deep-chain tests cover code that reads the concatenated matrix, and the last
 * test covers the byte order of tint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "runtime/render/displaylist/ContainerNode.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::DisplayListTest;

// Converts degrees to radians, as the rows use it: 50 * kRad is 50 degrees.
constexpr float kRad = 0.017453292f;
// Tolerance for float comparisons of matrix entries and radian angles.
constexpr float kEps = 1e-5f;

// Compares a matrix with six values in the order a, b, c, d, tx, ty. The list is read without a
// size check, so callers must pass all six.
void expectMatrix(const Matrix& m, std::initializer_list<float> expected) {
    const float* want = expected.begin();
    EXPECT_NEAR(m.a, want[0], kEps);
    EXPECT_NEAR(m.b, want[1], kEps);
    EXPECT_NEAR(m.c, want[2], kEps);
    EXPECT_NEAR(m.d, want[3], kEps);
    EXPECT_NEAR(m.tx, want[4], kEps);
    EXPECT_NEAR(m.ty, want[5], kEps);
}

using NodeTransform = DisplayListTest;

// Rotation is folded into both skews; a skew setter replaces what was folded into it.
TEST_F(NodeTransform, RotationAndSkewFolding) {
    // skewX and skewY are angles in radians. The Degrees fields hold the values as they were set,
    // and rotation is in degrees.
    struct Row {
        const char* name;
        std::function<void(DisplayNode&)> apply;
        float skewX, skewY, skewXDegrees, skewYDegrees, rotation;
        bool hasTransform;
    };
    const Row rows[] = {
        {"rotation 30 then 50 adds 50 degrees",
         [](DisplayNode& n) {
             // Both skews end at 50 degrees, the last rotation set, not the 80 that a sum would
             // give.
             n.setRotation(30);
             n.setRotation(50);
         },
         50 * kRad, 50 * kRad, 0, 0, 50, true},
        {"skewX 370 stores the degrees, folds the angle", [](DisplayNode& n) { n.setSkewX(370); }, 10 * kRad,
         0, 370, 0, 0, true},
        {"skewY -190 folds to 170", [](DisplayNode& n) { n.setSkewY(-190); }, 0, 170 * kRad, 0, -190, 0,
         true},
        {"skew after rotation drops the rotation in that skew",
         [](DisplayNode& n) {
             n.setRotation(90);
             // skewX becomes 10 degrees while skewY keeps the 90 from the rotation, and rotation
             // still reads 90.
             n.setSkewX(10);
         },
         10 * kRad, 90 * kRad, 10, 0, 90, true},
        {"scale alone", [](DisplayNode& n) { n.setScaleX(2); }, 0, 0, 0, 0, 0, true},
        {"back to rest",
         [](DisplayNode& n) {
             n.setRotation(45);
             // Returning to 0 clears both skews, so the node counts as having no transform.
             n.setRotation(0);
         },
         0, 0, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh node.
        DisplayNode* node = make(NodeTypeContainer);
        row.apply(*node);
        EXPECT_NEAR(node->skewX(), row.skewX, kEps);
        EXPECT_NEAR(node->skewY(), row.skewY, kEps);
        EXPECT_FLOAT_EQ(node->skewXDegrees(), row.skewXDegrees);
        EXPECT_FLOAT_EQ(node->skewYDegrees(), row.skewYDegrees);
        EXPECT_FLOAT_EQ(node->rotation(), row.rotation);
        EXPECT_EQ(node->hasTransform(), row.hasTransform);
    }
}

TEST_F(NodeTransform, SettersWithTheCurrentValueMarkNothing) {
    ContainerNode* parent = make<ContainerNode>(NodeTypeContainer);
    DisplayNode* child = make(NodeTypeContainer);
    parent->addChildAt(*child, 0);
    // Set before the parent is cleared, so the repeat below is an equal value rather than a
    // change.
    child->setSkewX(370);
    parent->clearDirty();
    // 370 again, and rotation 0, both match the current values, so neither call marks the parent.
    child->setSkewX(370);
    child->setRotation(0);
    EXPECT_FALSE(parent->dirty());
    child->setScaleX(1);  // scale has no equality short-cut
    EXPECT_TRUE(parent->dirty());
    // Transform changes mark the ancestors, not the node itself.
    EXPECT_FALSE(child->dirty());
}

TEST_F(NodeTransform, LocalMatrixFromScaleAndSkew) {
    DisplayNode* node = make(NodeTypeContainer);
    node->setX(5);
    node->setY(6);
    node->setScaleX(2);
    node->setScaleY(3);
    // With no rotation, a and d are the scales and tx and ty are the position.
    expectMatrix(node->getMatrix(), {2, 0, 0, 3, 5, 6});
    node->setRotation(90);
    // At 90 degrees cos is 0 and sin is 1, so b becomes scaleX = 2 and c becomes -scaleY = -3.
    expectMatrix(node->getMatrix(), {0, 2, -3, 0, 5, 6});
}

TEST_F(NodeTransform, SetMatrixDecomposes) {
    struct Row {
        const char* name;
        float m[6];
        float scaleX, scaleY, skewX, skewY, rotation;
        bool hasTransform;
    };
    // sqrt(2)/2 is both the cos and the sin of 45 degrees.
    const float s2 = std::sqrt(2.0f) / 2;
    // In the last row the determinant 0*0 - 1*1 is -1, and the expected split keeps both scales at
    // -1 with skews of -90 and 90 degrees. A translation alone leaves hasTransform false.
    const Row rows[] = {
        {"translation only", {1, 0, 0, 1, 5, 6}, 1, 1, 0, 0, 0, false},
        {"mirror keeps a when b is 0", {-1, 0, 0, 1, 0, 0}, -1, 1, 0, 0, 0, true},
        {"rotation by 45", {s2, s2, -s2, s2, 0, 0}, 1, 1, 45 * kRad, 45 * kRad, 45, true},
        {"rotation by 90 with scale 2", {0, 2, -2, 0, 0, 0}, 2, 2, 90 * kRad, 90 * kRad, 90, true},
        {"negative determinant", {0, 1, 1, 0, 0, 0}, -1, -1, -90 * kRad, 90 * kRad, 90, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DisplayNode* node = make(NodeTypeContainer);
        node->setMatrix(row.m[0], row.m[1], row.m[2], row.m[3], row.m[4], row.m[5]);
        // tx and ty go straight to x and y.
        EXPECT_FLOAT_EQ(node->x(), row.m[4]);
        EXPECT_FLOAT_EQ(node->y(), row.m[5]);
        EXPECT_NEAR(node->scaleX(), row.scaleX, kEps);
        EXPECT_NEAR(node->scaleY(), row.scaleY, kEps);
        EXPECT_NEAR(node->skewX(), row.skewX, kEps);
        EXPECT_NEAR(node->skewY(), row.skewY, kEps);
        // Rotation is in degrees, so it gets a wider tolerance than the radian skews.
        EXPECT_NEAR(node->rotation(), row.rotation, 1e-4f);
        EXPECT_EQ(node->hasTransform(), row.hasTransform);
        // Rebuilding the matrix from the split fields gives back the same six values.
        expectMatrix(node->getMatrix(), {row.m[0], row.m[1], row.m[2], row.m[3], row.m[4], row.m[5]});
    }
}

TEST_F(NodeTransform, SetMatrixMarksNothing) {
    ContainerNode* parent = make<ContainerNode>(NodeTypeContainer);
    DisplayNode* child = make(NodeTypeContainer);
    parent->addChildAt(*child, 0);
    parent->clearDirty();
    // Unlike setScaleX above, setMatrix marks neither the parent nor the node.
    child->setMatrix(2, 0, 0, 2, 1, 1);
    EXPECT_FALSE(parent->dirty());
    EXPECT_FALSE(child->dirty());
}

// The concatenated matrix applies the local matrix first, then the parent's; anchor offsets and
// scroll rects shift a node's own content before its transform.
TEST_F(NodeTransform, ConcatenatedMatrixWithAnchorsAndScrollRects) {
    struct Row {
        const char* name;
        std::function<void(DisplayNode& parent, DisplayNode& child)> apply;
        Matrix expected;
    };
    const Row rows[] = {
        {"anchor shifts before the node's own transform",
         [](DisplayNode&, DisplayNode& c) {
             // An anchor of (10, 20) under an x scale of 2 gives tx = -10 * 2 = -20 and ty = -20.
             c.setAnchorOffsetX(10);
             c.setAnchorOffsetY(20);
             c.setScaleX(2);
         },
         Matrix{2, 0, 0, 1, -20, -20}},
        {"parent scale applies to the child's position",
         [](DisplayNode& p, DisplayNode& c) {
             // The child's x of 4, scaled by the parent's 3, gives tx 12.
             p.setScaleX(3);
             c.setX(4);
         },
         Matrix{3, 0, 0, 1, 12, 0}},
        {"scroll rect and anchor add up",
         [](DisplayNode&, DisplayNode& c) {
             // The scroll origin (5, 6) plus the anchor 1 shift x by -6 and y by -6.
             c.setScrollRect(Rect{5, 6, 10, 10});
             c.setAnchorOffsetX(1);
         },
         Matrix{1, 0, 0, 1, -6, -6}},
        {"an empty scroll rect is no scroll rect",
         [](DisplayNode&, DisplayNode& c) {
             // With zero width and height the matrix stays the identity.
             c.setScrollRect(Rect{5, 6, 0, 0});
         },
         Matrix{}},
        {"parent anchor shifts the whole subtree",
         [](DisplayNode& p, DisplayNode& c) {
             // The parent's x of 100, less its anchor of 7, plus the child's x of 1, gives tx 94.
             p.setAnchorOffsetX(7);
             p.setX(100);
             c.setX(1);
         },
         Matrix{1, 0, 0, 1, 94, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContainerNode* parent = make<ContainerNode>(NodeTypeContainer);
        DisplayNode* child = make(NodeTypeContainer);
        parent->addChildAt(*child, 0);
        row.apply(*parent, *child);
        const Matrix& m = child->getConcatenatedMatrix();
        expectMatrix(m, {row.expected.a, row.expected.b, row.expected.c, row.expected.d, row.expected.tx,
                         row.expected.ty});
        // The stored concatenated matrix matches what getConcatenatedMatrix returned.
        EXPECT_EQ(child->concatenatedMatrix(), m);
    }
}

TEST_F(NodeTransform, InversionCases) {
    struct Row {
        const char* name;
        Matrix m;
        Matrix inverse;
    };
    // Scale 2, 4 with translation 6, 8 inverts to 0.5, 0.25, with tx = -6 * 0.5 = -3 and ty = -8 *
    // 0.25 = -2. The two singular rows expect zeros when a is 0 with no shear, and the identity
    // when b and c are set.
    const Row rows[] = {
        {"scale and translation", Matrix{2, 0, 0, 4, 6, 8}, Matrix{0.5f, 0, 0, 0.25f, -3, -2}},
        {"zero scale without shear gives zeros", Matrix{0, 0, 0, 4, 6, 8}, Matrix{0, 0, 0, 0, 0, 0}},
        {"singular with shear gives identity", Matrix{1, 1, 1, 1, 3, 3}, Matrix{}},
        {"rotation by 90", Matrix{0, 1, -1, 0, 0, 0}, Matrix{0, -1, 1, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Matrix inverse = row.m.inverted();
        expectMatrix(inverse, {row.inverse.a, row.inverse.b, row.inverse.c, row.inverse.d, row.inverse.tx,
                               row.inverse.ty});
    }
}

TEST_F(NodeTransform, GlobalToLocalInvertsTheConcatenatedMatrix) {
    ContainerNode* parent = make<ContainerNode>(NodeTypeContainer);
    DisplayNode* child = make(NodeTypeContainer);
    parent->addChildAt(*child, 0);
    parent->setX(100);
    child->setScaleX(2);
    child->setRotation(90);
    float x = 0;
    float y = 0;
    // The child's concatenated matrix is a 0, b 2, c -1, d 0, tx 100, so the local point (5, 0)
    // maps to the global point (100, 10).
    child->globalToLocal(100, 10, x, y);
    EXPECT_NEAR(x, 5, 1e-4f);
    EXPECT_NEAR(y, 0, 1e-4f);
}

// Built from the leaf up, each new node adopting the chain so far.
TEST_F(NodeTransform, LongParentChainsNeedNoRecursion) {
    DisplayNode* leaf = make(NodeTypeContainer);
    leaf->setX(1);
    DisplayNode* top = leaf;
    // 100000 containers, each at x 1, above the leaf at x 1 give a chain 100001 nodes deep.
    for (int i = 0; i < 100000; ++i) {
        auto* next = make<ContainerNode>(NodeTypeContainer);
        next->setX(1);
        ASSERT_TRUE(next->addChildAt(*top, 0));
        top = next;
    }
    // Each level adds 1 to the translation: 100000 ancestors plus the leaf's own 1.
    EXPECT_FLOAT_EQ(leaf->getConcatenatedMatrix().tx, 100001);
    Rect bounds;
    top->measureBounds(bounds);
    // None of the containers draws anything, so the whole chain measures as an empty rect.
    EXPECT_EQ(bounds, Rect{});
}

TEST_F(NodeTransform, TintSwapsRedAndBlue) {
    DisplayNode* node = make(NodeTypeBitmap);
    // The default tint is white.
    EXPECT_EQ(node->tint(), 0xFFFFFF);
    node->setTint(0x123456);
    // The red and blue bytes swap: 0x12 and 0x56 trade places.
    EXPECT_EQ(node->tint(), 0x563412);
    node->setTint(static_cast<int32_t>(0xAA123456u));
    // The top byte 0xAA is dropped from the result.
    EXPECT_EQ(node->tint(), 0x563412);
}

}  // namespace
}  // namespace tavix
