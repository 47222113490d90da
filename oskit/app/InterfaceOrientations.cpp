/*
 * Applies an orientation mask to a window's shape, and picks the landscape bit the interface
 * reports.
 */
#include "oskit/app/InterfaceOrientations.h"

namespace oskit {

OrientedSize orientedSize(double width, double height, int allowed) {
    const bool portraitAllowed = (allowed & (kOrientationPortrait | kOrientationPortraitUpsideDown)) != 0;
    const bool landscapeAllowed = (allowed & (kOrientationLandscapeRight | kOrientationLandscapeLeft)) != 0;
    const bool portrait = height >= width;
    // Example: 800x600 (landscape) with only portrait bits gives 600x800, turned; a mask with both
    // shapes or neither keeps 800x600.
    if (portraitAllowed == landscapeAllowed || portrait == portraitAllowed) {
        return {width, height, false};
    }
    return {height, width, true};
}

int landscapeOf(int allowed) {
    if ((allowed & kOrientationLandscapeLeft) != 0 && (allowed & kOrientationLandscapeRight) == 0) {
        return kOrientationLandscapeLeft;
    }
    return kOrientationLandscapeRight;
}

}  // namespace oskit
