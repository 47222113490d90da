#pragma once

#include "runtime/core/ObjectRef.h"
#include "runtime/render/displaylist/BitmapData.h"

#include <cstdint>
#include <vector>

namespace tavix {

class DisplayList;

// Releases that script finalisation asks for while a frame may still refer to the objects: they
// wait here until the renderer has executed the frame's commands. An id is queued with the serial
// of its object, so an id that another object has taken over by then is left alone.
class ReleaseQueue {
public:
    explicit ReleaseQueue(DisplayList& list) : m_list(list) {}
    ~ReleaseQueue() { flush(); }
    ReleaseQueue(const ReleaseQueue&) = delete;
    ReleaseQueue& operator=(const ReleaseQueue&) = delete;

    void queueBitmapData(ObjectRef<BitmapDataHolder> holder) { m_bitmapData.push_back(std::move(holder)); }
    void queueNode(int32_t id, uint64_t serial) { m_nodes.push_back({id, serial}); }
    void queueFilter(int32_t id, uint64_t serial) { m_filters.push_back({id, serial}); }
    void queueRenderBuffer(int32_t id, uint64_t serial) { m_renderBuffers.push_back({id, serial}); }

    // Bitmap data, then nodes, then filters, then render buffers (deleting a node may queue its
    // cache's render buffer, which goes in the same flush).
    void flush();
    bool empty() const {
        return m_bitmapData.empty() && m_nodes.empty() && m_filters.empty() && m_renderBuffers.empty();
    }

private:
    struct QueuedId {
        int32_t id;
        uint64_t serial;
    };

    DisplayList& m_list;
    std::vector<ObjectRef<BitmapDataHolder>> m_bitmapData;
    std::vector<QueuedId> m_nodes;
    std::vector<QueuedId> m_filters;
    std::vector<QueuedId> m_renderBuffers;
};

}  // namespace tavix
