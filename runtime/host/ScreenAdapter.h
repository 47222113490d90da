#pragma once

namespace tavix {

struct ScreenRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct SafeAreaInsets {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};

// Status-bar orientations: 1 and 2 portrait, 3 landscape right, 4 landscape left.
enum ScreenOrientation : int {
    OrientationPortrait = 1,
    OrientationPortraitUpsideDown = 2,
    OrientationLandscapeRight = 3,
    OrientationLandscapeLeft = 4,
};

// What the adapter reads of the screen: its bounds in points, the status-bar orientation and the
// safe-area insets of the first window (all zero on a screen without a notch).
struct ScreenInfo {
    ScreenRect bounds;
    int orientation = OrientationPortrait;
    SafeAreaInsets insets;
};

// The safe-area rules of the root view: which part of the screen the game's container covers, with
// or without the notch area, and the process-wide cutout facts the script's system information
// reports.
class ScreenAdapter {
public:
    explicit ScreenAdapter(const ScreenInfo& screen);

    // Recomputes the safe rectangle; true when it changed.
    bool update(bool notch, const ScreenInfo& screen);
    // The intersection of the safe rectangle and `rect`, or `rect` itself when they do not meet.
    ScreenRect clip(const ScreenRect& rect) const;
    const ScreenRect& safeRect() const { return m_safeRect; }

    static bool hasCutout();
    static float getCutoutOffset() { return 0.0f; }
    static float getCutoutSize();
    static float getPortraitWidth();
    static float getPortraitHeight();
    // Back to the process-start values (tests, and a new root view in the same process).
    static void resetProcessValues();

private:
    ScreenRect m_safeRect;
};

}  // namespace tavix
