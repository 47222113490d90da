/*
 * Shows a full-size overlay over a view, with a dark rounded box that holds a spinner, a progress
 * ring or neither, plus a title and a detail label. show() adds it, optionally fading in. hide()
 * removes it at once, by fading, or after a delay on the view's run loop. forView() finds the
 * topmost HUD that is not already hiding. layoutSubviews() keeps the HUD the size of its superview
 * and fits the box around whichever parts are shown.
 */
#include "oskit/ui/ProgressHUD.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "oskit/ui/ViewAnimations.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {
constexpr double kFade = 0.2;
constexpr double kHudPadding = 20;
constexpr double kIndicator = 37;

// Uses the window's run loop, else the animations' fallback loop, else the main loop.
RunLoop& loopOf(const View& view) {
    if (Window* w = view.window()) {
        return w->runLoop();
    }
    RunLoop* fallback = ViewAnimations::fallbackLoop();
    return fallback ? *fallback : RunLoop::main();
}
}  // namespace

// The determinate mode's ring: a faint circle and the done part drawn over it.
class ProgressHUD::Ring : public View {
public:
    // The ring keeps a reference to its owning HUD and reads the progress at draw time.
    explicit Ring(const ProgressHUD& hud) : View(Rect(0, 0, kIndicator, kIndicator)), m_hud(hud) {}
    bool drawsContent() const override { return true; }
    void draw(cairo_t* cairo) override {
        const Rect& b = bounds();
        // The radius is inset by 2 so the 2.5-wide stroke stays inside: a 37-point box gives r =
        // 16.5.
        const double r = std::min(b.size.width, b.size.height) / 2 - 2;
        cairo_set_line_width(cairo, 2.5);
        cairo_set_source_rgba(cairo, 1, 1, 1, 0.25);
        cairo_arc(cairo, b.midX(), b.midY(), r, 0, 2 * M_PI);
        cairo_stroke(cairo);
        cairo_set_source_rgba(cairo, 1, 1, 1, 1);
        // The done arc starts at twelve o'clock and sweeps progress * 2π: 0.25 draws a quarter.
        cairo_arc(cairo, b.midX(), b.midY(), r, -M_PI / 2, -M_PI / 2 + 2 * M_PI * m_hud.progress());
        cairo_stroke(cairo);
    }

private:
    const ProgressHUD& m_hud;
};

ProgressHUD::ProgressHUD() {
    m_box = std::make_shared<View>();
    m_box->setBackgroundColor(Color::black().withAlpha(0.8));
    m_box->setCornerRadius(8);
    m_spinner = std::make_shared<ActivityIndicatorView>(Rect(0, 0, kIndicator, kIndicator));
    m_spinner->setColor(Color::white());
    m_ring = std::make_shared<Ring>(*this);
    m_label = std::make_shared<Label>();
    m_label->setFont(Font::boldSystem(16));
    m_label->setTextColor(Color::white());
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setNumberOfLines(0);
    m_label->setLineBreakMode(LineBreak::WordWrap);
    m_detail = std::make_shared<Label>();
    m_detail->setFont(Font::boldSystem(12));
    m_detail->setTextColor(Color::white());
    m_detail->setTextAlignment(TextAlignment::Center);
    m_detail->setNumberOfLines(0);
    m_detail->setLineBreakMode(LineBreak::WordWrap);
    addSubview(m_box);
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{m_spinner, m_ring, m_label, m_detail}) {
        m_box->addSubview(v);
    }
    setMode(Mode::Indeterminate);
}

std::shared_ptr<ProgressHUD> ProgressHUD::show(View& view, bool animated) {
    std::shared_ptr<ProgressHUD> hud(new ProgressHUD());
    hud->setFrame(Rect({0, 0}, view.bounds().size));
    view.addSubview(hud);
    if (animated) {
        // Alpha is set to 0 outside the animation, so the fade starts from transparent.
        View::performWithoutAnimation([&] { hud->setAlpha(0); });
        View::animate(kFade, 0, AnimationOptions{}, [&] { hud->setAlpha(1); });
    }
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showText(View& view, const std::string& text, double seconds) {
    auto hud = show(view, true);
    hud->setMode(Mode::Text);
    hud->setText(text);
    // A text HUD schedules its own fade-out after `seconds`.
    hud->hide(true, seconds);
    return hud;
}

ProgressHUD* ProgressHUD::forView(View& view) {
    const auto& subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        // Subviews are scanned from the front. HUDs already hiding are skipped, so repeated
        // hideFor calls reach older ones.
        if (auto* hud = dynamic_cast<ProgressHUD*>(it->get()); hud && !hud->m_hiding) {
            return hud;
        }
    }
    return nullptr;
}

