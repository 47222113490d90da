/*
 * Tests CheckedSize, a 64-bit size whose arithmetic becomes invalid on overflow or underflow and
 * stays invalid, and paddedImageSize, which builds an image byte count with it.
 */
#include "runtime/core/CheckedSize.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(CheckedSize, AStepPastSixtyFourBitsLeavesTheResultInvalid) {
    const CheckedSize big(uint64_t{1} << 40);
    // 2^40 times 2^40 is 2^80, past 64 bits.
    EXPECT_FALSE((big * big).valid());
    EXPECT_FALSE((big * big + 1).valid()) << "invalid stays invalid";
    EXPECT_FALSE((CheckedSize(UINT64_MAX) + 1).valid());
    EXPECT_FALSE((CheckedSize(1) - 2).valid());
    EXPECT_FALSE(CheckedSize::fromSigned(-1).valid());
    EXPECT_EQ((big * 4 + 1).value(), (uint64_t{1} << 42) + 1);
    EXPECT_EQ(roundUp(CheckedSize(5), 4).value(), 8u);
    EXPECT_FALSE(roundUp(CheckedSize(UINT64_MAX), 8).valid());
    EXPECT_TRUE(CheckedSize(8).fitsIn(8));
    EXPECT_FALSE(CheckedSize(9).fitsIn(8));
}

TEST(CheckedSize, PaddedImageSizeCountsRowPaddingAndRefusesWhatWraps) {
    struct Case {
        const char* name;
        int64_t width, height;
        uint64_t pixelSize, alignment;
        bool valid;
        uint64_t bytes;
    };
    // A 3-pixel row of 3-byte pixels is 9 bytes, padded to 12, so two rows give 12 + 9 = 21 as the
    // last row is not padded. 2^30 * 2^30 * 16 is exactly 2^64 and would wrap to 0, while 4 *
    // (2^31 - 1)^2 stays just under 2^64.
    const Case cases[] = {
        {"rows padded to 4, the last not", 3, 2, 3, 4, true, 12 + 9},
        {"no rows", 5, 0, 4, 4, true, 0},
        {"negative width", -1, 1, 4, 4, false, 0},
        {"2^30 x 2^30 float pixels wrap to 0 unchecked", 1 << 30, 1 << 30, 16, 4, false, 0},
        {"2^31 - 1 square of bytes", 0x7fffffff, 0x7fffffff, 4, 4, true,
         uint64_t{0x7fffffff} * 4 * 0x7fffffff},
    };
    for (const Case& c : cases) {
        const CheckedSize size = paddedImageSize(c.width, c.height, c.pixelSize, c.alignment);
        EXPECT_EQ(size.valid(), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(size.value(), c.bytes) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavix
