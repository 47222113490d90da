#pragma once

#include "runtime/core/NativeOptions.h"

namespace tavix::test {

// Runtime options are process-wide: one a test sets stays for the tests after it in the same
// process (a whole test binary, shuffled or not). A fixture that holds this, as its first member,
// starts and ends each test with no options set, as a process starts.
class CleanOptions {
public:
    CleanOptions() { NativeOptions::clear(); }
    ~CleanOptions() { NativeOptions::clear(); }
    CleanOptions(const CleanOptions&) = delete;
    CleanOptions& operator=(const CleanOptions&) = delete;
};

}  // namespace tavix::test
