#pragma once

#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

// A spinning wheel of twelve spokes (UIActivityIndicatorView), stepped by a run-loop timer of its
// window while animating; hidden when stopped unless hidesWhenStopped is off.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(Rect frame = Rect(0, 0, 20, 20));
    ~ActivityIndicatorView() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    void setHidesWhenStopped(bool hides);
    void setColor(const Color& color);
    // The spoke drawn brightest, 0..11 (advances twelve times a second).
    int step() const { return m_step; }

    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return true; }

protected:
    void didMoveToWindow() override;

private:
    void updateTimer();

    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    Color m_color = Color::gray(0.4);
    int m_step = 0;
    RunLoop* m_loop = nullptr;
    RunLoop::TimerId m_timer = 0;
};

}  // namespace oskit::ui
