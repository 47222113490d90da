#include "oskit/ui/ActivityIndicatorView.h"

#include <cairo.h>

#include <cmath>

#include "oskit/ui/Window.h"

namespace oskit::ui {

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (m_loop && m_timer) {
        m_loop->cancel(m_timer);
    }
}

void ActivityIndicatorView::startAnimating() {
    m_animating = true;
    setHidden(false);
    updateTimer();
}

void ActivityIndicatorView::stopAnimating() {
    m_animating = false;
    if (m_hidesWhenStopped) {
        setHidden(true);
    }
    updateTimer();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    setHidden(hides && !m_animating);
}

void ActivityIndicatorView::setColor(const Color& color) {
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::didMoveToWindow() {
    updateTimer();
}

// The timer runs only while animating in a window, so a spinner off screen costs nothing.
void ActivityIndicatorView::updateTimer() {
    if (m_loop && m_timer) {
        m_loop->cancel(m_timer);
        m_timer = 0;
    }
    Window* w = window();
    m_loop = w ? &w->runLoop() : nullptr;
    if (m_animating && m_loop) {
        m_timer = m_loop->addTimer(1.0 / 12, [this] {
            m_step = (m_step + 1) % 12;
            setNeedsDisplay();
        });
    }
}

void ActivityIndicatorView::draw(cairo_t* cairo) {
    const Rect& b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    cairo_save(cairo);
    cairo_translate(cairo, b.midX(), b.midY());
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cairo, std::max(1.5, radius / 5));
    for (int i = 0; i < 12; ++i) {
        const double angle = (i - 3) * M_PI / 6;
        const int age = (m_step - i + 12) % 12;
        cairo_set_source_rgba(cairo, m_color.r, m_color.g, m_color.b, m_color.a * (1.0 - age / 14.0));
        cairo_move_to(cairo, std::cos(angle) * radius * 0.5, std::sin(angle) * radius * 0.5);
        cairo_line_to(cairo, std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

}  // namespace oskit::ui
