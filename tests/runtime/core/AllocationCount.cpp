#include "tests/runtime/core/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local size_t t_allocations = 0;
thread_local int t_counting = 0;

}  // namespace

// Both sides go to malloc and free, so that what one allocates the other releases under any
// allocator checker.
void* operator new(std::size_t size) {
    if (t_counting) {
        ++t_allocations;
    }
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace tavix::test {

AllocationCount::AllocationCount() : m_start(t_allocations) {
    ++t_counting;
}

AllocationCount::~AllocationCount() {
    --t_counting;
}

size_t AllocationCount::count() const {
    return t_allocations - m_start;
}

}  // namespace tavix::test
