#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/GestureRecognizer.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

class ScrollView;

// What a scroll view tells its delegate (UIScrollViewDelegate); every method is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// Events for controls that ride on a scroll view (pull-to-refresh header, load-more footer).
enum class ScrollEvent { Scrolled, DragEnded, ContentSizeChanged };

// A view that shows part of a larger content (UIScrollView): the content offset is the bounds'
// origin; a pan moves it, with rubber-banding past the edges when it bounces; on release it
// decelerates (UIKit's normal rate), springs back from past the edges, or settles on a page.
// Motion runs on a 60 Hz timer of its window's run loop, so a virtual clock drives it in tests.
class ScrollView : public View {
public:
    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Animated: eases there in 0.3 s and then tells the delegate it ended.
    void setContentOffset(Point offset, bool animated = false);
    const EdgeInsets& contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);
    // The offsets at the edges of the content (with the insets).
    Point minimumOffset() const;
    Point maximumOffset() const;
    // Scrolls the least needed to show `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    void setAlwaysBounceVertical(bool always) { m_alwaysBounceVertical = always; }
    void setAlwaysBounceHorizontal(bool always) { m_alwaysBounceHorizontal = always; }
    // Thin bars at the right and bottom edges that show where the visible part lies while the
    // content moves, and fade out shortly after it stops.
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows);
    void flashScrollIndicators();
    // The bars while they are on screen (subviews of the scroll view), or null.
    View* verticalScrollIndicator() const;
    View* horizontalScrollIndicator() const;
    static constexpr double kIndicatorThickness = 3;
    static constexpr double kIndicatorFadeDelay = 0.5;
    static constexpr double kIndicatorFadeDuration = 0.25;
    bool isScrollEnabled() const { return m_pan->isEnabled(); }
    void setScrollEnabled(bool enabled) { m_pan->setEnabled(enabled); }

    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_motion == Motion::Decelerating; }
    bool isMoving() const { return m_motion != Motion::None; }
    PanGestureRecognizer& panGestureRecognizer() const { return *m_pan; }

    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* delegate() const { return m_delegate; }
    // Observers are called in the order added; the id removes one.
    using ObserverId = std::uint64_t;
    ObserverId addScrollObserver(std::function<void(ScrollEvent)> observer);
    void removeScrollObserver(ObserverId id);

    // A notch of the wheel scrolls this far (points).
    static constexpr double kWheelLine = 40;
    bool wheelScrolled(Point location, double deltaX, double deltaY) override;

protected:
    // After every change of the offset (also while dragging and moving).
    virtual void contentOffsetDidChange() {}
    void didMoveToWindow() override;

private:
    enum class Motion { None, Decelerating, Animating };
    void onPan(GestureRecognizer& recognizer);
    bool shouldBeginPan(PanGestureRecognizer& pan);
    void applyOffset(Point offset);
    void startMotion(Motion motion);
    void stopMotion();
    void step();
    Point pageTarget(Point velocity) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void notify(ScrollEvent event);
    void showIndicators();
    void placeIndicators();
    void fadeIndicatorsLater();

    Size m_contentSize;
    EdgeInsets m_inset;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_dragging = false;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    Point m_dragStartOffset;
    ScrollViewDelegate* m_delegate = nullptr;
    std::vector<std::pair<ObserverId, std::function<void(ScrollEvent)>>> m_observers;
    ObserverId m_nextObserver = 1;

    // Motion after release or towards a target.
    Motion m_motion = Motion::None;
    Point m_velocity;  // points per second
    Point m_animFrom, m_animTo;
    double m_animStart = 0, m_animDuration = 0;
    bool m_animTellsDelegate = false;
    double m_lastStep = 0;
    LoopTimer m_motionTimer;

    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    ViewPtr m_verticalBar;
    ViewPtr m_horizontalBar;
    LoopTimer m_fadeTimer;
};

}  // namespace oskit::ui
