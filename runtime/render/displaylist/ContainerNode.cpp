/*
 * Keeps a container's ordered child list and each child's parent, depth, index hint and stage
 * state in step. addChildAt and removeChild detach a child from any former parent first. They add
 * the child to the stage or take it off according to the container's own state. Children sort
 * stably by increasing y, decreasing y or zIndex. In the y modes, an added child is moved into
 * place by placeByY instead of resorting the list. After any move, refreshIndexHints rewrites the
 * hints of the shifted range, so indexOf can usually skip the linear search.
 */
#include "runtime/render/displaylist/ContainerNode.h"

#include "runtime/core/Log.h"

#include <algorithm>
#include <cmath>

namespace tavix {

namespace {

// Sort keys compare with NaN after every number, so a game's NaN cannot break the sort's ordering.
bool keyLess(float a, float b) {
    // A NaN a is never less; a number is less than a NaN b. Two NaNs compare equal, so the
    // ordering stays strict and weak.
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

}  // namespace

ContainerNode::ContainerNode(int32_t renderKind) : DisplayNode(renderKind) {}

ContainerNode::~ContainerNode() {
    // The back-links are cleared and the child taken off stage; the children themselves are not
    // destroyed here.
    for (DisplayNode* child : m_children) {
        child->m_parent = nullptr;
        child->m_depth = 0;
        if (child->onStage()) {
            child->removeFromStage();
        }
    }
    m_children.clear();
}

long ContainerNode::indexOf(DisplayNode& child) {
    if (child.m_parent != this) {
        return -1;
    }
    // The hint is used only while it still points at this child; otherwise a linear search finds
    // the child and stores a fresh hint.
    if (child.m_indexHint < m_children.size() && m_children[child.m_indexHint] == &child) {
        return static_cast<long>(child.m_indexHint);
    }
    auto it = std::find(m_children.begin(), m_children.end(), &child);
    if (it == m_children.end()) {
        return -1;
    }
    child.m_indexHint = static_cast<size_t>(it - m_children.begin());
    return static_cast<long>(child.m_indexHint);
}

void ContainerNode::refreshIndexHints(size_t from, size_t to) {
    for (size_t i = from; i < to && i < m_children.size(); ++i) {
        m_children[i]->m_indexHint = i;
    }
}

bool ContainerNode::addChildAt(DisplayNode& child, int32_t index) {
    // Walks from this node up through its parents; finding the child there would make the tree a
    // cycle.
    for (DisplayNode* node = this; node; node = node->m_parent) {
        if (node == &child) {
            logMessage(LogError, "DisplayNode::addChildAt: node %d cannot go below itself", child.id());
            return false;
        }
    }
    // The child leaves its former parent (this one included) before the index is checked: a child
    // at 0 of 3 added back at index 3 finds 2 children left and is appended at 2.
    if (child.m_parent) {
        child.m_parent->removeChild(child);
    }
    size_t at = m_children.size();
    if (index >= 0 && static_cast<size_t>(index) <= m_children.size()) {
        at = static_cast<size_t>(index);
    }
    m_children.insert(m_children.begin() + static_cast<long>(at), &child);
    // Every child from the insertion point on has moved one place right.
    refreshIndexHints(at, m_children.size());
    child.m_parent = this;
    child.m_depth = depth() + 1;
    // Only the y modes place a new child; in zIndex mode it stays at the index given.
    if (m_childrenSortMode == kSortIncreasingY || m_childrenSortMode == kSortDecreasingY) {
        placeByY(child);
    }
    markDirty(true);
    if (onStage()) {
        // A child joins the stage only when this container is on it.
        child.addToStage();
    }
    return true;
}

void ContainerNode::removeChild(DisplayNode& child) {
    const long index = indexOf(child);
    if (index >= 0) {
        m_children.erase(m_children.begin() + index);
        refreshIndexHints(static_cast<size_t>(index), m_children.size());
        child.m_parent = nullptr;
        child.m_depth = 0;
        if (child.onStage()) {
            child.removeFromStage();
        }
    }
    // Runs even when the node was not a child.
    markDirty(true);
}

void ContainerNode::swapChildren(int32_t first, int32_t second) {
    // A swap would break the sort order, so sorted lists refuse it.
    if (m_childrenSortMode != kSortNone) {
        return;
    }
    const size_t count = m_children.size();
    if (first < 0 || second < 0 || static_cast<size_t>(first) >= count ||
        static_cast<size_t>(second) >= count) {
        return;
    }
    std::swap(m_children[static_cast<size_t>(first)], m_children[static_cast<size_t>(second)]);
    m_children[static_cast<size_t>(first)]->m_indexHint = static_cast<size_t>(first);
    m_children[static_cast<size_t>(second)]->m_indexHint = static_cast<size_t>(second);
    markDirty(true);
}

void ContainerNode::setChildrenSortMode(int32_t mode) {
    m_childrenSortMode = mode;
    // sortBy leaves the order as it is for kSortNone or an unknown mode.
    if (!m_children.empty()) {
        sortBy(mode);
    }
}

void ContainerNode::setSortableChildren(bool value) {
    DisplayNode::setSortableChildren(value);
    if (value && !m_children.empty()) {
        sortByZIndex();
    }
}

void ContainerNode::sortByZIndex() {
    sortBy(kSortZIndex);
}

// Children with equal keys keep their order.
void ContainerNode::sortBy(int32_t mode) {
    switch (mode) {
        case kSortIncreasingY:
            std::stable_sort(
                m_children.begin(), m_children.end(),
                [](const DisplayNode* a, const DisplayNode* b) { return keyLess(a->y(), b->y()); });
            break;
        case kSortDecreasingY:
            std::stable_sort(
                m_children.begin(), m_children.end(),
                [](const DisplayNode* a, const DisplayNode* b) { return keyLess(b->y(), a->y()); });
            break;
        case kSortZIndex:
            std::stable_sort(
                m_children.begin(), m_children.end(),
                [](const DisplayNode* a, const DisplayNode* b) { return keyLess(a->zIndex(), b->zIndex()); });
            break;
        default:
            return;
    }
    // The whole list may have moved, so every hint is rewritten.
    refreshIndexHints(0, m_children.size());
}

void ContainerNode::placeByY(DisplayNode& child) {
    const long found = indexOf(child);
    if (found < 0) {
        return;
    }
    auto at = static_cast<size_t>(found);
    const float y = child.y();
    // Mode 1 moves left past greater y and right past smaller y; mode 2 the other way round.
    const bool increasing = m_childrenSortMode == kSortIncreasingY;
    auto before = [increasing, y](const DisplayNode* other) {
        return increasing ? y < other->y() : y > other->y();
    };
    auto after = [increasing, y](const DisplayNode* other) {
        return increasing ? other->y() < y : other->y() > y;
    };
    size_t target = at;
    // Example in increasing mode: y values [1, 5, 7, 3] with the child at 3. It passes 7 and 5 and
    // stops at 1, so target is 1. The rotate gives [1, 3, 5, 7], and hints 1 to 3 are refreshed.
    if (at > 0 && before(m_children[at - 1])) {
        while (target > 0 && before(m_children[target - 1])) {
            --target;
        }
        std::rotate(m_children.begin() + static_cast<long>(target),
                    m_children.begin() + static_cast<long>(at),
                    m_children.begin() + static_cast<long>(at) + 1);
        refreshIndexHints(target, at + 1);
    } else if (at + 1 < m_children.size() && after(m_children[at + 1])) {
        while (target + 1 < m_children.size() && after(m_children[target + 1])) {
            ++target;
        }
        std::rotate(m_children.begin() + static_cast<long>(at),
                    m_children.begin() + static_cast<long>(at) + 1,
                    m_children.begin() + static_cast<long>(target) + 1);
        refreshIndexHints(at, target + 1);
    }
}

void ContainerNode::measureChildBounds(Rect& rect, int depth) {
    RectUnion box;
    // The node's own content rectangle counts only when it has area.
    if (rect.width > 0 && rect.height > 0) {
        box.add(rect);
    }
    // Recursion stops at kMaxBoundsDepth; at that depth only the node's own rectangle counts.
    if (depth < kMaxBoundsDepth) {
        for (DisplayNode* child : m_children) {
            Rect own;
            child->getBounds(own, true, depth + 1);
            if (own.width <= 0 || own.height <= 0) {
                continue;
            }
            // A child's bounds are in its own space; its matrix maps them into this node's space.
            const Rect transformed = transformRect(own, child->getMatrix());
            if (transformed.width > 0 && transformed.height > 0) {
                box.add(transformed);
            }
        }
    }
    rect = box.rect();
}

}  // namespace tavix
