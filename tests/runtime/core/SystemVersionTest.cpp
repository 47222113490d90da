/*
 * Checks how version text is packed into one number: major in the top byte, minor in the next
 * byte, patch in the low bits. It also checks that the running system's number equals the parse of
 * the kernel release reported by uname.
 */
#include "runtime/core/SystemVersion.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstring>

namespace tavix {
namespace {

TEST(SystemVersion, ParsesMajorMinorPatch) {
    const struct {
        const char* text;
        uint32_t version;
    } cases[] = {
        {"12.4", (12u << 24) | (4u << 16)},
        {"12.4.1", (12u << 24) | (4u << 16) | 1u},
        {"6.1.0-18-amd64", (6u << 24) | (1u << 16)},
        {"5.15.153.1-microsoft-standard", (5u << 24) | (15u << 16) | 153u},
        {"17", 17u << 24},
        {"9_3_5", (9u << 24) | (3u << 16) | 5u},
        {"", 0u},
    };
    // Text after the third number is ignored, whether it is a dash suffix or a fourth component.
    // Underscores separate numbers as dots do, and empty text gives 0. Example: 12.4.1 packs to
    // 0x0C040001.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSystemVersion(c.text), c.version);
    }
}

TEST(SystemVersion, RunningSystemMatchesKernelRelease) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    // The running system's number must equal the parse of the uname release, and must not be 0.
    EXPECT_EQ(systemVersionNumber(), parseSystemVersion(name.release));
    EXPECT_NE(systemVersionNumber(), 0u);
#if defined(__x86_64__)
    EXPECT_STREQ(architectureName(), "x86_64");
#endif
}

}  // namespace
}  // namespace tavix
