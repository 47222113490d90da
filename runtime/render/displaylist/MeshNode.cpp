/*
 * Implements the textured mesh node. The script replaces the vertex, uv and index arrays and the
 * bitmap data, and each change marks the node dirty and the mesh as needing a rebuild. update then
 * turns the current state into at most one draw item. Width and height fall back to the region's
 * bitmap size until set. Changes that reshape or move the mesh also invalidate the bounds of an
 * armature-display parent.
 */
#include "runtime/render/displaylist/MeshNode.h"

#include "runtime/core/Log.h"
#include "runtime/render/displaylist/ArmatureDisplayNode.h"

#include <algorithm>
#include <cmath>

namespace tavix {

MeshNode::MeshNode() : DisplayNode(RenderKindMesh) {
    // -1 marks the size as unset, so width() and height() pass the region's bitmap size to
    // sizeOrNatural.
    m_width = -1;
    m_height = -1;
}

void MeshNode::setBitmapData(BitmapDataHolder* holder) {
    m_bitmapData.reset(holder);
    markDirty(true);
    m_meshDirty = true;
}

void MeshNode::replace(std::vector<float>& array, std::span<const float> values) {
    // The values are copied, so the caller's span need not outlive the call.
    array.assign(values.begin(), values.end());
    markDirty(true);
    m_meshDirty = true;
    invalidateParentBounds();
}

void MeshNode::invalidateParentBounds() {
    // The render kind is checked first, so the static_cast is only taken for a parent that is an
    // ArmatureDisplayNode.
    if (parent() && parent()->renderKind() == RenderKindArmatureDisplay) {
        static_cast<ArmatureDisplayNode*>(static_cast<DisplayNode*>(parent()))->invalidateBounds();
    }
}

size_t MeshNode::drawnVertexCount() const {
    // A drawn vertex needs both an x,y pair and a u,v pair, so the shorter array sets the count.
    // Example: 10 vertex floats and 8 uv floats give 4.
    return std::min(m_vertices.size(), m_uvs.size()) / 2;
}

bool MeshNode::indicesInRange() const {
    // Indices are stored as floats, so each is tested for being non-negative, below the count and
    // whole. A NaN fails every comparison. Example: with 4 drawn vertices, 3 passes while 4 and
    // 2.5 fail.
    const auto count = static_cast<float>(drawnVertexCount());
    return std::all_of(m_indices.begin(), m_indices.end(), [count](float index) {
        return index >= 0 && index < count && index == std::floor(index);
    });
}

void MeshNode::update() {
    // The old item is dropped first, so a node without bitmap data or with bad indices draws
    // nothing rather than its previous mesh.
    m_items.clear();
    markDirty(true);
    const BitmapDataEntry* entry = bitmapEntry();
    if (!entry) {
        return;
    }
    m_meshDirty = false;
    // The renderer would read vertices past those it uploaded.
    if (!indicesInRange()) {
        logMessage(LogError, "MeshNode::update: node %d has indices beyond its %zu vertices", id(),
                   drawnVertexCount());
        return;
    }
    const TextureRegion& r = m_region;
    // The scale runs from the region's texture size to the node's size. It applies to the quad's
    // offsets and drawn size, while the source rectangle stays in bitmap units. Example: texture
    // width 100 and node width 200 give sx = 2, so offsetX 5 becomes 10.
    const float sx = width() / r.textureWidth;
    const float sy = height() / r.textureHeight;
    m_items.push_back(DrawItem{
        entry->id(), Quad{r.bitmapX, r.bitmapY, r.bitmapWidth, r.bitmapHeight, r.offsetX * sx, r.offsetY * sy,
                          r.bitmapWidth * sx, r.bitmapHeight * sy, r.sourceWidth, r.sourceHeight}});
    markDirty(true);
}

float MeshNode::width() const {
    return sizeOrNatural(m_width, bitmapEntry() != nullptr, m_region.bitmapWidth);
}

float MeshNode::height() const {
    return sizeOrNatural(m_height, bitmapEntry() != nullptr, m_region.bitmapHeight);
}

void MeshNode::setWidth(float value) {
    DisplayNode::setWidth(value);
    // A new size changes the scale update applies, so the mesh must be rebuilt.
    m_meshDirty = true;
}

void MeshNode::setHeight(float value) {
    DisplayNode::setHeight(value);
    m_meshDirty = true;
}

void MeshNode::setMatrix(float a, float b, float c, float d, float tx, float ty) {
    DisplayNode::setMatrix(a, b, c, d, tx, ty);
    // Moving the mesh moves it inside an armature parent's bounds.
    invalidateParentBounds();
}

}  // namespace tavix
