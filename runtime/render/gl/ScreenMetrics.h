#pragma once

#include <array>

namespace tavix {

// What the screen metrics need of the native context: letterboxing the view to a rotated canvas.
class ScreenRotationTarget {
public:
    virtual ~ScreenRotationTarget() = default;
    virtual void applyScreenRotation(int windowInnerWidth, int windowInnerHeight) = 0;
};

// The one process-wide record of how the main canvas maps onto the screen: view size in points and
// pixels, pixel ratio, canvas size, the style rectangle and transform the script gives the canvas,
// and the derived scale (screen pixels per canvas unit) and offset (canvas origin in pixels).
// Main thread only.
class ScreenMetrics {
public:
    ScreenMetrics() = delete;

    // Back to the initial values; `target` receives later rotation requests (may be null).
    static void reset(ScreenRotationTarget* target);
    // Forgets `target` if it is the recorded one, so no posted request reaches it after it is gone.
    static void detach(ScreenRotationTarget* target);

    // Written by the player's start and the GL view's resize.
    static void setView(int innerWidth, int innerHeight, int physicalWidth, int physicalHeight,
                        float devicePixelRatio);

    static int getWindowInnerWidth();
    static int getWindowInnerHeight();
    static int getPhysicalWidth();
    static int getPhysicalHeight();
    static float getCanvasStyleLeft();
    static float getCanvasStyleTop();
    static float getCanvasStyleWidth();
    static float getCanvasStyleHeight();
    static float getDevicePixelRatio();
    static float getNrCanvasScaleFactor();
    static float getNrScaleX();
    static float getNrScaleY();
    static float getCanvasScaleX();
    static float getCanvasScaleY();
    static float getCanvasOffsetX();
    static float getCanvasOffsetY();
    // The canvas's lower edge above the screen's, in physical pixels: where GL, counting rows up
    // from the bottom, puts the canvas's first row. Equal to the top offset for a canvas as tall as
    // the screen or centred on it, and before any canvas is sized or placed.
    static float getCanvasOffsetYFromBottom();
    // The rectangle {x, y, width, height} of canvas pixels (rows up from the canvas's bottom) in
    // screen pixels, GL's rows; values past an int's range are held at its ends.
    static std::array<int, 4> canvasToScreen(const std::array<int, 4>& rect);

    static void setCanvasWidth(int width);
    static void setCanvasHeight(int height);
    // The size a canvas has when it becomes the main one, before the game gives it one: it replaces
    // an earlier main canvas's size, and the style does not take it up as a size the game gave.
    static void setCanvasStartSize(int width, int height);
    static void setCanvasStyleLeft(int left);
    static void setCanvasStyleTop(int top);
    // Negative sizes are stored as their absolute value.
    static void setCanvasStyleWidth(int width);
    static void setCanvasStyleHeight(int height);
    // Scale and mirror transforms resize the style; a rotating or skewing one asks the context, in
    // the next frame step, to letterbox the view instead and stores nothing.
    static void setCanvasStyleTransform(float a, float b, float c, float d, float tx, float ty);
    // The script's native-render scale: stored only.
    static void setNrCanvasScaleFactor(float factor);
    static void setNrScaleX(float scale);
    static void setNrScaleY(float scale);

    // Recomputes the derived scale and offset.
    static void update();
};

}  // namespace tavix
