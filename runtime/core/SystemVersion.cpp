/*
 * Packs a dotted version text into one number, reads the kernel release once, and names the
 * architecture of the build.
 */
#include "runtime/core/SystemVersion.h"

#include <sys/utsname.h>

#include <charconv>

namespace tavix {

uint32_t parseSystemVersion(std::string_view text) {
    static constexpr int kShifts[] = {24, 16, 0};
    const char* p = text.data();
    const char* end = p + text.size();
    uint32_t version = 0;
    // For "5.15.0-generic" the parts 5, 15 and 0 give 0x050F0000; the text after the third part is
    // never read.
    for (int shift : kShifts) {
        uint32_t part = 0;
        // A part without digits reads as 0, like strtol.
        p = std::from_chars(p, end, part, 10).ptr;
        version |= part << shift;
        if (p == end) {
            break;
        }
        ++p;
    }
    return version;
}

uint32_t systemVersionNumber() {
    // A static local, so uname runs on the first call only. A failing uname gives 0.
    static const uint32_t version = [] {
        utsname name{};
        return uname(&name) == 0 ? parseSystemVersion(name.release) : 0u;
    }();
    return version;
}

const char* architectureName() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

}  // namespace tavix
