/*
 * Maps native pointers to 1-based ids over one slot array. add takes unused slots past m_end
 * first, then reuses slots from the free list, and otherwise grows. remove appends freed slots to
 * the tail of a list linked through the slots themselves. m_live counts the ids in use.
 */
#include "runtime/core/IdTable.h"

#include <algorithm>
#include <cassert>

namespace tavix {

int IdTable::add(void* object) {
    // The low bit marks a free slot, so a stored pointer must have it clear.
    assert((reinterpret_cast<uintptr_t>(object) & 1) == 0);
    size_t index;
    if (m_end < m_capacity) {
        index = m_end++;
    } else if (m_live + kReuseThreshold < m_end) {
        // More than 100 free slots means the free list cannot run dry here.
        index = static_cast<size_t>(m_freeHead);
        m_freeHead = static_cast<long>(m_slots[index] >> 1);
    } else {
        grow();
        index = m_end++;
    }
    m_slots[index] = reinterpret_cast<uintptr_t>(object);
    ++m_live;
    // Ids are index + 1, so 0 is never handed out.
    return static_cast<int>(index + 1);
}

void IdTable::remove(int id) {
    if (id < 1 || static_cast<size_t>(id) > m_end) {
        return;
    }
    size_t index = static_cast<size_t>(id) - 1;
    if (m_slots[index] & 1) {
        return;
    }
    // Marks the slot free; its link is written when the next slot is freed after it.
    m_slots[index] = 1;
    if (m_freeTail < 0) {
        m_freeHead = static_cast<long>(index);
    } else {
        m_slots[m_freeTail] = (index << 1) | 1;
    }
    m_freeTail = static_cast<long>(index);
    --m_live;
}

void IdTable::grow() {
    // 4096 slots first, then doubling: 4096, 8192, and so on.
    size_t capacity = m_capacity == 0 ? kInitialCapacity : m_capacity * 2;
    auto slots = std::make_unique<uintptr_t[]>(capacity);
    std::copy(m_slots.get(), m_slots.get() + m_end, slots.get());
    m_slots = std::move(slots);
    m_capacity = capacity;
}

}  // namespace tavix
