/*
 * Keeps the state of one native display-list node and the bookkeeping around it. Transform setters
 * store scale, skew, rotation and position and flag the matrix, which getMatrix rebuilds lazily.
 * Change marks travel up the parent chain, to the node this one masks and to a content owner. The
 * destructor unhooks mask links, the parent's children list, the frame-callback list, the display
 * list's root and the node table. A cached render buffer is queued for release while a display
 * list is current, and world matrices and stage flags are computed with explicit loops rather than
 * recursion.
 */
#include "runtime/render/displaylist/DisplayNode.h"

#include "runtime/render/displaylist/ContainerNode.h"
#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/FilterRecord.h"
#include "runtime/render/displaylist/RenderBuffer.h"

#include <algorithm>
#include <cmath>

namespace tavix {

namespace {

// Degree-to-radian factors and multiples of pi used by the skew and rotation math.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// True only for exactly 0 or one full turn, where getMatrix skips the trigonometry; other
// multiples of 2π take the trig path.
bool isZeroTurn(float angle) {
    return angle == 0 || angle == kTwoPi;
}

}  // namespace

DisplayNode::DisplayNode(int32_t renderKind, bool enterNodeTable)
    : m_renderKind(renderKind), m_serial(DisplayTables::nextSerial()) {
    if (enterNodeTable) {
        m_id = DisplayTables::addNode(this);
    }
}

DisplayNode::~DisplayNode() {
    // The derived parts are gone: no stage walk may reach into them (a container has already
    // handed its children back).
    m_onStage = false;
    // Only nodes with an id are in the node table or can hold a frame callback. The callback entry
    // is removed in the same step, so the callback list keeps no pointer to this node.
    if (m_id != 0) {
        DisplayTables::removeNode(m_id);
        DisplayTables::removeFrameCallback(*this);
    }
    // Clears both ends of the link to this node's own mask. Then the node this one masks loses its
    // mask and is marked so it redraws unmasked.
    setMask(nullptr);
    if (m_maskOwner) {
        m_maskOwner->m_mask = nullptr;
        m_maskOwner->markDirty(true);
        m_maskOwner = nullptr;
    }
    // Leaving the parent here keeps the parent's children list free of a pointer to this node.
    if (m_parent) {
        m_parent->removeChild(*this);
    }
    // If this node is the current display list's root, the list is left with no root.
    DisplayList* list = DisplayList::current();
    if (list && list->root() == this) {
        list->setRoot(nullptr);
    }
    // Runs after m_onStage is false and the node has left its parent; with a current display list
    // the buffer joins the frame's release queue.
    releaseCache();
    // m_owner is cleared before nodeDeleted runs, so anything the owner does in response finds
    // this node without an owner.
    if (DisplayNodeOwner* owner = m_owner) {
        m_owner = nullptr;
        owner->nodeDeleted();
    }
}

ContainerNode* DisplayNode::asContainer() {
    // The static_cast relies on every node carrying the children bit being a ContainerNode.
    return hasChildren() ? static_cast<ContainerNode*>(this) : nullptr;
}

[[gnu::always_inline]] inline void DisplayNode::markChanged() {
    const DisplayNode* parent = m_parent;
    // With the parent already dirty and no mask or content owner to reach, markDirty(false) would
    // stop at once, so it is skipped. These setters never set the node's own flag.
    if (parent && parent->m_dirty && !m_maskOwner && !m_contentOwner) {
        return;
    }
    markDirty(false);
}

// ---- transform

void DisplayNode::setX(float x) {
    m_x = x;
    markChanged();
}

void DisplayNode::setY(float y) {
    m_y = y;
    markChanged();
    // Under a parent whose sort mode is 1 or 2, a new y re-places the child in the children list
    // through placeByY.
    if (m_parent && (m_parent->m_childrenSortMode == 1 || m_parent->m_childrenSortMode == 2)) {
        m_parent->placeByY(*this);
    }
}

void DisplayNode::updateHasTransform() {
    // Rotation is not tested directly: it lives in the skews, so a rotated node counts as
    // transformed through its non-zero skews.
    m_hasTransform = m_scaleX != 1 || m_scaleY != 1 || m_skewX != 0 || m_skewY != 0;
}

void DisplayNode::setRotation(float degrees) {
    if (degrees == m_rotation) {
        return;
    }
    // Rotation moves both skews by the change in angle. Going from 0 to 90 degrees adds 90 ×
    // 0.01745 ≈ 1.5708 radians to skewX and to skewY, so skews set earlier are kept and shifted.
    const float delta = (degrees - m_rotation) * kRadiansPerDegree;
    m_skewX += delta;
    m_skewY += delta;
    m_rotation = degrees;
    m_matrixDirty = true;
    updateHasTransform();
    markChanged();
}

void DisplayNode::setScaleX(float value) {
    m_scaleX = value;
    m_matrixDirty = true;
    updateHasTransform();
    markChanged();
}

void DisplayNode::setScaleY(float value) {
    m_scaleY = value;
    m_matrixDirty = true;
    updateHasTransform();
    markChanged();
}

// Setting a skew discards the rotation folded into it.
void DisplayNode::setSkewX(float degrees) {
    if (degrees == m_skewXDegrees) {
        return;
    }
    m_skewXDegrees = degrees;
    // The skew is replaced outright, in radians, while m_rotation keeps its old value.
    m_skewX = normaliseDegrees(degrees) * kRadiansPerDegree;
    m_matrixDirty = true;
    updateHasTransform();
    markChanged();
}

void DisplayNode::setSkewY(float degrees) {
    if (degrees == m_skewYDegrees) {
        return;
    }
    m_skewYDegrees = degrees;
    m_skewY = normaliseDegrees(degrees) * kRadiansPerDegree;
    m_matrixDirty = true;
    updateHasTransform();
    markChanged();
}

// Decomposes into scale and skew so later setters start from the matrix; marks nothing.
void DisplayNode::setMatrix(float a, float b, float c, float d, float tx, float ty) {
    m_matrix.a = a;
    m_matrix.b = b;
    m_matrix.c = c;
    m_matrix.d = d;
    m_x = tx;
    m_y = ty;
    // The given values stand until another setter dirties the matrix; getMatrix does not rebuild
    // them before then.
    m_matrixDirty = false;
    m_hasTransform = !(a == 1 && b == 0 && c == 0 && d == 1);
    // A negative determinant (a mirrored matrix) makes a square-root scale negative. Example: a=2,
    // b=0, c=0, d=3 gives scaleX 2 and scaleY 3, skewX = atan2(3, 0) − π/2 = 0, and skewY =
    // atan2(0, 2) = 0.
    const float sign = a * d - b * c < 0 ? -1.0f : 1.0f;
    m_scaleX = b == 0 ? a : sign * std::sqrt(a * a + b * b);
    m_scaleY = c == 0 ? d : sign * std::sqrt(c * c + d * d);
    m_skewX = std::atan2(d, c) + (d < 0 ? kHalfPi : -kHalfPi);
    m_skewY = std::atan2(b, a) - (a < 0 ? kPi : 0.0f);
    m_skewXDegrees = normaliseDegrees(m_skewX * kDegreesPerRadian);
    m_skewYDegrees = normaliseDegrees(m_skewY * kDegreesPerRadian);
    // Rotation is taken to be skewY in degrees, matching how setRotation moves both skews
    // together.
    m_rotation = m_skewYDegrees;
}

const Matrix& DisplayNode::getMatrix() {
    if (m_matrixDirty) {
        m_matrixDirty = false;
        // Without skew the matrix is pure scale, and no sin or cos is computed.
        if (isZeroTurn(m_skewX) && isZeroTurn(m_skewY)) {
            m_matrix.a = m_scaleX;
            m_matrix.b = 0;
            m_matrix.c = 0;
            m_matrix.d = m_scaleY;
        } else {
            const float sinX = std::sin(m_skewX);
            const float cosX = std::cos(m_skewX);
            // Equal skews, as after rotation alone, share one sin and cos pair.
            const float sinY = m_skewX == m_skewY ? sinX : std::sin(m_skewY);
            const float cosY = m_skewX == m_skewY ? cosX : std::cos(m_skewY);
            m_matrix.a = cosY * m_scaleX;
            m_matrix.b = sinY * m_scaleX;
            m_matrix.c = -sinX * m_scaleY;
            m_matrix.d = cosX * m_scaleY;
        }
    }
    // Translation is refreshed on every call, because setX and setY do not flag the matrix.
    m_matrix.tx = m_x;
    m_matrix.ty = m_y;
    return m_matrix;
}

// Walks down from the root rather than recursing up, so a long parent chain costs no stack.
const Matrix& DisplayNode::getConcatenatedMatrix() {
    // The chain holds this node and its ancestors, so walking it from the back starts at the root.
    // The vector is static, so its storage is reused between calls.
    static std::vector<DisplayNode*> chain;
    chain.clear();
    for (DisplayNode* node = this; node; node = node->m_parent) {
        chain.push_back(node);
    }
    const Matrix* above = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        DisplayNode& node = **it;
        // The root's world matrix is its local matrix. Each node below composes its local matrix
        // followed by its parent's stored world matrix.
        Matrix world = above ? node.getMatrix().then(*above) : node.getMatrix();
        float ox = 0;
        float oy = 0;
        bool shift = true;
        // A scroll rect shifts by its origin plus the anchor offset; without one, only a non-zero
        // anchor offset adds a shift. Example: anchor (10, 0) with no scroll rect maps local point
        // (10, 0) onto the node's origin.
        if (node.hasScrollRect()) {
            ox = -node.m_scrollRect.x - node.m_anchorOffsetX;
            oy = -node.m_scrollRect.y - node.m_anchorOffsetY;
        } else if (node.m_anchorOffsetX == 0 && node.m_anchorOffsetY == 0) {
            shift = false;
        } else {
            ox = -node.m_anchorOffsetX;
            oy = -node.m_anchorOffsetY;
        }
        if (shift) {
            world = Matrix::translation(ox, oy).then(world);
        }
        // Every ancestor's m_concatenatedMatrix is overwritten too, and the next node down reads
        // it through `above`.
        node.m_concatenatedMatrix = world;
        above = &node.m_concatenatedMatrix;
    }
    return m_concatenatedMatrix;
}