bool ProgressHUD::hideFor(View& view, bool animated) {
    ProgressHUD* hud = forView(view);
    if (!hud) {
        return false;
    }
    hud->hide(animated);
    return true;
}

void ProgressHUD::setMode(Mode mode) {
    m_mode = mode;
    // Hides-when-stopped makes the spinner vanish in the Determinate and Text modes.
    m_spinner->setHidesWhenStopped(true);
    if (mode == Mode::Indeterminate) {
        m_spinner->startAnimating();
    } else {
        m_spinner->stopAnimating();
    }
    m_ring->setHidden(mode != Mode::Determinate);
    setNeedsLayout();
}

void ProgressHUD::setText(std::string text) {
    m_label->setText(std::move(text));
    setNeedsLayout();
}

void ProgressHUD::setDetailText(std::string text) {
    m_detail->setText(std::move(text));
    setNeedsLayout();
}

void ProgressHUD::setProgress(double progress) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_ring->setNeedsDisplay();
}

void ProgressHUD::hide(bool animated, double delay) {
    std::weak_ptr<View> weak = weak_from_this();
    auto remove = [weak, animated] {
        // A weak reference, so a pending delayed hide does not keep the HUD alive. Nothing happens
        // if it has already been removed.
        auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
        if (!self || !self->superview()) {
            return;
        }
        // Marked as hiding so forView skips it during the fade.
        self->m_hiding = true;
        if (!animated) {
            self->removeFromSuperview();
            return;
        }
        View::animate(
            kFade, [&] { self->setAlpha(0); },
            [weak](bool) {
                if (auto v = weak.lock()) {
                    v->removeFromSuperview();
                }
            });
    };
    if (delay > 0) {
        // Marked at once when delayed, so forView skips it during the wait too.
        m_hiding = true;
        loopOf(*this).postDelayed(delay, remove);
    } else {
        remove();
    }
}

void ProgressHUD::layoutSubviews() {
    if (View* parent = superview()) {
        // The HUD always takes the superview's full size.
        setFrame(Rect({0, 0}, parent->bounds().size));
    }
    const Size size = bounds().size;
    // Text may use the width minus four paddings, the box's own two plus a margin on each side.
    const double maxText = std::max(0.0, size.width - 4 * kHudPadding);
    const bool indicator = m_mode != Mode::Text;
    const Size label = m_label->text().empty() ? Size{} : m_label->sizeThatFits({maxText, 0});
    const Size detail = m_detail->text().empty() ? Size{} : m_detail->sizeThatFits({maxText, 0});
    double width = std::max({indicator ? kIndicator : 0.0, label.width, detail.width});
    double height = (indicator ? kIndicator : 0) + label.height + detail.height;
    // A 4-point gap goes between each pair of shown parts.
    const int parts = (indicator ? 1 : 0) + (label.height > 0) + (detail.height > 0);
    height += std::max(0, parts - 1) * 4.0;
    // With an indicator the box is at least 100x100. Spinner alone: max(37 + 40, 100) = 100 wide
    // and 100 high.
    width = std::max(width + 2 * kHudPadding, indicator ? 100.0 : 0.0);
    height = std::max(height + 2 * kHudPadding, indicator ? 100.0 : 0.0);
    m_box->setFrame(Rect((size.width - width) / 2, (size.height - height) / 2, width, height));
    // Content is centred vertically in the box, so space from the 100 minimum splits evenly:
    // spinner alone starts at y = (100 - 37) / 2 = 31.5.
    double y = (height - (indicator ? kIndicator : 0) - label.height - detail.height -
                std::max(0, parts - 1) * 4.0) /
               2;
    if (indicator) {
        const Rect r((width - kIndicator) / 2, y, kIndicator, kIndicator);
        m_spinner->setFrame(r);
        m_ring->setFrame(r);
        y += kIndicator + 4;
    }
    m_label->setFrame(Rect((width - label.width) / 2, y, label.width, label.height));
    // The gap after the label is only added when the label has text.
    y += label.height + (label.height > 0 ? 4 : 0);
    m_detail->setFrame(Rect((width - detail.width) / 2, y, detail.width, detail.height));
}

}  // namespace oskit::ui
