/*
 * Creates the display node for a script object and links the two both ways. On destruction the
 * link is cut and the node is queued for deletion, or deleted at once without a display list. A
 * null node skips all of this.
 */
#include "runtime/render/displaylist/NrNode.h"

#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"
#include "runtime/render/displaylist/NodeFactory.h"

namespace tavix {

NrNode::NrNode(int32_t type) : m_type(type), m_node(createDisplayNode(type)) {
    if (m_node) {
        m_node->setOwner(this);
    }
}

NrNode::~NrNode() {
    if (!m_node) {
        return;
    }
    m_node->setOwner(nullptr);
    if (DisplayList* list = DisplayList::current()) {
        list->releaseQueue().queueNode(m_node->id(), m_node->serial());
    } else {
        DisplayTables::deleteNode(m_node->id(), m_node->serial());
    }
}

}  // namespace tavix
