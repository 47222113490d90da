/*
 * Scrolls the content offset, kept as the bounds origin, by pan drags, wheel steps, code and the
 * motion after release. A drag follows the finger, rubber banding past the edges. On release the
 * view pages to a target, decelerates with a spring back past the edges, or stops; that motion is
 * a 60 Hz timer on the window's run loop calling step. Every offset change goes through
 * applyOffset, which updates the indicators and then tells the delegate and the scroll observers.
 * A file-wide pointer records which scroll view a finger drags, so enclosing scroll views decline
 * that pan.
 */
#include "oskit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "oskit/ui/Deceleration.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// Critically damped spring back from past an edge.
constexpr double kSpringOmega = 14.0;
constexpr double kAnimationDuration = 0.3;
// Flicks faster than this (points per second) turn the page even when less than half of it moved.
constexpr double kPageFlickVelocity = 300;

// How far the content follows a finger that pulls it `distance` past the edge of a view `dimension` long.
double rubberBand(double distance, double dimension) {
    if (dimension <= 0) {
        return 0;
    }
    // View 600, pulled 300 past the edge: 1 - 1/(0.275 + 1) ≈ 0.216, so the content moves about
    // 129 points; the result stays below the dimension.
    return (1.0 - 1.0 / (distance * 0.55 / dimension + 1.0)) * dimension;
}

// The scroll view a finger is dragging: an enclosing one does not take the same drag (the innermost
// sees the touch first).
ScrollView* g_dragging = nullptr;

double easeOutCubic(double t) {
    // t is clamped, so progress past 1 gives the exact end; t 0.5 gives 0.875.
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    return 1 - u * u * u;
}

// One axis of the motion after release for `dt` seconds; returns whether it still moves.
bool stepAxis(double& pos, double& velocity, double lo, double hi, bool bounces, double dt) {
    // Already past an edge: a critically damped spring pulls pos toward the nearest edge,
    // integrated in fixed 1/240 s substeps over dt.
    if (pos < lo - 0.01 || pos > hi + 0.01) {
        const double edge = std::clamp(pos, lo, hi);
        const double h = 1.0 / 240;
        for (double t = 0; t < dt; t += h) {
            const double accel = -kSpringOmega * kSpringOmega * (pos - edge) - 2 * kSpringOmega * velocity;
            velocity += accel * h;
            pos += velocity * h;
        }
        // Snaps to the edge once within half a point and under 20 points/s.
        if (std::abs(pos - edge) < 0.5 && std::abs(velocity) < 20) {
            pos = edge;
            velocity = 0;
            return false;
        }
        return true;
    }
    // Inside the range: below the stop velocity it ends there, otherwise it advances by
    // Deceleration::step for this dt.
    if (std::abs(velocity) < Deceleration::kStopVelocity) {
        velocity = 0;
        pos = std::clamp(pos, lo, hi);
        return false;
    }
    pos += Deceleration::step(velocity, dt);
    if (pos < lo || pos > hi) {
        // Without bounces the motion stops dead at the edge it crossed.
        if (!bounces) {
            pos = std::clamp(pos, lo, hi);
            velocity = 0;
            return false;
        }
        // Past the edge the spring takes over from the next step, with the velocity it has now.
    }
    return true;
}

}  // namespace

ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
    m_pan = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& r) { onPan(r); });
    m_pan->setShouldBegin([this](PanGestureRecognizer& pan) { return shouldBeginPan(pan); });
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView() {
    // Clears the file-wide drag pointer so no pan is later compared against a destroyed view.
    if (g_dragging == this) {
        g_dragging = nullptr;
    }
}

