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

// Where a bar lies along one axis: its start and length inside the track [0, track).
void placeAlong(double offset, double low, double high, double visible, double content, double track,
                double& start, double& length) {
    const double ratio = content > 0 ? std::min(1.0, visible / content) : 1.0;
    length = std::max(kMinimumLength, track * ratio);
    double over = 0;
    double progress = 0;
    if (high > low) {
        progress = std::clamp((offset - low) / (high - low), 0.0, 1.0);
    }
    if (offset < low) {
        over = low - offset;
    } else if (offset > high) {
        over = offset - high;
    }
    length = std::clamp(length - over, std::min(kSquashedLength, track), track);
    start = progress * (track - length);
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
    if (m_fadeLoop && m_fadeTimer) {
        m_fadeLoop->cancel(m_fadeTimer);
        m_fadeTimer = 0;
    }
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
    if (m_verticalBar) {
        const double track = std::max(
            0.0, b.size.height - m_inset.top - m_inset.bottom - 2 * kEdgeGap - (both ? t + kEdgeGap : 0));
        double start = 0, length = 0;
        placeAlong(b.origin.y, lo.y, hi.y, b.size.height, m_contentSize.height + m_inset.top + m_inset.bottom,
                   track, start, length);
        m_verticalBar->setFrame(
            Rect(b.maxX() - kEdgeGap - t, b.origin.y + m_inset.top + kEdgeGap + start, t, length));
    }
    if (m_horizontalBar) {
        const double track = std::max(
            0.0, b.size.width - m_inset.left - m_inset.right - 2 * kEdgeGap - (both ? t + kEdgeGap : 0));
        double start = 0, length = 0;
        placeAlong(b.origin.x, lo.x, hi.x, b.size.width, m_contentSize.width + m_inset.left + m_inset.right,
                   track, start, length);
        m_horizontalBar->setFrame(
            Rect(b.origin.x + m_inset.left + kEdgeGap + start, b.maxY() - kEdgeGap - t, length, t));
    }
}

void ScrollView::fadeIndicatorsLater() {
    Window* w = window();
    if ((!m_verticalBar && !m_horizontalBar) || !w) {
        return;
    }
    if (m_fadeLoop && m_fadeTimer) {
        m_fadeLoop->cancel(m_fadeTimer);
    }
    m_fadeLoop = &w->runLoop();
    m_fadeTimer = m_fadeLoop->postDelayed(kIndicatorFadeDelay, [this] {
        m_fadeTimer = 0;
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
