#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <optional>

namespace tavix {

// The numbers script holds for uniform locations (one per program link and GL location). A code
// is given out again only after every other number below 2^31 has been, and never while a live
// link holds it, so a location of a deleted program, or of a program before its last link, names
// nothing for as long as a game may run. Codes stay below 2^31: the batched layer passes them as
// 32-bit numbers with -1 for null. Main thread only, as the contexts are.
class UniformLocationCodes {
public:
    static constexpr std::uint32_t kLastCode = 0x7FFFFFFF;

    struct Target {
        std::uint64_t link = 0;
        GLint location = -1;
    };

    // A code for the location of a program link, not held by any other.
    static std::uint32_t give(std::uint64_t link, GLint location);
    static std::optional<Target> find(std::uint32_t code);
    // The link is gone: its code names nothing from now on.
    static void release(std::uint32_t code);
    static std::size_t held();
};

}  // namespace tavix
