/*
 * Checks that orientedSize swaps a window's width and height only when its current shape, portrait
 * or landscape with a square counted as portrait, is outside the allowed mask, and which landscape
 * landscapeOf picks from a mask.
 */
#include "oskit/app/InterfaceOrientations.h"

#include <gtest/gtest.h>

namespace oskit {
namespace {

TEST(InterfaceOrientations, AWindowTurnsOnlyWhenItsShapeIsNotAllowed) {
    constexpr int kAppAndRoot = 30 & 26;  // what the app allows and its root controller too
    struct Case {
        const char* name;
        double width, height;
        int allowed;
        double expectedWidth, expectedHeight;
    } cases[] = {
        {"portrait, all allowed", 540, 960, kAppAndRoot, 540, 960},
        {"landscape, all allowed", 960, 540, kAppAndRoot, 960, 540},
        {"portrait, landscapes only", 540, 960, kOrientationLandscapeLeft | kOrientationLandscapeRight, 960, 540},
        {"landscape, upside down only", 960, 540, kOrientationPortraitUpsideDown, 540, 960},
        {"landscape, landscape left only", 960, 540, kOrientationLandscapeLeft, 960, 540},
        {"square counts as portrait", 600, 600, kOrientationPortrait, 600, 600},
        {"nothing allowed", 960, 540, 0, 960, 540},
    };
    for (const Case& c : cases) {
        const OrientedSize size = orientedSize(c.width, c.height, c.allowed);
        EXPECT_EQ(size.width, c.expectedWidth) << c.name;
        EXPECT_EQ(size.height, c.expectedHeight) << c.name;
        // turned must be true exactly when the width changed; an empty mask leaves the size alone.
        EXPECT_EQ(size.turned, c.width != c.expectedWidth) << c.name;
    }
    // The combined mask gives right, left with portrait gives left, and portrait alone, with no
    // landscape bit, still gives right.
    EXPECT_EQ(landscapeOf(kAppAndRoot), kOrientationLandscapeRight);
    EXPECT_EQ(landscapeOf(kOrientationLandscapeLeft | kOrientationPortrait), kOrientationLandscapeLeft);
    EXPECT_EQ(landscapeOf(kOrientationPortrait), kOrientationLandscapeRight);
}

}  // namespace
}  // namespace oskit