void DisplayNode::getMatrixRelativeTo(DisplayNode& ancestor, Matrix& inOut) {
    // The inverse is kept in the ancestor. If its a or d is zero, the loop below is used instead.
    ancestor.m_invertedMatrix = ancestor.getConcatenatedMatrix().inverted();
    const Matrix& inverse = ancestor.m_invertedMatrix;
    if (inverse.a != 0 && inverse.d != 0) {
        inOut = inOut.then(inverse);
        return;
    }
    // On this path the caller's matrix is discarded. The local matrices of this node and of its
    // ancestors deeper than `ancestor` are composed from the bottom up, each after its scroll-rect
    // shift; anchor offsets are not applied here.
    inOut = Matrix{};
    for (DisplayNode* node = this; node && node->m_depth > ancestor.m_depth; node = node->m_parent) {
        if (node->hasScrollRect()) {
            inOut = inOut.then(Matrix::translation(-node->m_scrollRect.x, -node->m_scrollRect.y));
        }
        inOut = inOut.then(node->getMatrix());
    }
}

void DisplayNode::globalToLocal(float x, float y, float& outX, float& outY) {
    // The inverse stays in m_invertedMatrix, and mapX and mapY both read the original x and y.
    m_invertedMatrix = getConcatenatedMatrix().inverted();
    outX = m_invertedMatrix.mapX(x, y);
    outY = m_invertedMatrix.mapY(x, y);
}

