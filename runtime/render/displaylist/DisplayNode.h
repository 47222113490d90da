#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/Matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavix {

class ContainerNode;
class FilterRecord;

// What every other part tests of a node; bit 256 means the node has a children list.
enum RenderKind : int32_t {
    RenderKindBitmap = 1,
    RenderKindText = 2,
    RenderKindGraphics = 3,
    RenderKindParticles = 4,
    RenderKindBitmapList = 5,
    RenderKindMesh = 6,
    RenderKindContainer = 256,
    RenderKindSprite = 257,
    RenderKindArmatureDisplay = 258,
};
constexpr int32_t kRenderKindChildrenBit = 256;

// The script object standing for a node; told when the node is deleted so it never follows its
// link again.
class DisplayNodeOwner {
public:
    virtual void nodeDeleted() = 0;

protected:
    ~DisplayNodeOwner() = default;
};

// The cache-as-bitmap state the render walk keeps in a node: the render buffer it draws into (the
// renderer keeps its target state in a subclass).
struct NodeCache {
    virtual ~NodeCache() = default;
    int32_t renderBufferId = 0;
};

// One node of the native display list, mirroring a display object of the game's engine. Commands
// of the display-list buffer change it; the render walk reads it. Nodes live in the process-wide
// node table, which owns them; links between nodes (parent, children, mask partners) are not owned
// and are cleared on both sides when a node goes. Main thread only. A node starts on a cache line:
// what a setter and its change mark read and write of it (links, flags, x and y) then lie in one
// line, which a frame moving thousands of nodes fetches once a node instead of twice for half.
class alignas(64) DisplayNode {
public:
    // Most nodes enter the node table and get an id; nodes owned by another node (a sprite's
    // graphics) stay out of it, so no script id can reach them.
    explicit DisplayNode(int32_t renderKind, bool enterNodeTable = true);
    virtual ~DisplayNode();
    DisplayNode(const DisplayNode&) = delete;
    DisplayNode& operator=(const DisplayNode&) = delete;

    int32_t renderKind() const { return m_renderKind; }
    bool hasChildren() const { return (m_renderKind & kRenderKindChildrenBit) != 0; }
    ContainerNode* asContainer();
    // 1-based id in the node table; 0 for a node outside it.
    int32_t id() const { return m_id; }
    // Distinguishes this node from a later one that reuses its id.
    uint64_t serial() const { return m_serial; }
    DisplayNodeOwner* owner() const { return m_owner; }
    void setOwner(DisplayNodeOwner* owner) { m_owner = owner; }
    // The node whose content this one is (a sprite for its graphics): change marks go on to it.
    void setContentOwner(DisplayNode* node) { m_contentOwner = node; }

