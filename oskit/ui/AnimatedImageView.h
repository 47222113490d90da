#pragma once

#include "oskit/dispatch/LoopTimer.h"
#include "oskit/ui/AnimatedImage.h"
#include "oskit/ui/ImageView.h"

namespace oskit::ui {

// An image view that plays an animated picture in a loop while it is in a window and animating,
// on the window's run loop (so the virtual clock of tests moves it too). Takes no touches.
class AnimatedImageView : public ImageView {
public:
    AnimatedImageView();
    ~AnimatedImageView() override;

    const AnimatedImagePtr& animatedImage() const { return m_animated; }
    // Shows the first frame; keeps playing if it was.
    void setAnimatedImage(AnimatedImagePtr image);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The frame shown now.
    std::size_t currentFrame() const { return m_frame; }

protected:
    void didMoveToWindow() override;

private:
    void schedule();
    void unschedule();
    void tick(RunLoop& loop);

    AnimatedImagePtr m_animated;
    bool m_animating = false;
    std::size_t m_frame = 0;
    // The next frame's wake-up; the view may outlive its window's loop (a window closed under it).
    LoopTimer m_timer;
    double m_start = 0;
};

}  // namespace oskit::ui
