#pragma once

#include "runtime/render/displaylist/ContainerNode.h"

namespace tavix {

// A container whose content bounds are those of its bitmap and mesh children, kept until a mesh
// child moves or changes its data (node type 14).
class ArmatureDisplayNode final : public ContainerNode {
public:
    ArmatureDisplayNode() : ContainerNode(RenderKindArmatureDisplay) {}

    bool boundsDirty() const { return m_boundsDirty; }
    void invalidateBounds() { m_boundsDirty = true; }
    void measureContentBounds(Rect& rect) override;

private:
    bool m_boundsDirty = true;
    Rect m_cachedBounds;
};

}  // namespace tavix