    // ---- transform
    float x() const { return m_x; }
    float y() const { return m_y; }
    void setX(float x);
    void setY(float y);
    float rotation() const { return m_rotation; }
    void setRotation(float degrees);
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    void setScaleX(float value);
    void setScaleY(float value);
    float skewX() const { return m_skewX; }
    float skewY() const { return m_skewY; }
    float skewXDegrees() const { return m_skewXDegrees; }
    float skewYDegrees() const { return m_skewYDegrees; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    bool hasTransform() const { return m_hasTransform; }
    virtual void setMatrix(float a, float b, float c, float d, float tx, float ty);
    // The local matrix, rebuilt from scale and skew when they changed; tx, ty are x, y.
    const Matrix& getMatrix();
    // The local matrix of every node from the root down, each shifted by its scroll rect and
    // anchor offset; kept in the node.
    const Matrix& getConcatenatedMatrix();
    const Matrix& concatenatedMatrix() const { return m_concatenatedMatrix; }
    // `inOut` (the caller's matrix) brought into the space of `ancestor`.
    void getMatrixRelativeTo(DisplayNode& ancestor, Matrix& inOut);
    // The point in this node's space.
    void globalToLocal(float x, float y, float& outX, float& outY);

    // ---- size and appearance
    virtual float width() const { return m_width; }
    virtual float height() const { return m_height; }
    virtual void setWidth(float value);
    virtual void setHeight(float value);
    float explicitWidth() const { return m_width; }
    float explicitHeight() const { return m_height; }
    float alpha() const { return m_alpha; }
    void setAlpha(float value);
    float anchorOffsetX() const { return m_anchorOffsetX; }
    float anchorOffsetY() const { return m_anchorOffsetY; }
    void setAnchorOffsetX(float value);
    void setAnchorOffsetY(float value);
    bool visible() const { return m_visible; }
    void setVisible(bool value);
    int32_t blendMode() const { return m_blendMode; }
    void setBlendMode(int32_t value);
    const Rect& maskRect() const { return m_maskRect; }
    void setMaskRect(const Rect& rect);
    const Rect& scrollRect() const { return m_scrollRect; }
    bool hasScrollRect() const { return m_scrollRect.width > 0 || m_scrollRect.height > 0; }
    void setScrollRect(const Rect& rect);
    // 0xBBGGRR; 0xFFFFFF is no tint.
    int32_t tint() const { return m_tint; }
    // From the script's 0xRRGGBB.
    void setTint(int32_t rgb);

    // ---- masks: a node has at most one mask and is the mask of at most one node
    DisplayNode* mask() const { return m_mask; }
    DisplayNode* maskOwner() const { return m_maskOwner; }
    // Makes `mask` this node's mask (null clears it); earlier partners of both lose their links.
    void setMask(DisplayNode* mask);

    // ---- filters (entries may be empty; a deleted filter reads as empty)
    size_t filterCount() const { return m_filters.size(); }
    FilterRecord* filter(size_t index) const;
    void setFilters(std::vector<ObjectRef<FilterRecord>> filters);

    // ---- cache as bitmap
    bool cacheAsBitmap() const { return m_cacheAsBitmap; }
    // Switching on marks the node changed; switching off releases the cache's render buffer.
    void setCacheAsBitmap(bool value);
    NodeCache* cache() const { return m_cache.get(); }
    void setCache(std::unique_ptr<NodeCache> cache);
    void releaseCache();

    // ---- tree
    ContainerNode* parent() const { return m_parent; }
    int32_t depth() const { return m_depth; }
    bool onStage() const { return m_onStage; }
    // Sets onStage over the whole subtree (without recursion) and tells each node.
    void addToStage();
    void removeFromStage();
    int32_t childrenSortMode() const { return m_childrenSortMode; }
    float zIndex() const { return m_zIndex; }
    virtual void setZIndex(float value);
    bool sortableChildren() const { return m_sortableChildren; }
    virtual void setSortableChildren(bool value);

    // ---- change marks
    bool dirty() const { return m_dirty; }
    void clearDirty() { m_dirty = false; }
    // Sets this node's flag when `self`, then the flags of its ancestors and of its mask owner's
    // chain, each walk stopping at the first node already marked.
    void markDirty(bool self);

    // ---- bounds
    // Content, children and filter padding, in this node's space; kept in the node.
    void measureBounds(Rect& out) { measureBounds(out, 0); }
    void measureBounds(Rect& out, int depth);
    void getBounds(Rect& out, bool subtractAnchor, int depth = 0);
    const Rect& bounds() const { return m_bounds; }
    virtual void measureContentBounds(Rect&) {}
    virtual void measureChildBounds(Rect&, int /*depth*/) {}

    // Bounds walks stop this deep below the measured node, so a deep tree cannot exhaust the stack.
    static constexpr int kMaxBoundsDepth = 256;

protected:
    // Told after the node's onStage flag changed (bitmap nodes register with their data).
    virtual void didEnterStage() {}
    virtual void didLeaveStage() {}

private:
    friend class ContainerNode;

    void updateHasTransform();
    // markDirty(false) for the setters, inlined: most changes find the parent marked already (by
    // a sibling's change) and the node nobody's mask or content, and have nothing more to mark.
    void markChanged();
    void setStageFlagOnSubtree(bool onStage);

    // Ordered by use: what the render walk and the per-frame setters read of every node comes
    // first, in the node's first cache lines, so a frame over many nodes misses the cache as
    // seldom as it can; what only transformed, cached or masked nodes need comes after.
    int32_t m_renderKind;
    int32_t m_id = 0;
    ContainerNode* m_parent = nullptr;
    DisplayNode* m_maskOwner = nullptr;
    DisplayNode* m_contentOwner = nullptr;
    DisplayNode* m_mask = nullptr;
    bool m_visible = true;
    bool m_cacheAsBitmap = false;
    bool m_dirty = false;
    bool m_matrixDirty = false;
    bool m_hasTransform = false;
    bool m_sortableChildren = false;
    bool m_onStage = false;
    float m_x = 0;
    float m_y = 0;
    float m_alpha = 1;
    float m_anchorOffsetX = 0;
    float m_anchorOffsetY = 0;
    int32_t m_blendMode = 0;
    int32_t m_tint = 0xFFFFFF;

protected:
    float m_width = 0;
    float m_height = 0;

private:
    std::vector<ObjectRef<FilterRecord>> m_filters;
    Rect m_maskRect;
    Rect m_scrollRect;
    float m_rotation = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_skewX = 0;
    float m_skewY = 0;
    float m_skewXDegrees = 0;
    float m_skewYDegrees = 0;
    float m_zIndex = 0;
    int32_t m_depth = 0;
    uint64_t m_serial;
    DisplayNodeOwner* m_owner = nullptr;
    // Where this node last was in its parent's children; checked before use.
    size_t m_indexHint = 0;
    std::unique_ptr<NodeCache> m_cache;
    Matrix m_matrix;
    Matrix m_concatenatedMatrix;
    Matrix m_invertedMatrix;
    Rect m_bounds;

protected:
    int32_t m_childrenSortMode = 0;
};

}  // namespace tavix
