/*
 * Checks the parent-child tree kept by ContainerNode: where addChildAt places a child, how it
 * takes a child from its former parent, how it refuses cycles, and how the y and zIndex sort modes
 * reorder children as they are added or moved. The NodeTree fixture builds containers whose
 * children differ only in their y, so ys() reads the child order back as a list of numbers. The
 * later tests follow state that spans nodes. That state covers dirty marks walking up through the
 * ancestors and stage membership following a subtree. It also covers the links that
 * DisplayTables::deleteNode and deleteFilter must clear from masks, parents, the list root and
 * filter entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "tests/runtime/render/displaylist/DisplayListTestSupport.h"

namespace tavix {
namespace {

using displaylisttest::DisplayListTest;

// Fixture with helpers that record child order in each child's y.
class NodeTree : public DisplayListTest {
protected:
    // A container with children at the given y values, in that order.
    ContainerNode* withChildrenAt(std::initializer_list<float> ys) {
        auto* parent = make<ContainerNode>(NodeTypeContainer);
        for (float y : ys) {
            DisplayNode* child = make(NodeTypeContainer);
            child->setY(y);
            // Index -1 appends, so the children keep the order of the list.
            parent->addChildAt(*child, -1);
        }
        return parent;
    }
    // Reads the children's y values in their current order.
    static std::vector<float> ys(const ContainerNode& parent) {
        std::vector<float> out;
        for (const DisplayNode* child : parent.children()) {
            out.push_back(child->y());
        }
        return out;
    }
};

TEST_F(NodeTree, AddChildAtIndexOutsideTheListAppends) {
    ContainerNode* parent = withChildrenAt({0, 1});
    DisplayNode* first = make(NodeTypeContainer);
    first->setY(7);
    // Index 0 puts y 7 in front. Indexes 99 and -1 lie outside the list, and both append.
    parent->addChildAt(*first, 0);
    DisplayNode* beyond = make(NodeTypeContainer);
    beyond->setY(8);
    parent->addChildAt(*beyond, 99);
    DisplayNode* negative = make(NodeTypeContainer);
    negative->setY(9);
    parent->addChildAt(*negative, -1);
    EXPECT_EQ(ys(*parent), (std::vector<float>{7, 0, 1, 8, 9}));
    EXPECT_EQ(beyond->parent(), parent);
    // A child sits one level deeper than its parent.
    EXPECT_EQ(beyond->depth(), parent->depth() + 1);
}

TEST_F(NodeTree, AddChildAtTakesTheChildFromItsFormerParent) {
    // A node of the stage type is on stage itself, so children under it are on stage too.
    ContainerNode* stage = make<ContainerNode>(NodeTypeStage);
    ContainerNode* first = make<ContainerNode>(NodeTypeContainer);
    ContainerNode* second = make<ContainerNode>(NodeTypeContainer);
    stage->addChildAt(*first, 0);
    DisplayNode* child = make(NodeTypeContainer);
    first->addChildAt(*child, 0);
    EXPECT_TRUE(child->onStage());
    // Moving under a parent that is off stage clears the child's on-stage flag.
    second->addChildAt(*child, 0);
    EXPECT_TRUE(first->children().empty());
    EXPECT_EQ(child->parent(), second);
    EXPECT_FALSE(child->onStage());
    // Added again to the same parent: it moves, it is not listed twice.
    second->addChildAt(*make(NodeTypeContainer), 1);
    // Re-adding child moves it to the end instead of listing it twice.
    second->addChildAt(*child, -1);
    ASSERT_EQ(second->children().size(), 2u);
    EXPECT_EQ(second->children()[1], child);
}

TEST_F(NodeTree, AddChildAtRefusesCycles) {
    ContainerNode* a = make<ContainerNode>(NodeTypeContainer);
    ContainerNode* b = make<ContainerNode>(NodeTypeContainer);
    ContainerNode* c = make<ContainerNode>(NodeTypeContainer);
    a->addChildAt(*b, 0);
    b->addChildAt(*c, 0);
    // c is a's grandchild, so adopting a would close a loop. The call returns false and changes
    // nothing.
    EXPECT_FALSE(c->addChildAt(*a, 0));
    EXPECT_FALSE(a->addChildAt(*a, 0));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->children().size(), 0u);
    // Moving c up to its grandparent is allowed, and it takes c from b.
    EXPECT_TRUE(a->addChildAt(*c, 0));  // a descendant may move up
    EXPECT_EQ(c->parent(), a);
}

TEST_F(NodeTree, RemovingANodeThatIsNoChildOnlyMarks) {
    ContainerNode* parent = withChildrenAt({1});
    DisplayNode* stranger = make(NodeTypeContainer);
    parent->clearDirty();
    // The stranger is not a child, so the list stays as it was, yet the parent is still marked
    // dirty.
    parent->removeChild(*stranger);
    EXPECT_EQ(parent->children().size(), 1u);
    EXPECT_TRUE(parent->dirty());
}

TEST_F(NodeTree, SortModes) {
    struct Row {
        const char* name;
        std::initializer_list<float> ys;
        int32_t mode;
        std::vector<float> expected;
    };
    // NaN compares false with every number, yet the expected order puts it after 0 and 1. Mode 7
    // is not one of the named modes and leaves the order as added.
    const Row rows[] = {
        {"increasing y", {3, 1, 2}, ContainerNode::kSortIncreasingY, {1, 2, 3}},
        {"decreasing y", {3, 1, 2, 5}, ContainerNode::kSortDecreasingY, {5, 3, 2, 1}},
        {"no sort keeps the order", {3, 1, 2}, ContainerNode::kSortNone, {3, 1, 2}},
        {"unknown mode keeps the order", {3, 1, 2}, 7, {3, 1, 2}},
        {"NaN sorts last", {NAN, 1, 0}, ContainerNode::kSortIncreasingY, {0, 1, NAN}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContainerNode* parent = withChildrenAt(row.ys);
        parent->setChildrenSortMode(row.mode);
        const std::vector<float> got = ys(*parent);
        ASSERT_EQ(got.size(), row.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // NaN never equals itself, so those slots are checked with isnan.
            if (std::isnan(row.expected[i])) {
                EXPECT_TRUE(std::isnan(got[i]));
            } else {
                EXPECT_EQ(got[i], row.expected[i]);
            }
        }
    }
}

// One child moves past its neighbours and never over children with an equal y.
TEST_F(NodeTree, SettingYReplacesOneChild) {
    struct Row {
        const char* name;
        int32_t mode;
        std::initializer_list<float> ys;
        size_t moved;
        float y;
        std::vector<float> expected;
    };
    // In the first row the last child goes from 20 to 10 and lands after the two existing 10s, so
    // it stays last. In the last row the 0 becomes 15 and moves left, between 20 and 10.
    const Row rows[] = {
        {"mode 1: the last moves after the equal ones",
         ContainerNode::kSortIncreasingY,
         {0, 10, 10, 20},
         3,
         10,
         {0, 10, 10, 10}},
        {"mode 1: the first moves right", ContainerNode::kSortIncreasingY, {0, 10, 20}, 0, 15, {10, 15, 20}},
        {"mode 1: to the front", ContainerNode::kSortIncreasingY, {0, 10, 20}, 2, -5, {-5, 0, 10}},
        {"mode 2: the last moves left", ContainerNode::kSortDecreasingY, {20, 10, 0}, 2, 15, {20, 15, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContainerNode* parent = withChildrenAt(row.ys);
        parent->setChildrenSortMode(row.mode);
        DisplayNode* moved = parent->children()[row.moved];
        moved->setY(row.y);
        EXPECT_EQ(ys(*parent), row.expected);
        // Only the rows whose name mentions equal ys check that the moved child ends up last.
        if (std::string(row.name).find("equal") != std::string::npos) {
            EXPECT_EQ(parent->children().back(), moved);
        }
    }
}

TEST_F(NodeTree, AddedChildIsPlacedInAYSortedParent) {
    ContainerNode* parent = withChildrenAt({0, 10, 20});
    parent->setChildrenSortMode(ContainerNode::kSortIncreasingY);
    DisplayNode* child = make(NodeTypeContainer);
    child->setY(15);
    // Index 0 is asked for, but the sorted parent puts y 15 between 10 and 20.
    parent->addChildAt(*child, 0);
    EXPECT_EQ(ys(*parent), (std::vector<float>{0, 10, 15, 20}));
}

TEST_F(NodeTree, ZIndexSorting) {
    ContainerNode* parent = make<ContainerNode>(NodeTypeContainer);
    std::vector<DisplayNode*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(make(NodeTypeContainer));
        parent->addChildAt(*children.back(), -1);
    }
    children[0]->setZIndex(5);
    // A zIndex alone does not reorder while the parent is not sortable.
    EXPECT_EQ(parent->children()[0], children[0]);  // not sortable yet
    parent->setSortableChildren(true);
    // Turning sorting on moves the child with zIndex 5 behind the other two.
    EXPECT_EQ(parent->children()[2], children[0]);
    children[1]->setZIndex(9);
    // While the parent is sortable, a zIndex change reorders at once, so 9 now sorts last.
    EXPECT_EQ(parent->children()[2], children[1]);
    parent->setSortableChildren(false);
    children[2]->setZIndex(10);
    // With sorting off again, zIndex 10 waits until sortChildren is called.
    EXPECT_EQ(parent->children()[2], children[1]);
    parent->sortChildren();
    EXPECT_EQ(parent->children()[2], children[2]);
}

TEST_F(NodeTree, SwapOnlyWhenUnsorted) {
    ContainerNode* parent = withChildrenAt({1, 2, 3});
    // With no sort mode, the swap reverses 1, 2, 3.
    parent->swapChildren(0, 2);
    EXPECT_EQ(ys(*parent), (std::vector<float>{3, 2, 1}));
    // Indexes 3 and -1 lie outside the list, so both swaps do nothing.
    parent->swapChildren(0, 3);
    parent->swapChildren(-1, 0);
    EXPECT_EQ(ys(*parent), (std::vector<float>{3, 2, 1}));
    parent->setChildrenSortMode(ContainerNode::kSortZIndex);
    // Under the zIndex sort mode the swap is ignored.
    parent->swapChildren(0, 2);
    EXPECT_EQ(ys(*parent), (std::vector<float>{3, 2, 1}));
}

TEST_F(NodeTree, DirtyMarksStopAtTheFirstMarkedAncestor) {
    ContainerNode* top = make<ContainerNode>(NodeTypeContainer);
    ContainerNode* middle = make<ContainerNode>(NodeTypeContainer);
    DisplayNode* leaf = make(NodeTypeContainer);
    top->addChildAt(*middle, 0);
    middle->addChildAt(*leaf, 0);
    // Every node starts unmarked.
    for (DisplayNode* node : {static_cast<DisplayNode*>(top), static_cast<DisplayNode*>(middle), leaf}) {
        node->clearDirty();
    }
    middle->setAlpha(0.5f);  // ancestors only
    EXPECT_FALSE(middle->dirty());
    EXPECT_TRUE(top->dirty());
    // This call does mark middle itself.
    middle->markDirty(true);
    EXPECT_TRUE(middle->dirty());
    top->clearDirty();
    leaf->setX(1);
    EXPECT_FALSE(top->dirty());  // the walk stopped at the marked middle
    leaf->markDirty(true);
    EXPECT_TRUE(leaf->dirty());
    // A mask's move marks the node it masks, however marked its own parent is already.
    DisplayNode* owner = make(NodeTypeContainer);
    top->addChildAt(*owner, 1);
    // leaf now masks owner while it stays a child of middle.
    owner->setMask(leaf);
    owner->clearDirty();
    top->clearDirty();
    // middle is still marked, yet the move reaches owner, and top is marked as well.
    leaf->setY(2);
    EXPECT_TRUE(owner->dirty());
    EXPECT_TRUE(top->dirty());
}

TEST_F(NodeTree, StageMembershipFollowsTheSubtree) {
    ContainerNode* stage = make<ContainerNode>(NodeTypeStage);
    // A stage node is on stage from the moment it is made, and it becomes the list's root.
    EXPECT_TRUE(stage->onStage());
    EXPECT_EQ(list->root(), stage);
    ContainerNode* branch = make<ContainerNode>(NodeTypeContainer);
    DisplayNode* leaf = make(NodeTypeBitmap);
    // branch gets its child while off stage, so the flag must spread down when branch joins the
    // stage.
    branch->addChildAt(*leaf, 0);
    stage->addChildAt(*branch, 0);
    EXPECT_TRUE(branch->onStage());
    EXPECT_TRUE(leaf->onStage());
    // Removal clears the flag all the way down to the leaf.
    stage->removeChild(*branch);
    EXPECT_FALSE(leaf->onStage());
}

TEST_F(NodeTree, DeletingANodeClearsEveryLinkToIt) {
    ContainerNode* stage = make<ContainerNode>(NodeTypeStage);
    DisplayNode* masked = make(NodeTypeContainer);
    DisplayNode* mask = make(NodeTypeContainer);
    ContainerNode* container = make<ContainerNode>(NodeTypeContainer);
    DisplayNode* child = make(NodeTypeContainer);
    stage->addChildAt(*container, 0);
    container->addChildAt(*child, 0);
    masked->setMask(mask);
    ASSERT_EQ(mask->maskOwner(), masked);

    // Deleting the mask clears the masked node's link to it.
    DisplayTables::deleteNode(mask->id());
    EXPECT_EQ(masked->mask(), nullptr);
    const int32_t containerId = container->id();
    // Deleting a container takes it out of its parent and orphans its child, which also leaves the
    // stage.
    DisplayTables::deleteNode(containerId);
    EXPECT_EQ(DisplayTables::node(containerId), nullptr);
    EXPECT_TRUE(stage->children().empty());
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_FALSE(child->onStage());
    // Deleting the stage node clears the list root.
    DisplayTables::deleteNode(stage->id());
    EXPECT_EQ(list->root(), nullptr);
}

// A mask serves one node: giving it to another takes it from the first.
TEST_F(NodeTree, AMaskServesOneNode) {
    DisplayNode* first = make(NodeTypeContainer);
    DisplayNode* second = make(NodeTypeContainer);
    DisplayNode* mask = make(NodeTypeContainer);
    DisplayNode* other = make(NodeTypeContainer);
    first->setMask(mask);
    second->setMask(mask);
    EXPECT_EQ(first->mask(), nullptr);
    EXPECT_EQ(second->mask(), mask);
    EXPECT_EQ(mask->maskOwner(), second);
    // Replacing the mask releases the old one.
    second->setMask(other);
    EXPECT_EQ(mask->maskOwner(), nullptr);
    // Deleting the masked node releases its current mask.
    DisplayTables::deleteNode(second->id());
    EXPECT_EQ(other->maskOwner(), nullptr);
}

TEST_F(NodeTree, DeletingAFilterEmptiesTheNodesEntries) {
    DisplayNode* node = make(NodeTypeContainer);
    auto* filter = new FilterRecord();
    // The filter has non-zero padding, and the empty bounds expected at the end show that its
    // deleted entry widens nothing.
    filter->setPadding(1, 1, 1, 1);
    // Two entries, the second one empty.
    node->setFilters({ObjectRef<FilterRecord>(filter), ObjectRef<FilterRecord>()});
    ASSERT_EQ(node->filter(0), filter);
    const int32_t id = filter->id();
    DisplayTables::deleteFilter(id);
    EXPECT_EQ(DisplayTables::filter(id), nullptr);
    // The entry stays, so the count is still 2, but it now reads null.
    EXPECT_EQ(node->filterCount(), 2u);
    EXPECT_EQ(node->filter(0), nullptr);
    Rect bounds;
    node->measureBounds(bounds);
    EXPECT_EQ(bounds, Rect{});
}

}  // namespace
}  // namespace tavix
