/*
 * Runs the queued releases in a fixed order: bitmap data through the display list, then node,
 * filter and render-buffer ids through the display tables, each id with the serial recorded when
 * it was queued.
 */
#include "runtime/render/displaylist/ReleaseQueue.h"

#include "runtime/render/displaylist/DisplayList.h"
#include "runtime/render/displaylist/DisplayTables.h"

namespace tavix {

void ReleaseQueue::flush() {
    // Each list is moved out before its loop, so releases queued while a loop runs land in the
    // emptied member; render buffers that node deletion queues are picked up by the later move.
    std::vector<ObjectRef<BitmapDataHolder>> bitmapData = std::move(m_bitmapData);
    m_bitmapData.clear();
    for (const ObjectRef<BitmapDataHolder>& holder : bitmapData) {
        if (BitmapDataEntry* entry = holder->entry()) {
            m_list.releaseBitmapData(entry->id());
        }
    }
    bitmapData.clear();
    std::vector<QueuedId> nodes = std::move(m_nodes);
    m_nodes.clear();
    for (const QueuedId& queued : nodes) {
        DisplayTables::deleteNode(queued.id, queued.serial);
    }
    std::vector<QueuedId> filters = std::move(m_filters);
    m_filters.clear();
    for (const QueuedId& queued : filters) {
        DisplayTables::deleteFilter(queued.id, queued.serial);
    }
    std::vector<QueuedId> renderBuffers = std::move(m_renderBuffers);
    m_renderBuffers.clear();
    for (const QueuedId& queued : renderBuffers) {
        DisplayTables::deleteRenderBuffer(queued.id, queued.serial);
    }
}

}  // namespace tavix
