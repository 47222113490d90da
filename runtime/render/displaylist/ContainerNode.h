#pragma once

#include "runtime/render/displaylist/DisplayNode.h"

#include <vector>

namespace tavix {

// A node with an ordered list of children (not owned: the node table owns every node). Plain
// containers, the stage, sprites and armature displays. Main thread only.
class ContainerNode : public DisplayNode {
public:
    // Children sort modes.
    static constexpr int32_t kSortNone = 0;
    static constexpr int32_t kSortIncreasingY = 1;
    static constexpr int32_t kSortDecreasingY = 2;
    static constexpr int32_t kSortZIndex = 3;

    explicit ContainerNode(int32_t renderKind = RenderKindContainer);
    // The children stay, without a parent (and off stage).
    ~ContainerNode() override;

    const std::vector<DisplayNode*>& children() const { return m_children; }

    // Inserts at `index` (any index outside 0..count appends), after taking the child from its
    // former parent. False, changing nothing, when the child is this node or one of its ancestors.
    bool addChildAt(DisplayNode& child, int32_t index);
    // A node that is not a child only marks this node changed.
    void removeChild(DisplayNode& child);
    // Exchanges two children when the list is not sorted; positions outside the list are ignored.
    void swapChildren(int32_t first, int32_t second);
    void setChildrenSortMode(int32_t mode);
    // Sorts by zIndex now, whatever sortableChildren says.
    void sortChildren() { sortByZIndex(); }
    void setSortableChildren(bool value) override;
    void measureChildBounds(Rect& rect, int depth) override;

private:
    friend class DisplayNode;

    // Moves one child to its place in a list sorted by y (modes 1 and 2), past neighbours only.
    void placeByY(DisplayNode& child);
    void sortByZIndex();
    void sortBy(int32_t mode);
    // The child's position, or -1.
    long indexOf(DisplayNode& child);
    void refreshIndexHints(size_t from, size_t to);

    std::vector<DisplayNode*> m_children;
};

}  // namespace tavix
