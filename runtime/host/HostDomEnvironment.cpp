/*
 * Forwards the DOM's window-size reads and canvas-size writes to the static functions of
 * ScreenMetrics, so every instance shares one set of values and the class holds no state of its
 * own.
 */
#include "runtime/host/HostDomEnvironment.h"

#include "runtime/render/gl/ScreenMetrics.h"

namespace tavix {

int HostDomEnvironment::windowInnerWidth() const {
    return ScreenMetrics::getWindowInnerWidth();
}

int HostDomEnvironment::windowInnerHeight() const {
    return ScreenMetrics::getWindowInnerHeight();
}

void HostDomEnvironment::setCanvasWidth(int width) {
    ScreenMetrics::setCanvasWidth(width);
}

void HostDomEnvironment::setCanvasHeight(int height) {
    ScreenMetrics::setCanvasHeight(height);
}

void HostDomEnvironment::setCanvasStartSize(int width, int height) {
    ScreenMetrics::setCanvasStartSize(width, height);
}

}  // namespace tavix
