#include "runtime/render/gl/ScreenMetrics.h"

#include "runtime/core/AsyncTaskSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavix {

namespace {

struct Metrics {
    int windowInnerWidth = 0;
    int windowInnerHeight = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    // A canvas element's size until the game sets one.
    int canvasWidth = 300;
    int canvasHeight = 150;
    int styleLeft = 0;
    int styleTop = 0;
    int styleWidth = 0;
    int styleHeight = 0;
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    float devicePixelRatio = 1.0f;
    float nrCanvasScaleFactor = 1.0f;
    float nrScaleX = 1.0f;
    float nrScaleY = 1.0f;
    float canvasScaleX = 1.0f;
    float canvasScaleY = 1.0f;
    float canvasOffsetX = 0;
    float canvasOffsetY = 0;
    float canvasOffsetYFromBottom = 0;
    bool hasStyleTransform = false;
    // A canvas was sized or placed; until then the screen is the drawing surface itself (a context
    // made without a canvas draws on it from its lower-left corner, as GL counts).
    bool canvasPlaced = false;
    ScreenRotationTarget* target = nullptr;
};

Metrics g_metrics;

// Style sizes come from script transforms; an out-of-range float must not reach an int conversion.
int saturatingInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

int absoluteSize(int value) {
    const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    return magnitude > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                       : static_cast<int>(magnitude);
}

}  // namespace

void ScreenMetrics::reset(ScreenRotationTarget* target) {
    g_metrics = Metrics{};
    g_metrics.target = target;
}

void ScreenMetrics::detach(ScreenRotationTarget* target) {
    if (g_metrics.target == target) {
        g_metrics.target = nullptr;
    }
}

void ScreenMetrics::setView(int innerWidth, int innerHeight, int physicalWidth, int physicalHeight,
                            float devicePixelRatio) {
    g_metrics.windowInnerWidth = innerWidth;
    g_metrics.windowInnerHeight = innerHeight;
    g_metrics.physicalWidth = physicalWidth;
    g_metrics.physicalHeight = physicalHeight;
    g_metrics.devicePixelRatio = devicePixelRatio;
    update();
}

int ScreenMetrics::getWindowInnerWidth() {
    return g_metrics.windowInnerWidth;
}
int ScreenMetrics::getWindowInnerHeight() {
    return g_metrics.windowInnerHeight;
}
int ScreenMetrics::getPhysicalWidth() {
    return g_metrics.physicalWidth;
}
int ScreenMetrics::getPhysicalHeight() {
    return g_metrics.physicalHeight;
}
float ScreenMetrics::getCanvasStyleLeft() {
    return static_cast<float>(g_metrics.styleLeft);
}
float ScreenMetrics::getCanvasStyleTop() {
    return static_cast<float>(g_metrics.styleTop);
}
float ScreenMetrics::getCanvasStyleWidth() {
    return static_cast<float>(g_metrics.styleWidth);
}
float ScreenMetrics::getCanvasStyleHeight() {
    return static_cast<float>(g_metrics.styleHeight);
}
float ScreenMetrics::getDevicePixelRatio() {
    return g_metrics.devicePixelRatio;
}
float ScreenMetrics::getNrCanvasScaleFactor() {
    return g_metrics.nrCanvasScaleFactor;
}
float ScreenMetrics::getNrScaleX() {
    return g_metrics.nrScaleX;
}
float ScreenMetrics::getNrScaleY() {
    return g_metrics.nrScaleY;
}
float ScreenMetrics::getCanvasScaleX() {
    return g_metrics.canvasScaleX;
}
float ScreenMetrics::getCanvasScaleY() {
    return g_metrics.canvasScaleY;
}
float ScreenMetrics::getCanvasOffsetX() {
    return g_metrics.canvasOffsetX;
}
float ScreenMetrics::getCanvasOffsetY() {
    return g_metrics.canvasOffsetY;
}

float ScreenMetrics::getCanvasOffsetYFromBottom() {
    return g_metrics.canvasOffsetYFromBottom;
}

