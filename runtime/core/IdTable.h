#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavix {

// Hands out small integer ids (1-based) for native objects so scripts can refer to them.
// A free slot holds (index of the next free slot << 1) | 1; a live slot holds the object
// pointer, whose lowest bit is clear because objects are aligned. Freed ids come back only
// when the table is full and more than 100 are free, oldest first, so a stale id from a
// script rarely reaches a new object.
class IdTable {
public:
    static constexpr size_t kInitialCapacity = 4096;
    static constexpr size_t kReuseThreshold = 100;

    IdTable() = default;
    IdTable(const IdTable&) = delete;
    IdTable& operator=(const IdTable&) = delete;

    // Stores the pointer and returns its id.
    int add(void* object);
    // Frees the id; ids never handed out and ids already free are ignored.
    void remove(int id);

    // The object for the id, or null when the id is not live.
    void* get(int id) const {
        size_t index = static_cast<size_t>(id) - 1;
        if (index >= m_end) {
            return nullptr;
        }
        uintptr_t slot = m_slots[index];
        return (slot & 1) ? nullptr : reinterpret_cast<void*>(slot);
    }

    size_t capacity() const { return m_capacity; }
    size_t end() const { return m_end; }
    size_t live() const { return m_live; }

private:
    void grow();

    std::unique_ptr<uintptr_t[]> m_slots;
    size_t m_capacity = 0;
    size_t m_end = 0;
    size_t m_live = 0;
    long m_freeHead = -1;
    long m_freeTail = -1;
};

}  // namespace tavix
