// The scroll indicators of ScrollView: placed from the offset, shown while the content moves,
// faded out after it stops.
#include <algorithm>

#include "oskit/ui/ScrollView.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

constexpr double kEdgeGap = 3;  // from the view's edges
constexpr double kMinimumLength = 36;
constexpr double kSquashedLength = 7;  // pulled past an end, a bar shrinks to this at least

ViewPtr makeBar() {
    auto bar = std::make_shared<View>();
    bar->setBackgroundColor(Color(0, 0, 0, 0.35));
    bar->setCornerRadius(ScrollView::kIndicatorThickness / 2);
    bar->setUserInteractionEnabled(false);
    return bar;
}

// One axis of the view: where its visible part starts (the offset), how long it is, the insets at
// its two ends, the offsets at the content's ends, and the content's length.
struct Axis {
    double offset, visible, insetStart, insetEnd, low, high, content;
};

// Where a bar lies along an axis: its start in the view's bounds coordinates and its length. The
// track runs between the insets, kEdgeGap in from each end, less room for the other bar's corner.
void placeAlong(const Axis& a, bool both, double& start, double& length) {
    const double corner = both ? ScrollView::kIndicatorThickness + kEdgeGap : 0;
    const double track = std::max(0.0, a.visible - a.insetStart - a.insetEnd - 2 * kEdgeGap - corner);
    const double content = a.content + a.insetStart + a.insetEnd;
    const double ratio = content > 0 ? std::min(1.0, a.visible / content) : 1.0;
    length = std::max(kMinimumLength, track * ratio);
    double over = 0;
    double progress = 0;
    if (a.high > a.low) {
        progress = std::clamp((a.offset - a.low) / (a.high - a.low), 0.0, 1.0);
    }
    if (a.offset < a.low) {
        over = a.low - a.offset;
    } else if (a.offset > a.high) {
        over = a.offset - a.high;
    }
    length = std::clamp(length - over, std::min(kSquashedLength, track), track);
    start = a.offset + a.insetStart + kEdgeGap + progress * (track - length);
}

}  // namespace

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    m_showsVertical = shows;
    if (!shows && m_verticalBar) {
        m_verticalBar->removeFromSuperview();
        m_verticalBar.reset();
    }
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    m_showsHorizontal = shows;
    if (!shows && m_horizontalBar) {
        m_horizontalBar->removeFromSuperview();
        m_horizontalBar.reset();
    }
}

View* ScrollView::verticalScrollIndicator() const {
    return m_verticalBar.get();
}
View* ScrollView::horizontalScrollIndicator() const {
    return m_horizontalBar.get();
}

void ScrollView::flashScrollIndicators() {
    showIndicators();
    fadeIndicatorsLater();
}

void ScrollView::showIndicators() {
    m_fadeTimer.cancel();
    const Point lo = minimumOffset(), hi = maximumOffset();
    // A bar only where there is something to scroll to.
    const bool vertical = m_showsVertical && hi.y > lo.y;
    const bool horizontal = m_showsHorizontal && hi.x > lo.x;
    for (auto [wanted, bar] :
         {std::pair{vertical, &m_verticalBar}, std::pair{horizontal, &m_horizontalBar}}) {
        if (!wanted) {
            continue;
        }
        if (!*bar) {
            *bar = makeBar();
        }
        (*bar)->removeAllAnimations();  // a fade in progress stops
        (*bar)->setAlpha(1);
        // Above the content, also above subviews added since.
        addSubview(*bar);
    }
    placeIndicators();
}

void ScrollView::placeIndicators() {
    const Rect b = bounds();
    const Point lo = minimumOffset(), hi = maximumOffset();
    const bool both = m_verticalBar && m_horizontalBar;
    const double t = kIndicatorThickness;
    double start = 0, length = 0;
    if (m_verticalBar) {
        placeAlong({b.origin.y, b.size.height, m_inset.top, m_inset.bottom, lo.y, hi.y, m_contentSize.height},
                   both, start, length);
        m_verticalBar->setFrame(Rect(b.maxX() - kEdgeGap - t, start, t, length));
    }
    if (m_horizontalBar) {
        placeAlong({b.origin.x, b.size.width, m_inset.left, m_inset.right, lo.x, hi.x, m_contentSize.width},
                   both, start, length);
        m_horizontalBar->setFrame(Rect(start, b.maxY() - kEdgeGap - t, length, t));
    }
}

void ScrollView::fadeIndicatorsLater() {
    Window* w = window();
    if ((!m_verticalBar && !m_horizontalBar) || !w) {
        return;
    }
    m_fadeTimer.postDelayed(w->runLoop(), kIndicatorFadeDelay, [this] {
        m_fadeTimer.ran();
        for (ViewPtr* bar : {&m_verticalBar, &m_horizontalBar}) {
            if (!*bar) {
                continue;
            }
            View* leaving = bar->get();
            View::animate(
                kIndicatorFadeDuration, 0, AnimationOptions{}, [&] { leaving->setAlpha(0); },
                [alive = weak_from_this(), this, leaving, bar](bool finished) {
                    // A scroll during the fade stops it (finished is false) and the bar stays.
                    if (finished && alive.lock() && bar->get() == leaving) {
                        leaving->removeFromSuperview();
                        bar->reset();
                    }
                });
        }
    });
}

}  // namespace oskit::ui
