#pragma once

#include "runtime/render/displaylist/BitmapDataRef.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <span>
#include <vector>

namespace tavix {

// Textured triangles (node type 12): vertices and uvs in pairs, three vertex indices per triangle.
class MeshNode final : public DisplayNode {
public:
    MeshNode();

    BitmapDataEntry* bitmapEntry() const { return m_bitmapData.entry(); }
    // Command 169.
    void setBitmapData(BitmapDataHolder* holder);
    const TextureRegion& region() const { return m_region; }
    void setRegion(const TextureRegion& region) { m_region = region; }

    const std::vector<float>& vertices() const { return m_vertices; }
    const std::vector<float>& uvs() const { return m_uvs; }
    const std::vector<float>& indices() const { return m_indices; }
    // Commands 144, 145 and 146: each replaces its array and marks the mesh for a new draw item.
    void setVertices(std::span<const float> values) { replace(m_vertices, values); }
    void setUvs(std::span<const float> values) { replace(m_uvs, values); }
    void setIndices(std::span<const float> values) { replace(m_indices, values); }

    // The vertices the renderer draws: one per uv pair that has a vertex pair.
    size_t drawnVertexCount() const;
    // Every index a whole number naming a drawn vertex.
    bool indicesInRange() const;
    size_t triangleCount() const { return m_indices.size() / 3; }

    bool meshDirty() const { return m_meshDirty; }
    const std::vector<DrawItem>& items() const { return m_items; }
    // Rebuilds the draw item; a mesh whose indices name vertices it does not have gets none.
    void update();

    float width() const override;
    float height() const override;
    void setWidth(float value) override;
    void setHeight(float value) override;
    void setMatrix(float a, float b, float c, float d, float tx, float ty) override;
    void measureContentBounds(Rect& rect) override { rect = Rect{0, 0, width(), height()}; }

private:
    void replace(std::vector<float>& array, std::span<const float> values);
    void invalidateParentBounds();

    std::vector<float> m_vertices;
    std::vector<float> m_uvs;
    std::vector<float> m_indices;
    BitmapDataRef m_bitmapData;
    TextureRegion m_region;
    std::vector<DrawItem> m_items;
    bool m_meshDirty = true;
};

}  // namespace tavix
