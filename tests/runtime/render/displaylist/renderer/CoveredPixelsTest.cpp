// Which pixels a draw's later quads cover: boxes are half-open, cut to the target, and a start
// forgets every cover, however many starts went before.
#include <gtest/gtest.h>

#include <tuple>

#include "runtime/render/displaylist/renderer/CoveredPixels.h"

namespace tavix {
namespace {

TEST(CoveredPixelsTest, BoxesTouchOnlyWhereTheyShareAPixel) {
    CoveredPixels covered;
    ASSERT_TRUE(covered.start(100, 80));
    covered.cover(10, 20, 14, 23);
    covered.cover(-5, 70, 3, 90);  // cut to the target's corner
    struct Case {
        int box[4];
        bool expected;
    };
    const Case cases[] = {
        {{10, 20, 11, 21}, true},  {{13, 22, 20, 30}, true},   {{14, 20, 20, 23}, false},
        {{0, 0, 10, 80}, true},    {{10, 23, 14, 30}, false},  {{2, 79, 3, 80}, true},
        {{3, 70, 9, 80}, false},   {{-10, -10, 0, 0}, false},  {{50, 50, 50, 60}, false},
        {{0, 0, 1000, 1000}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(covered.anyCovered(c.box[0], c.box[1], c.box[2], c.box[3]), c.expected)
            << c.box[0] << "," << c.box[1] << " to " << c.box[2] << "," << c.box[3];
    }
}

// A box meets a question when they share an 8 x 8 block: never missed where they share a pixel.
TEST(CoveredPixelsTest, QuestionsAreExpectedByTheBlocksTheyMeet) {
    CoveredPixels covered;
    ASSERT_TRUE(covered.start(100, 75));
    covered.expectQuestion(17, 30, 20, 33);   // block column 2, row 3 and 4
    covered.expectQuestion(96, 70, 120, 90);  // cut to the last, partial blocks
    struct Case {
        int box[4];
        bool expected;
    };
    const Case cases[] = {
        {{16, 24, 17, 25}, true},  {{23, 39, 24, 40}, true},  {{24, 30, 30, 33}, false},
        {{10, 40, 16, 50}, false}, {{15, 23, 17, 24}, false}, {{99, 74, 100, 75}, true},
        {{-9, -9, 0, 0}, false},   {{0, 0, 200, 200}, true},  {{50, 50, 50, 60}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(covered.mayBeAsked(c.box[0], c.box[1], c.box[2], c.box[3]), c.expected)
            << c.box[0] << "," << c.box[1] << " to " << c.box[2] << "," << c.box[3];
    }
    // A single pixel asks its block.
    for (const auto& [x, y, expected] : {std::tuple{16, 31, true}, {23, 39, true}, {24, 31, false}, {15, 31, false},
                                         {99, 74, true}, {0, 0, false}}) {
        EXPECT_EQ(covered.mayBeAskedAt(x, y), expected) << x << "," << y;
    }
    ASSERT_TRUE(covered.start(100, 75));
    EXPECT_FALSE(covered.mayBeAsked(0, 0, 100, 75));
    EXPECT_FALSE(covered.mayBeAskedAt(16, 31));
}

TEST(CoveredPixelsTest, EveryStartForgets) {
    CoveredPixels covered;
    for (int start = 0; start < 600; ++start) {
        ASSERT_TRUE(covered.start(16, 16));
        ASSERT_FALSE(covered.anyCovered(0, 0, 16, 16)) << "start " << start;
        covered.cover(start % 16, 3, start % 16 + 1, 4);
    }
    // A new size starts afresh too.
    ASSERT_TRUE(covered.start(8, 40));
    EXPECT_FALSE(covered.anyCovered(0, 0, 8, 40));
}

TEST(CoveredPixelsTest, RefusesTargetsLargerThanItKeeps) {
    CoveredPixels covered;
    EXPECT_FALSE(covered.start(4096, 4096));
    EXPECT_FALSE(covered.start(0, 10));
    EXPECT_FALSE(covered.start(100000, 100000));
    EXPECT_TRUE(covered.start(2048, 2048));
}

}  // namespace
}  // namespace tavix
