#pragma once

#include <cstddef>

namespace tavix::test {

// Counts the calls of the global `operator new` made on this thread while one is alive (the test
// program's `operator new` and `operator delete` are replaced to count them).
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    size_t count() const;

private:
    size_t m_start;
};

}  // namespace tavix::test