// ---- size and appearance

void DisplayNode::setWidth(float value) {
    // Size, mask rect, scroll rect and filter setters mark the node itself dirty. Position,
    // transform and appearance setters go through markChanged and leave the node's own flag alone.
    m_width = value;
    markDirty(true);
}

void DisplayNode::setHeight(float value) {
    m_height = value;
    markDirty(true);
}

void DisplayNode::setAlpha(float value) {
    m_alpha = value;
    markChanged();
}

void DisplayNode::setAnchorOffsetX(float value) {
    m_anchorOffsetX = value;
    markChanged();
}

void DisplayNode::setAnchorOffsetY(float value) {
    m_anchorOffsetY = value;
    markChanged();
}

void DisplayNode::setVisible(bool value) {
    m_visible = value;
    markChanged();
}

void DisplayNode::setBlendMode(int32_t value) {
    m_blendMode = value;
    markChanged();
}

void DisplayNode::setMaskRect(const Rect& rect) {
    m_maskRect = rect;
    markDirty(true);
}

void DisplayNode::setScrollRect(const Rect& rect) {
    m_scrollRect = rect;
    markDirty(true);
}

void DisplayNode::setTint(int32_t rgb) {
    // Swaps red and blue, so 0x112233 becomes 0x332211. A tint change marks nothing dirty.
    const auto v = static_cast<uint32_t>(rgb);
    m_tint = static_cast<int32_t>(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
}

// ---- masks

// A mask serves one node: a mask taken over from another node leaves that node unmasked, so
// deleting either partner can always clear both links.
void DisplayNode::setMask(DisplayNode* mask) {
    // Releasing the old mask first means passing the current mask again ends with the same link.
    if (m_mask) {
        m_mask->m_maskOwner = nullptr;
        m_mask = nullptr;
    }
    if (!mask) {
        return;
    }
    // The mask's previous owner loses it and is marked so it redraws unmasked; this node is not
    // marked here.
    if (mask->m_maskOwner) {
        mask->m_maskOwner->m_mask = nullptr;
        mask->m_maskOwner->markDirty(true);
    }
    m_mask = mask;
    mask->m_maskOwner = this;
}

// ---- filters

FilterRecord* DisplayNode::filter(size_t index) const {
    if (index >= m_filters.size()) {
        return nullptr;
    }
    FilterRecord* record = m_filters[index].get();
    // Out of range, an empty entry and a deleted filter all read as null, so callers need only one
    // check.
    return record && !record->isDeleted() ? record : nullptr;
}

void DisplayNode::setFilters(std::vector<ObjectRef<FilterRecord>> filters) {
    m_filters = std::move(filters);
    markDirty(true);
}

// ---- cache as bitmap

void DisplayNode::setCacheAsBitmap(bool value) {
    if (value == m_cacheAsBitmap) {
        return;
    }
    m_cacheAsBitmap = value;
    // Switching on sets only this node's flag; ancestors are not marked here.
    if (value) {
        m_dirty = true;
    } else {
        releaseCache();
    }
}

void DisplayNode::setCache(std::unique_ptr<NodeCache> cache) {
    // The old cache goes through releaseCache, so its buffer is queued or deleted like any other.
    releaseCache();
    m_cache = std::move(cache);
}

// The cache's render buffer may still be drawn from in this frame: it goes with the frame's other
// releases when there is a display list.
void DisplayNode::releaseCache() {
    if (!m_cache) {
        return;
    }
    // The id is read before reset destroys the cache that holds it.
    const int32_t bufferId = m_cache->renderBufferId;
    m_cache.reset();
    RenderBuffer* buffer = DisplayTables::renderBuffer(bufferId);
    if (!buffer) {
        return;
    }
    if (DisplayList* list = DisplayList::current()) {
        // The serial lets the queue tell this buffer from a later one that reuses the id.
        list->releaseQueue().queueRenderBuffer(bufferId, buffer->serial());
    } else {
        DisplayTables::deleteRenderBuffer(bufferId);
    }
}

// ---- tree

void DisplayNode::addToStage() {
    setStageFlagOnSubtree(true);
}

void DisplayNode::removeFromStage() {
    setStageFlagOnSubtree(false);
}

// Pre-order, children in list order, with an explicit stack. A node already in the wanted state
// has its subtree in it too and is skipped.
void DisplayNode::setStageFlagOnSubtree(bool onStage) {
    static std::vector<DisplayNode*> pending;
    // Only entries above base belong to this call. A didEnterStage or didLeaveStage that starts
    // another walk drains its own entries and leaves the outer ones in place.
    const size_t base = pending.size();
    pending.push_back(this);
    while (pending.size() > base) {
        DisplayNode* node = pending.back();
        pending.pop_back();
        if (node->m_onStage == onStage) {
            continue;
        }
        node->m_onStage = onStage;
        if (onStage) {
            node->didEnterStage();
        } else {
            node->didLeaveStage();
        }
        if (ContainerNode* container = node->asContainer()) {
            const auto& children = container->children();
            // Children are pushed in reverse so they pop in list order.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                pending.push_back(*it);
            }
        }
    }
}

