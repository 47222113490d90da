#pragma once

namespace oskit {

// Interface orientation masks, as an application and its root controller answer them: a bit per
// orientation the interface may take.
constexpr int kOrientationPortrait = 1 << 1;
constexpr int kOrientationPortraitUpsideDown = 1 << 2;
constexpr int kOrientationLandscapeRight = 1 << 3;
constexpr int kOrientationLandscapeLeft = 1 << 4;

// A window's size in points once the allowed orientations are applied: a desktop window's shape
// stands for the device's orientation (as tall as wide or taller: portrait), so a shape the mask
// does not allow is turned (width and height swapped). A mask that allows neither shape leaves
// the window as it is.
struct OrientedSize {
    double width = 0;
    double height = 0;
    bool turned = false;
};
OrientedSize orientedSize(double width, double height, int allowed);

// The landscape orientation the interface takes: landscape right when allowed (or when no
// landscape is), else landscape left.
int landscapeOf(int allowed);

}  // namespace oskit
