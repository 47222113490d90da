/*
 * Computes an armature node's content bounds as the union of its bitmap and mesh children's boxes,
 * each mapped through that child's matrix. Other child kinds add nothing. The result is cached
 * until invalidateBounds marks it dirty.
 */
#include "runtime/render/displaylist/ArmatureDisplayNode.h"

#include "runtime/render/displaylist/BitmapNode.h"
#include "runtime/render/displaylist/MeshNode.h"

#include <algorithm>

namespace tavix {

namespace {

// The box a child adds to the armature's content, in the child's own space; false for none.
bool childContentBox(DisplayNode& child, Rect& box) {
    if (child.renderKind() == RenderKindBitmap) {
        auto& bitmap = static_cast<BitmapNode&>(child);
        if (!bitmap.bitmapEntry() || !bitmap.hasRegion()) {
            return false;
        }
        // A bitmap's box starts at its own origin and takes the region's texture size; for
        // example, a 64 by 32 region gives (0, 0, 64, 32).
        box = Rect{0, 0, bitmap.region().textureWidth, bitmap.region().textureHeight};
        return true;
    }
    if (child.renderKind() == RenderKindMesh) {
        auto& mesh = static_cast<MeshNode&>(child);
        const std::vector<float>& vertices = mesh.vertices();
        if (!mesh.bitmapEntry() || vertices.size() < 2) {
            return false;
        }
        float minX = 999999;
        float minY = 999999;
        float maxX = -999999;
        float maxY = -999999;
        // Vertices are read as x, y pairs, and the i + 1 bound skips an odd trailing value. For
        // example, {0,0, 10,5, -2,8} gives (-2, 0, 12, 8).
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            minX = std::min(minX, vertices[i]);
            maxX = std::max(maxX, vertices[i]);
            minY = std::min(minY, vertices[i + 1]);
            maxY = std::max(maxY, vertices[i + 1]);
        }
        box = Rect{minX, minY, maxX - minX, maxY - minY};
        return true;
    }
    return false;
}

}  // namespace

// While the cache is clean, the stored bounds are returned without visiting children.
void ArmatureDisplayNode::measureContentBounds(Rect& rect) {
    if (!m_boundsDirty) {
        rect = m_cachedBounds;
        return;
    }
    m_boundsDirty = false;
    RectUnion box;
    for (DisplayNode* child : children()) {
        Rect own;
        if (childContentBox(*child, own)) {
            // Each child's box is in its own space, so it is mapped into the armature's space by
            // the child's matrix before joining the union.
            box.add(transformRect(own, child->getMatrix()));
        }
    }
    m_cachedBounds = box.rect();
    rect = m_cachedBounds;
}

}  // namespace tavix
