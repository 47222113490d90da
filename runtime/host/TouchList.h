#pragma once

#include "oskit/app/HostWindow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavix {

// One batch of touches for one event. Up to kInlineCount touches live inside the record; a larger
// count moves all four arrays to the heap. Ids hold the platform's touch values until the touch
// system overwrites them with its own ids; positions are pixels until it converts them to points.
class TouchList {
public:
    static constexpr int kInlineCount = 10;

    TouchList() = default;
    explicit TouchList(int count) { resize(count); }
    // The source is left empty.
    TouchList(TouchList&& other) noexcept { *this = std::move(other); }
    TouchList& operator=(TouchList&& other) noexcept;
    TouchList(const TouchList&) = delete;
    TouchList& operator=(const TouchList&) = delete;

    // Keeps the first min(old, new) entries; a negative count is taken as 0.
    void resize(int count);

    int count() const { return m_count; }
    bool isInline() const { return !m_heap; }

    int64_t* ids() { return m_heap ? m_heap->ids.get() : m_ids.data(); }
    float* xs() { return m_heap ? m_heap->xs.get() : m_xs.data(); }
    float* ys() { return m_heap ? m_heap->ys.get() : m_ys.data(); }
    double* times() { return m_heap ? m_heap->times.get() : m_times.data(); }
    const int64_t* ids() const { return m_heap ? m_heap->ids.get() : m_ids.data(); }
    const float* xs() const { return m_heap ? m_heap->xs.get() : m_xs.data(); }
    const float* ys() const { return m_heap ? m_heap->ys.get() : m_ys.data(); }
    const double* times() const { return m_heap ? m_heap->times.get() : m_times.data(); }

private:
    struct HeapArrays {
        explicit HeapArrays(int count);
        std::unique_ptr<int64_t[]> ids;
        std::unique_ptr<float[]> xs;
        std::unique_ptr<float[]> ys;
        std::unique_ptr<double[]> times;
    };

    int m_count = 0;
    std::array<int64_t, kInlineCount> m_ids{};
    std::array<float, kInlineCount> m_xs{};
    std::array<float, kInlineCount> m_ys{};
    std::array<double, kInlineCount> m_times{};
    std::unique_ptr<HeapArrays> m_heap;
};

// The touches of one host event in their order: the touch value, its position times `scale` (the
// factor from the event's units to pixels; host windows already report pixels, so 1 there) and the
// event's time stamp.
TouchList buildTouchList(const oskit::TouchEvent& event, float scale);

}  // namespace tavix