void DisplayNode::setZIndex(float value) {
    m_zIndex = value;
    // The parent re-sorts on every zIndex change while it is sortable; setSortableChildren itself
    // sorts nothing.
    if (m_parent && m_parent->m_sortableChildren) {
        m_parent->sortByZIndex();
    }
}

void DisplayNode::setSortableChildren(bool value) {
    m_sortableChildren = value;
}

// ---- change marks

void DisplayNode::markDirty(bool self) {
    if (self) {
        m_dirty = true;
    }
    for (DisplayNode* node = m_parent; node && !node->m_dirty; node = node->m_parent) {
        node->m_dirty = true;
    }
    // The masked node and its ancestors are marked too, so a change to a mask redraws the node it
    // masks.
    for (DisplayNode* node = m_maskOwner; node && !node->m_dirty; node = node->m_parent) {
        node->m_dirty = true;
    }
    if (m_contentOwner) {
        // The owner receives the same `self`, so its own flag is set only when this node's was.
        m_contentOwner->markDirty(self);
    }
}

// ---- bounds

void DisplayNode::measureBounds(Rect& out, int depth) {
    Rect bounds;
    measureContentBounds(bounds);
    measureChildBounds(bounds, depth);
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;
    // Paddings of all live filters add up; filter() skips empty and deleted entries.
    for (size_t i = 0; i < m_filters.size(); ++i) {
        if (const FilterRecord* record = filter(i)) {
            top += record->paddingTop();
            bottom += record->paddingBottom();
            left += record->paddingLeft();
            right += record->paddingRight();
        }
    }
    // Positive padding grows the bounds and negative padding is ignored. Example: x 0 and width
    // 100 with left and right padding 5 give growLeft −5, so x becomes −5 and width 100 + 5 + 5 =
    // 110.
    const float growLeft = std::min(-left, 0.0f);
    const float growTop = std::min(-top, 0.0f);
    bounds.x += growLeft;
    bounds.y += growTop;
    bounds.width += std::max(right, 0.0f) - growLeft;
    bounds.height += std::max(bottom, 0.0f) - growTop;
    // The result is stored as m_bounds before it is returned.
    m_bounds = bounds;
    out = bounds;
}

void DisplayNode::getBounds(Rect& out, bool subtractAnchor, int depth) {
    measureBounds(out, depth);
    // Only the position shifts by the anchor offset; width and height stay as measured.
    if (subtractAnchor) {
        if (m_anchorOffsetX != 0) {
            out.x -= m_anchorOffsetX;
        }
        if (m_anchorOffsetY != 0) {
            out.y -= m_anchorOffsetY;
        }
    }
}

}  // namespace tavix
