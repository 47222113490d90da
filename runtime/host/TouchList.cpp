/*
 * Keeps a touch list's four arrays inline or on the heap depending on the count, copying the kept
 * entries whenever the storage changes, and fills a list from one host event.
 */
#include "runtime/host/TouchList.h"

#include <algorithm>
#include <utility>

namespace tavix {

TouchList::HeapArrays::HeapArrays(int count)
    : ids(std::make_unique<int64_t[]>(count)),
      xs(std::make_unique<float[]>(count)),
      ys(std::make_unique<float[]>(count)),
      times(std::make_unique<double[]>(count)) {}

TouchList& TouchList::operator=(TouchList&& other) noexcept {
    if (this != &other) {
        m_count = std::exchange(other.m_count, 0);
        // The inline arrays are copied whole; while the heap is set, the accessors ignore them.
        m_ids = other.m_ids;
        m_xs = other.m_xs;
        m_ys = other.m_ys;
        m_times = other.m_times;
        m_heap = std::move(other.m_heap);
    }
    return *this;
}

void TouchList::resize(int count) {
    count = std::max(count, 0);
    const int kept = std::min(count, m_count);
    // Shrinking from 12 to 4 copies the first 4 heap entries inline and frees the heap.
    if (count <= kInlineCount) {
        if (m_heap) {
            std::copy_n(m_heap->ids.get(), kept, m_ids.data());
            std::copy_n(m_heap->xs.get(), kept, m_xs.data());
            std::copy_n(m_heap->ys.get(), kept, m_ys.data());
            std::copy_n(m_heap->times.get(), kept, m_times.data());
            m_heap.reset();
        }
    } else if (!m_heap || count != m_count) {
        auto heap = std::make_unique<HeapArrays>(count);
        std::copy_n(ids(), kept, heap->ids.get());
        std::copy_n(xs(), kept, heap->xs.get());
        std::copy_n(ys(), kept, heap->ys.get());
        std::copy_n(times(), kept, heap->times.get());
        m_heap = std::move(heap);
    }
    m_count = count;
}

TouchList buildTouchList(const oskit::TouchEvent& event, float scale) {
    TouchList list(static_cast<int>(event.touches.size()));
    for (int i = 0; i < list.count(); ++i) {
        const oskit::Touch& touch = event.touches[i];
        list.ids()[i] = touch.id;
        list.xs()[i] = touch.x * scale;
        list.ys()[i] = touch.y * scale;
        // Every touch gets the event's single time stamp.
        list.times()[i] = event.timestamp;
    }
    return list;
}

}  // namespace tavix
