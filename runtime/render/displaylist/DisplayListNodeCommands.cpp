// Commands on any node: tree and order, transform and appearance.
#include "runtime/render/displaylist/BitmapListNode.h"
#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/DisplayListCommands.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/FilterRecord.h"

namespace tavix {

namespace {

// Reads the node word whatever happens. A live node that is not a container gives null through
// asContainer.
ContainerNode* container(CommandContext& c) {
    DisplayNode* node = c.node();
    return node ? node->asContainer() : nullptr;
}

// ---- tree and order

void removeChild(CommandContext& c) {
    // Row 2 is [id, parent, child]. Both words are read before either is checked, and nothing
    // happens unless both are live and the parent is a container.
    ContainerNode* parent = container(c);
    DisplayNode* child = c.node();
    if (parent && child) {
        parent->removeChild(*child);
    }
}

void addChildAt(CommandContext& c) {
    ContainerNode* parent = container(c);
    DisplayNode* child = c.node();
    const int32_t index = c.in.int32();
    if (parent && child) {
        parent->addChildAt(*child, index);
    }
}

void swapChild(CommandContext& c) {
    ContainerNode* parent = container(c);
    // The two words are child indices passed to swapChildren, not node ids.
    const int32_t first = c.in.int32();
    const int32_t second = c.in.int32();
    if (parent) {
        parent->swapChildren(first, second);
    }
}

void setChildrenSortMode(CommandContext& c) {
    ContainerNode* node = container(c);
    const int32_t mode = c.in.int32();
    if (node) {
        node->setChildrenSortMode(mode);
    }
}

void sortChildren(CommandContext& c) {
    if (ContainerNode* node = container(c)) {
        node->sortChildren();
    }
}

void setSortableChildren(CommandContext& c) {
    // setSortableChildren is called on DisplayNode itself, so any live node takes it, not only a
    // container.
    DisplayNode* node = c.node();
    const bool value = c.in.flag();
    if (node) {
        node->setSortableChildren(value);
    }
}

// ---- transform and appearance: one value for a setter of any node

template <void (DisplayNode::*Set)(float)>
void floatSetter(CommandContext& c) {
    // One instance per setter, chosen at compile time through the member pointer. Each such row is
    // 3 words: id, node and value.
    DisplayNode* node = c.node();
    const float value = c.in.float32();
    if (node) {
        (node->*Set)(value);
    }
}

template <void (DisplayNode::*Set)(bool)>
void flagSetter(CommandContext& c) {
    DisplayNode* node = c.node();
    const bool value = c.in.flag();
    if (node) {
        (node->*Set)(value);
    }
}

template <void (DisplayNode::*Set)(int32_t)>
void intSetter(CommandContext& c) {
    DisplayNode* node = c.node();
    const int32_t value = c.in.int32();
    if (node) {
        (node->*Set)(value);
    }
}

template <void (DisplayNode::*Set)(const Rect&)>
void rectSetter(CommandContext& c) {
    DisplayNode* node = c.node();
    Rect rect;
    rect.x = c.in.float32();
    rect.y = c.in.float32();
    rect.width = c.in.float32();
    rect.height = c.in.float32();
    if (node) {
        (node->*Set)(rect);
    }
}

// The six floats go to setMatrix in buffer order; row 125 is 8 words.
void setMatrix(CommandContext& c) {
    DisplayNode* node = c.node();
    float m[6];
    c.in.floats(6, m);
    if (node) {
        node->setMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
}

void setMask(CommandContext& c) {
    DisplayNode* node = c.node();
    const int32_t maskId = c.in.int32();
    if (!node) {
        return;
    }
    // -1 clears the mask. Any other id that is not live leaves the current mask as it is, yet the
    // node is still marked dirty.
    if (maskId == -1) {
        node->setMask(nullptr);
    } else if (DisplayNode* mask = DisplayTables::node(maskId)) {
        node->setMask(mask);
    }
    node->markDirty(true);
}

void setFilters(CommandContext& c) {
    DisplayNode* node = c.node();
    // Variable row [134, node, count, count filter ids]. A negative count returns with nothing
    // more read.
    const int32_t count = c.in.count(1);
    if (count < 0) {
        return;
    }
    if (!node) {
        // For a node that is not live the ids are skipped, so the next command still starts after
        // them.
        c.in.skip(static_cast<size_t>(count));
        return;
    }
    std::vector<ObjectRef<FilterRecord>> filters;
    filters.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Ids keep their order. One that names no live filter adds an entry built from a null
        // pointer rather than being dropped.
        filters.emplace_back(DisplayTables::filter(c.in.int32()));
    }
    node->setFilters(std::move(filters));
}

void setCacheAsBitmap(CommandContext& c) {
    DisplayNode* node = c.node();
    const bool value = c.in.flag();
    if (node) {
        node->setCacheAsBitmap(value);
    }
}

void setSmoothing(CommandContext& c) {
    DisplayNode* node = c.node();
    const bool value = c.in.flag();
    if (!node) {
        return;
    }
    // Smoothing reaches only bitmap and bitmap-list nodes, but any live node is marked dirty with
    // false.
    if (node->renderKind() == RenderKindBitmap) {
        static_cast<BitmapNode*>(node)->setSmoothing(value);
    } else if (node->renderKind() == RenderKindBitmapList) {
        static_cast<BitmapListNode*>(node)->setSmoothing(value);
    }
    node->markDirty(false);
}

}  // namespace

// Fixed lengths count the id and node words plus the values. A float, flag or int setter takes 3
// words, a rect 6 and the matrix 8; 134 reads its own count.
void addNodeCommands(CommandTable& table) {
    table.set(2, 3, removeChild);
    table.set(3, 4, addChildAt);
    table.set(4, 4, swapChild);
    table.set(5, 3, setChildrenSortMode);
    table.set(177, 2, sortChildren);
    table.set(178, 3, setSortableChildren);
    table.set(176, 3, floatSetter<&DisplayNode::setZIndex>);
    table.set(101, 3, floatSetter<&DisplayNode::setX>);
    table.set(102, 3, floatSetter<&DisplayNode::setY>);
    table.set(103, 3, floatSetter<&DisplayNode::setRotation>);
    table.set(104, 3, floatSetter<&DisplayNode::setScaleX>);
    table.set(105, 3, floatSetter<&DisplayNode::setScaleY>);
    table.set(106, 3, floatSetter<&DisplayNode::setSkewX>);
    table.set(107, 3, floatSetter<&DisplayNode::setSkewY>);
    table.set(108, 3, floatSetter<&DisplayNode::setAlpha>);
    table.set(114, 3, floatSetter<&DisplayNode::setWidth>);
    table.set(115, 3, floatSetter<&DisplayNode::setHeight>);
    table.set(116, 3, floatSetter<&DisplayNode::setAnchorOffsetX>);
    table.set(117, 3, floatSetter<&DisplayNode::setAnchorOffsetY>);
    table.set(118, 3, flagSetter<&DisplayNode::setVisible>);
    table.set(125, 8, setMatrix);
    table.set(126, 3, intSetter<&DisplayNode::setBlendMode>);
    table.set(127, 6, rectSetter<&DisplayNode::setMaskRect>);
    table.set(128, 6, rectSetter<&DisplayNode::setScrollRect>);
    table.set(131, 3, setMask);
    table.set(134, 0, setFilters);
    table.set(135, 3, setCacheAsBitmap);
    table.set(179, 3, intSetter<&DisplayNode::setTint>);
    table.set(180, 3, setSmoothing);
}

}  // namespace tavix
