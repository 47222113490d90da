#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tavix {

// An allocator whose vectors leave the elements they grow by unset instead of zeroing them.
template <class T>
class LeaveUnsetAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = LeaveUnsetAllocator<U>;
    };

    LeaveUnsetAllocator() = default;
    template <class U>
    LeaveUnsetAllocator(const LeaveUnsetAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// Floats a draw writes before it reads them. A stage of small bitmaps grows its points to room
// for every quad and cuts them back to the points it kept, each frame: zeroing the growth was a
// pass over a few hundred kilobytes a frame on the main thread.
using ScratchFloats = std::vector<float, LeaveUnsetAllocator<float>>;

}  // namespace tavix