void ScrollView::setContentSize(Size size) {
    if (size == m_contentSize) {
        return;
    }
    m_contentSize = size;
    // Content that shrank under the offset (a reload with fewer rows) shows its end instead of nothing.
    if (!m_dragging && m_motion == Motion::None) {
        const Point lo = minimumOffset(), hi = maximumOffset(), at = contentOffset();
        // Only overshoot past the maximum is pulled back: at.y 500 with hi.y 300 becomes 300.
        if (at.x > hi.x || at.y > hi.y) {
            applyOffset({std::clamp(at.x, lo.x, hi.x), std::clamp(at.y, lo.y, hi.y)});
        }
    }
    setNeedsLayout();
    notify(ScrollEvent::ContentSizeChanged);
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    m_inset = inset;
    // The inset changes the offset range, so observers get the same event as for a size change.
    notify(ScrollEvent::ContentSizeChanged);
}

Point ScrollView::minimumOffset() const {
    return {-m_inset.left, -m_inset.top};
}

Point ScrollView::maximumOffset() const {
    const Point lo = minimumOffset();
    const Size& size = bounds().size;
    // Content 1000, bottom inset 44, view 600 gives 444; content shorter than the view gives lo,
    // so the range is empty, never inverted.
    return {std::max(lo.x, m_contentSize.width + m_inset.right - size.width),
            std::max(lo.y, m_contentSize.height + m_inset.bottom - size.height)};
}

bool ScrollView::canScrollHorizontally() const {
    // alwaysBounce lets short content still be dragged and rubber banded.
    return m_alwaysBounceHorizontal || maximumOffset().x > minimumOffset().x;
}

bool ScrollView::canScrollVertically() const {
    return m_alwaysBounceVertical || maximumOffset().y > minimumOffset().y;
}

