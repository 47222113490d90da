#pragma once

#include "oskit/ui/View.h"

namespace oskit::ui {

// A spinning wheel of twelve spokes (UIActivityIndicatorView), turned by an endless rotation
// animation (key "spin", one turn a second) while animating; hidden when stopped unless
// hidesWhenStopped is off.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(Rect frame = Rect(0, 0, 20, 20));

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    void setHidesWhenStopped(bool hides);
    void setColor(const Color& color);
    const Color& color() const { return m_color; }

    void draw(cairo_t* cairo) override;
    bool drawsContent() const override { return true; }

private:
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    Color m_color = Color::gray(0.4);
};

}  // namespace oskit::ui