std::array<int, 4> ScreenMetrics::canvasToScreen(const std::array<int, 4>& rect) {
    const Metrics& m = g_metrics;
    const double sx = m.canvasScaleX;
    const double sy = m.canvasScaleY;
    // Script numbers scaled past the range of an int are held at its ends (a float beyond an
    // int's range has no int value).
    auto pixels = [](double value) {
        return static_cast<int>(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    };
    return {pixels(sx * rect[0] + m.canvasOffsetX), pixels(sy * rect[1] + m.canvasOffsetYFromBottom),
            pixels(sx * rect[2]), pixels(sy * rect[3])};
}

void ScreenMetrics::setCanvasWidth(int width) {
    Metrics& m = g_metrics;
    m.canvasWidth = width;
    if (m.hasStyleTransform) {
        m.styleWidth =
            saturatingInt(m.a * static_cast<float>(width) + m.b * static_cast<float>(m.canvasHeight));
    } else if (m.styleWidth == 0) {
        m.styleWidth = width;
    }
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setCanvasHeight(int height) {
    Metrics& m = g_metrics;
    m.canvasHeight = height;
    if (m.hasStyleTransform) {
        m.styleHeight =
            saturatingInt(m.c * static_cast<float>(m.canvasWidth) + m.d * static_cast<float>(height));
    } else if (m.styleHeight == 0) {
        m.styleHeight = height;
    }
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setCanvasStartSize(int width, int height) {
    Metrics& m = g_metrics;
    m.canvasWidth = width;
    m.canvasHeight = height;
    if (m.hasStyleTransform) {
        m.styleWidth = saturatingInt(m.a * static_cast<float>(width) + m.b * static_cast<float>(height));
        m.styleHeight = saturatingInt(m.c * static_cast<float>(width) + m.d * static_cast<float>(height));
    }
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setCanvasStyleLeft(int left) {
    g_metrics.styleLeft = left;
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setCanvasStyleTop(int top) {
    g_metrics.styleTop = top;
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setCanvasStyleWidth(int width) {
    g_metrics.styleWidth = absoluteSize(width);
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setCanvasStyleHeight(int height) {
    g_metrics.styleHeight = absoluteSize(height);
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setCanvasStyleTransform(float a, float b, float c, float d, float tx, float ty) {
    Metrics& m = g_metrics;
    if (b != 0 || c != 0) {
        // The target and the view size are read when the request runs: the context may have been
        // reset or gone by then.
        AsyncTaskSystem::postToMain([] {
            if (g_metrics.target) {
                g_metrics.target->applyScreenRotation(g_metrics.windowInnerWidth,
                                                      g_metrics.windowInnerHeight);
            }
        });
        return;
    }
    m.a = a;
    m.b = b;
    m.c = c;
    m.d = d;
    m.tx = tx;
    m.ty = ty;
    const float width = static_cast<float>(m.canvasWidth);
    const float height = static_cast<float>(m.canvasHeight);
    // No absolute value: a mirroring transform gives a negative style size.
    m.styleWidth = saturatingInt(width * a + height * b);
    m.styleHeight = saturatingInt(width * c + height * d);
    m.hasStyleTransform = true;
    g_metrics.canvasPlaced = true;
    update();
}

void ScreenMetrics::setNrCanvasScaleFactor(float factor) {
    g_metrics.nrCanvasScaleFactor = factor;
}

void ScreenMetrics::setNrScaleX(float scale) {
    g_metrics.nrScaleX = scale;
}

void ScreenMetrics::setNrScaleY(float scale) {
    g_metrics.nrScaleY = scale;
}

void ScreenMetrics::update() {
    Metrics& m = g_metrics;
    const auto f = [](int value) { return static_cast<float>(value); };
    // The operation order (divide, multiply, divide) is kept so results match to the last bit.
    // A view of zero size (before the player sets it, or after a reset) leaves that axis unscaled
    // instead of dividing by zero.
    const bool hasCanvas = m.canvasWidth != 0 && m.canvasHeight != 0;
    // An axis without a style size shows the canvas at its own size, as a page does.
    const auto shown = [&](int style, int canvas) {
        return style != 0 || m.hasStyleTransform ? style : canvas;
    };
    const int styleWidth = shown(m.styleWidth, m.canvasWidth);
    const int styleHeight = shown(m.styleHeight, m.canvasHeight);
    if (hasCanvas && m.windowInnerWidth != 0) {
        m.canvasScaleX = (f(m.physicalWidth) / f(m.canvasWidth)) * f(styleWidth) / f(m.windowInnerWidth);
    } else {
        m.canvasScaleX = 1.0f;
    }
    if (hasCanvas && m.windowInnerHeight != 0) {
        m.canvasScaleY =
            (f(m.physicalHeight) / f(m.canvasHeight)) * f(styleHeight) / f(m.windowInnerHeight);
    } else {
        m.canvasScaleY = 1.0f;
    }
    m.canvasOffsetX =
        m.windowInnerWidth != 0 ? (m.tx + f(m.styleLeft)) / f(m.windowInnerWidth) * f(m.physicalWidth) : 0.0f;
    m.canvasOffsetY = m.windowInnerHeight != 0
                          ? (m.ty + f(m.styleTop)) / f(m.windowInnerHeight) * f(m.physicalHeight)
                          : 0.0f;
    // From the style's lower edge in one division, so that whole pixels stay whole.
    m.canvasOffsetYFromBottom = m.canvasPlaced && hasCanvas && m.windowInnerHeight != 0
                                    ? f(m.physicalHeight) - (m.ty + f(m.styleTop) + f(styleHeight)) /
                                                                f(m.windowInnerHeight) * f(m.physicalHeight)
                                    : m.canvasOffsetY;
}

}  // namespace tavix
