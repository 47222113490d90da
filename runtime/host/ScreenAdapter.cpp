/*
 * Computes the root view's safe rectangle from the screen bounds, orientation and safe-area
 * insets. It also records process-wide facts in file-level globals: the portrait size taken at the
 * first update, and the cutout size when the notch area is kept. A nonzero bottom inset is what
 * marks a notch screen here.
 */
#include "runtime/host/ScreenAdapter.h"

#include <algorithm>

namespace tavix {

namespace {

float g_portraitWidth = 0;
float g_portraitHeight = 0;
bool g_hasCutout = false;
float g_cutoutSize = 0;

}  // namespace

ScreenAdapter::ScreenAdapter(const ScreenInfo& screen) : m_safeRect(screen.bounds) {}

bool ScreenAdapter::update(bool notch, const ScreenInfo& screen) {
    ScreenRect r = screen.bounds;
    const int o = screen.orientation;
    const bool portrait = o == OrientationPortrait || o == OrientationPortraitUpsideDown;
    // Set only once per process: landscape bounds of 812×375 give a portrait size of 375×812.
    if (g_portraitWidth == 0) {
        g_portraitWidth = portrait ? r.width : r.height;
        g_portraitHeight = portrait ? r.height : r.width;
    }
    const SafeAreaInsets& insets = screen.insets;
    if (insets.bottom > 0) {
        bool cuts = true;
        float cut = 0;
        if (portrait) {
            cut = insets.top;
            // Without the notch area, the inset is cut from that side, so portrait {0,0,375,812}
            // with a top inset of 44 becomes {0,44,375,768}.
            if (!notch) {
                r.y += cut;
                r.height -= cut;
            }
        } else if (o == OrientationLandscapeRight) {
            cut = insets.left;
            if (!notch) {
                r.x += cut;
                r.width -= cut;
            }
        } else if (o == OrientationLandscapeLeft) {
            // The cut lies on the right here, so only the width shrinks and x stays.
            cut = insets.right;
            if (!notch) {
                r.width -= cut;
            }
        } else {
            cuts = false;
        }
        // Keeping the notch area leaves the rectangle whole but marks the cutout; only
        // resetProcessValues clears that mark.
        if (cuts && notch) {
            g_hasCutout = true;
            g_cutoutSize = cut;
        }
    }
    if (r == m_safeRect) {
        return false;
    }
    m_safeRect = r;
    return true;
}

ScreenRect ScreenAdapter::clip(const ScreenRect& rect) const {
    const float left = std::max(m_safeRect.x, rect.x);
    const float top = std::max(m_safeRect.y, rect.y);
    const float right = std::min(m_safeRect.x + m_safeRect.width, rect.x + rect.width);
    const float bottom = std::min(m_safeRect.y + m_safeRect.height, rect.y + rect.height);
    // Example: a safe rectangle of {0,44,375,768} and a rect of {0,0,375,100} give {0,44,375,56}.
    if (right <= left || bottom <= top) {
        return rect;
    }
    return ScreenRect{left, top, right - left, bottom - top};
}

bool ScreenAdapter::hasCutout() {
    return g_hasCutout;
}

float ScreenAdapter::getCutoutSize() {
    return g_cutoutSize;
}

float ScreenAdapter::getPortraitWidth() {
    return g_portraitWidth;
}

float ScreenAdapter::getPortraitHeight() {
    return g_portraitHeight;
}

void ScreenAdapter::resetProcessValues() {
    g_portraitWidth = 0;
    g_portraitHeight = 0;
    g_hasCutout = false;
    g_cutoutSize = 0;
}

}  // namespace tavix