void ScrollView::applyOffset(Point offset) {
    // An unchanged offset sends no delegate or observer call.
    if (offset == bounds().origin) {
        return;
    }
    setBounds(Rect(offset, bounds().size));
    setNeedsLayout();
    // Indicators show during a drag or motion; otherwise existing ones only move.
    if (m_dragging || m_motion != Motion::None) {
        showIndicators();
    } else if (m_verticalBar || m_horizontalBar) {
        placeIndicators();
    }
    contentOffsetDidChange();
    if (m_delegate) {
        m_delegate->scrollViewDidScroll(*this);
    }
    notify(ScrollEvent::Scrolled);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    stopMotion();
    // Without a window there is no run loop for the timer, so the offset jumps.
    if (!animated || !window()) {
        applyOffset(offset);
        return;
    }
    m_animFrom = contentOffset();
    m_animTo = offset;
    m_animDuration = kAnimationDuration;
    // Set true here so the end is reported as scrollViewDidEndScrollingAnimation; paging sets it
    // false.
    m_animTellsDelegate = true;
    startMotion(Motion::Animating);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    const Rect& b = bounds();
    Point offset = b.origin;
    if (rect.maxY() > b.maxY()) {
        // Smallest move per axis; when the rect is taller than the view its top wins. View y
        // 0..600, rect y 700..750 give offset y 150.
        offset.y = rect.maxY() - b.size.height;
    }
    if (rect.minY() < offset.y) {
        offset.y = rect.minY();
    }
    if (rect.maxX() > b.maxX()) {
        offset.x = rect.maxX() - b.size.width;
    }
    if (rect.minX() < offset.x) {
        offset.x = rect.minX();
    }
    const Point lo = minimumOffset(), hi = maximumOffset();
    offset = {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
    setContentOffset(offset, animated);
}

ScrollView::ObserverId ScrollView::addScrollObserver(std::function<void(ScrollEvent)> observer) {
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    // Ids come from a counter that only counts up, so removing one id does not touch a later
    // observer.
    return m_nextObserver++;
}

void ScrollView::removeScrollObserver(ObserverId id) {
    std::erase_if(m_observers, [id](const auto& o) { return o.first == id; });
}

void ScrollView::notify(ScrollEvent event) {
    // Iterates a copy, so an observer may add or remove observers during the call; one removed now
    // still gets this event.
    const auto observers = m_observers;
    for (const auto& [id, observer] : observers) {
        observer(event);
    }
}

bool ScrollView::shouldBeginPan(PanGestureRecognizer& pan) {
    const Point moved = pan.translationIn(nullptr);
    const bool horizontal = std::abs(moved.x) > std::abs(moved.y);
    // Declines when the pan's main direction cannot scroll here, leaving it to an enclosing scroll
    // view, and while another scroll view is being dragged.
    if (horizontal ? !canScrollHorizontally() : !canScrollVertically()) {
        return false;
    }
    return g_dragging == nullptr || g_dragging == this;
}

void ScrollView::onPan(GestureRecognizer& recognizer) {
    using State = GestureRecognizer::State;
    switch (recognizer.state()) {
        case State::Began:
            stopMotion();
            m_dragging = true;
            g_dragging = this;
            m_dragStartOffset = contentOffset();
            if (m_delegate) {
                m_delegate->scrollViewWillBeginDragging(*this);
            }
            // Falls through so the first movement is applied at once.
            [[fallthrough]];
        case State::Changed: {
            const Point t = m_pan->translationIn(nullptr);
            const Point lo = minimumOffset(), hi = maximumOffset();
            // Start offset minus the finger's travel; an axis that cannot scroll keeps its current
            // value.
            Point offset{canScrollHorizontally() ? m_dragStartOffset.x - t.x : contentOffset().x,
                         canScrollVertically() ? m_dragStartOffset.y - t.y : contentOffset().y};
            const Size& size = bounds().size;
            auto band = [&](double value, double low, double high, double dimension) {
                if (!m_bounces) {
                    return std::clamp(value, low, high);
                }
                if (value < low) {
                    return low - rubberBand(low - value, dimension);
                }
                if (value > high) {
                    return high + rubberBand(value - high, dimension);
                }
                return value;
            };
            offset.x = band(offset.x, lo.x, hi.x, size.width);
            offset.y = band(offset.y, lo.y, hi.y, size.height);
            applyOffset(offset);
            break;
        }
        case State::Ended:
        case State::Cancelled: {
            // An end that follows no drag of this view is ignored.
            if (!m_dragging) {
                break;
            }
            m_dragging = false;
            if (g_dragging == this) {
                g_dragging = nullptr;
            }
            Point v = m_pan->velocity();
            // The content moves against the finger.
            m_velocity = {canScrollHorizontally() ? -v.x : 0, canScrollVertically() ? -v.y : 0};
            const Point lo = minimumOffset(), hi = maximumOffset();
            const Point at = contentOffset();
            // Past any edge, even slowly, the spring still has to run.
            const bool outside = at.x < lo.x || at.x > hi.x || at.y < lo.y || at.y > hi.y;
            if (m_paging) {
                m_animFrom = at;
                m_animTo = pageTarget(m_velocity);
                m_animDuration = kAnimationDuration;
                m_animTellsDelegate = false;
            }
            const bool decelerate =
                m_paging ? m_animTo != at : (outside || std::hypot(m_velocity.x, m_velocity.y) >= 5);
            if (m_delegate) {
                m_delegate->scrollViewDidEndDragging(*this, decelerate);
            }
            // Observers see DragEnded before the motion starts.
            notify(ScrollEvent::DragEnded);
            if (decelerate) {
                startMotion(m_paging ? Motion::Animating : Motion::Decelerating);
            } else {
                fadeIndicatorsLater();
            }
            break;
        }
        default:
            break;
    }
}

bool ScrollView::wheelScrolled(Point, double deltaX, double deltaY) {
    if (!isScrollEnabled() || m_dragging) {
        return false;
    }
    const Point lo = minimumOffset(), hi = maximumOffset();
    const Point at = contentOffset();
    // kWheelLine points per delta unit, clamped to the range with no rubber band.
    const Point to{canScrollHorizontally() ? std::clamp(at.x + deltaX * kWheelLine, lo.x, hi.x) : at.x,
                   canScrollVertically() ? std::clamp(at.y + deltaY * kWheelLine, lo.y, hi.y) : at.y};
    if (to == at) {
        // At its edge: an enclosing scroll view may still move.
        return false;
    }
    stopMotion();
    applyOffset(to);
    flashScrollIndicators();
    return true;
}

Point ScrollView::pageTarget(Point velocity) const {
    const Size& size = bounds().size;
    const Point lo = minimumOffset(), hi = maximumOffset();
    auto axis = [](double at, double start, double v, double page, double low, double high) {
        if (page <= 0) {
            return std::clamp(at, low, high);
        }
        double target;
        if (v > kPageFlickVelocity) {
            // Fast flicks move one page from the drag's start; the 1e-6 keeps a start on a page
            // boundary from shifting. Page 375, start 375, v 400 gives 750, v -400 gives 0.
            target = (std::floor(start / page + 1e-6) + 1) * page;
        } else if (v < -kPageFlickVelocity) {
            target = (std::ceil(start / page - 1e-6) - 1) * page;
        } else {
            // Slower releases round to the nearest page: at 560 gives round(1.49) = 1, so 375.
            target = std::round(at / page) * page;
        }
        return std::clamp(target, low, high);
    };
    const Point at = contentOffset();
    return {axis(at.x, m_dragStartOffset.x, velocity.x, size.width, lo.x, hi.x),
            axis(at.y, m_dragStartOffset.y, velocity.y, size.height, lo.y, hi.y)};
}

void ScrollView::didMoveToWindow() {
    if (!window()) {
        // The motion timer runs on the window's loop, so motion stops when the view leaves the
        // window.
        stopMotion();
    }
}

void ScrollView::startMotion(Motion motion) {
    Window* w = window();
    if (!w) {
        return;
    }
    m_motion = motion;
    // m_animStart times the animation's progress; m_lastStep gives each frame's dt.
    m_lastStep = m_animStart = w->runLoop().clock().now();
    m_motionTimer.addTimer(w->runLoop(), kFrameInterval, [this] { step(); });
}

void ScrollView::stopMotion() {
    if (m_motionTimer.active()) {
        m_motionTimer.cancel();
        // Indicators fade only when a running motion is cut.
        fadeIndicatorsLater();
    }
    m_motion = Motion::None;
    m_velocity = {};
}

void ScrollView::step() {
    const double now = m_motionTimer.loop()->clock().now();  // it runs on that loop
    // dt is capped at 0.05 s, so a late frame cannot move the spring or deceleration far in one
    // step.
    const double dt = std::min(0.05, now - m_lastStep);
    m_lastStep = now;
    if (m_motion == Motion::Animating) {
        // A zero duration goes straight to the end.
        const double p = m_animDuration > 0 ? (now - m_animStart) / m_animDuration : 1;
        const double e = easeOutCubic(p);
        applyOffset(
            {m_animFrom.x + (m_animTo.x - m_animFrom.x) * e, m_animFrom.y + (m_animTo.y - m_animFrom.y) * e});
        if (p >= 1) {
            const bool tells = m_animTellsDelegate;
            stopMotion();
            if (m_delegate) {
                // Paging animations report scrollViewDidEndDecelerating, setContentOffset
                // animations scrollViewDidEndScrollingAnimation.
                tells ? m_delegate->scrollViewDidEndScrollingAnimation(*this)
                      : m_delegate->scrollViewDidEndDecelerating(*this);
            }
        }
        return;
    }
    const Point lo = minimumOffset(), hi = maximumOffset();
    Point at = contentOffset();
    // Each axis runs its own deceleration or spring; the motion ends only when both have stopped.
    const bool movesX = stepAxis(at.x, m_velocity.x, lo.x, hi.x, m_bounces, dt);
    const bool movesY = stepAxis(at.y, m_velocity.y, lo.y, hi.y, m_bounces, dt);
    applyOffset(at);
    if (!movesX && !movesY) {
        stopMotion();
        if (m_delegate) {
            m_delegate->scrollViewDidEndDecelerating(*this);
        }
    }
}

}  // namespace oskit::ui
