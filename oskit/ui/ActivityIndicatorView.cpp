/*
 * Draws a twelve-spoke spinner and turns it with an endless rotation animation stored under the
 * key "spin". startAnimating shows the view and adds that animation, and stopAnimating removes it
 * and hides the view when m_hidesWhenStopped is set. draw paints the spokes at fixed angles, so
 * only the rotation makes the wheel turn.
 */
#include "oskit/ui/ActivityIndicatorView.h"

#include <cairo.h>

#include <cmath>

namespace oskit::ui {

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame) {
    // Starts hidden and ignores touches; it becomes visible only once startAnimating runs.
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::startAnimating() {
    m_animating = true;
    setHidden(false);
    // The animation is added only when absent, so a repeated call leaves a running turn where it
    // is.
    if (!animationForKey("spin")) {
        Animation spin;
        spin.property = AnimatedProperty::Rotation;
        spin.from = AnimationValue::of(0.0);
        spin.to = AnimationValue::of(2 * M_PI);
        spin.duration = 1.0;
        spin.repeatCount = Animation::kForever;
        addAnimation("spin", spin);
    }
}

void ActivityIndicatorView::stopAnimating() {
    m_animating = false;
    removeAnimation("spin");
    if (m_hidesWhenStopped) {
        setHidden(true);
    }
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // Hides at once only when hiding is on and nothing spins; turning hiding off shows a stopped
    // indicator.
    setHidden(hides && !m_animating);
}

void ActivityIndicatorView::setColor(const Color& color) {
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::draw(cairo_t* cairo) {
    const Rect& b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    cairo_save(cairo);
    cairo_translate(cairo, b.midX(), b.midY());
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    // The stroke is a fifth of the radius but never thinner than 1.5: the default 20×20 frame
    // gives radius 10 and width 2.
    cairo_set_line_width(cairo, std::max(1.5, radius / 5));
    // The spoke at twelve o'clock is the brightest; the others fade behind it in the turning direction.
    for (int i = 0; i < 12; ++i) {
        const double angle = -M_PI / 2 - i * M_PI / 6;
        // Opacity falls from the colour's full alpha at i = 0 to 3/14 of it at i = 11.
        cairo_set_source_rgba(cairo, m_color.r, m_color.g, m_color.b, m_color.a * (1.0 - i / 14.0));
        // Each spoke runs from half to nine-tenths of the radius, leaving the centre empty.
        cairo_move_to(cairo, std::cos(angle) * radius * 0.5, std::sin(angle) * radius * 0.5);
        cairo_line_to(cairo, std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

}  // namespace oskit::ui
