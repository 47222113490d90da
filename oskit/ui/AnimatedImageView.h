#pragma once

#include "oskit/dispatch/RunLoop.h"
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
    void tick();

    AnimatedImagePtr m_animated;
    bool m_animating = false;
    std::size_t m_frame = 0;
    RunLoop* m_loop = nullptr;
    RunLoop::TimerId m_timer{};
    double m_start = 0;
};

}  // namespace oskit::ui
