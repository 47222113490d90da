#include "oskit/gl/DriverMemory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace oskit::gl {

namespace {

// Free memory at the heap's top kept rather than returned: a frame's blocks at 10,000 sprites are
// about 1 MB, a large scene several; more is still returned.
constexpr int kTrimThreshold = 16 * 1024 * 1024;
// Setting a limit stops the library from raising its mapping threshold as large blocks are freed;
// this is the ceiling it raises it to, so large blocks are placed as a long-running process's are.
constexpr int kMapThreshold = 32 * 1024 * 1024;

bool environmentSetsMalloc() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return std::getenv("MALLOC_TRIM_THRESHOLD_") || std::getenv("MALLOC_MMAP_THRESHOLD_") ||
           std::getenv("MALLOC_TOP_PAD_") || (tunables && std::strstr(tunables, "glibc.malloc."));
}

}  // namespace

void keepDriverFrameMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!environmentSetsMalloc()) {
            mallopt(M_MMAP_THRESHOLD, kMapThreshold);
            mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        }
    });
}

}  // namespace oskit::gl
