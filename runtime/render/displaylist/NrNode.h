#pragma once

#include "runtime/core/CoreObject.h"
#include "runtime/render/displaylist/DisplayNode.h"

#include <cstdint>

namespace tavix {

// The script object `NrNode` of one display node. The node lives in the node table; this object
// links to it until either goes. When the script object is collected the node is deleted, after
// the next rendered frame when there is a display list.
class NrNode final : public CoreObject, public DisplayNodeOwner {
public:
    explicit NrNode(int32_t type);
    ~NrNode() override;

    int32_t type() const { return m_type; }
    DisplayNode* node() const { return m_node; }
    // The node's id; -1 when there is no node (an unknown type, or the node was deleted).
    int32_t nativeId() const { return m_node ? m_node->id() : -1; }

    void nodeDeleted() override { m_node = nullptr; }

private:
    int32_t m_type;
    DisplayNode* m_node;
};

}  // namespace tavix
