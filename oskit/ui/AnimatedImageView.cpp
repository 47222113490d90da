/*
 * Plays an AnimatedImage by swapping the view's image on a timer from the window's run loop.
 * schedule starts only when animating, in a window and given at least two frames, and rebases the
 * start time so the current frame starts again. tick picks the frame for the elapsed time and sets
 * the timer for that frame's end. Changes of image, state or window cancel before scheduling
 * again.
 */
#include "oskit/ui/AnimatedImageView.h"

#include "oskit/dispatch/Clock.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

AnimatedImageView::AnimatedImageView() {
    setUserInteractionEnabled(false);
}

AnimatedImageView::~AnimatedImageView() {
    // Cancels the pending wake-up, whose callback points at this view.
    unschedule();
}

void AnimatedImageView::setAnimatedImage(AnimatedImagePtr image) {
    m_animated = std::move(image);
    m_frame = 0;
    setImage(m_animated && !m_animated->frames().empty() ? m_animated->frames().front() : nullptr);
    unschedule();
    schedule();
}

void AnimatedImageView::startAnimating() {
    if (!m_animating) {
        m_animating = true;
        schedule();
    }
}

void AnimatedImageView::stopAnimating() {
    m_animating = false;
    unschedule();
}

void AnimatedImageView::didMoveToWindow() {
    unschedule();
    schedule();
}

void AnimatedImageView::schedule() {
    Window* shownIn = window();
    // The active check keeps a second call from stacking another wake-up.
    if (!m_animating || !shownIn || !m_animated || m_animated->frames().size() < 2 || m_timer.active()) {
        return;
    }
    RunLoop& loop = shownIn->runLoop();
    // Resume where the loop was: the frame shown now starts again.
    double before = 0;
    // Example: on frame 2 with delays 0.1 and 0.2, the start moves back 0.3 s, so frame 2 begins
    // now.
    for (std::size_t i = 0; i < m_frame && i < m_animated->delays().size(); ++i) {
        before += m_animated->delays()[i];
    }
    m_start = loop.clock().now() - before;
    tick(loop);
}

void AnimatedImageView::unschedule() {
    m_timer.cancel();
}

void AnimatedImageView::tick(RunLoop& loop) {
    if (!m_animated) {
        return;
    }
    const double elapsed = loop.clock().now() - m_start;
    const std::size_t frame = m_animated->frameAt(elapsed);
    if (frame != m_frame) {
        m_frame = frame;
        setImage(m_animated->frames()[frame]);
    }
    // Woken when the next frame is due; the wake-up goes with the view (cancelled before it is).
    m_timer.postDelayed(loop, m_animated->timeLeftInFrameAt(elapsed), [this, &loop] { tick(loop); });
}

}  // namespace oskit::ui
