/*
 * Builds a navigation bar's contents from a NavigationItem, lays them out and paints the line
 * under the bar. show() binds an item and installs rebuild() as that item's change handler.
 * rebuild() drops the previous left, title and right views and makes new ones from the item: a
 * BackButton when there is no left item and a back callback is set. layoutSubviews() pins the side
 * views to the margins and centres the title, narrowing only a generated title label. Tint and
 * title font are fixed into the generated views when they are made, so changing either rebuilds.
 */
#include "oskit/ui/NavigationBar.h"

#include <cairo.h>

#include "oskit/ui/Button.h"
#include "oskit/ui/ViewRenderer.h"

namespace oskit::ui {

namespace {
constexpr double kMargin = 8;

// The back button: a chevron and "返回".
class BackButton : public Button {
public:
    // The 14-point left content inset leaves room for the chevron that draw() strokes over the
    // button.
    explicit BackButton(const Color& tint) : Button(Rect(0, 0, 70, 30)), m_tint(tint) {
        setTitle("返回");
        setTitleColor(tint);
        setFont(text::Font::system(17));
        setContentEdgeInsets({0, 14, 0, 0});
    }
    // The chevron is stroked after the button's own drawing so it lies on top: a left-pointing
    // angle from (x+10, midY-8) to (x+3, midY) to (x+10, midY+8), at 0.4 alpha while highlighted.
    void draw(cairo_t* cairo) override {
        Button::draw(cairo);
        const Rect& b = bounds();
        cairo_set_source_rgba(cairo, m_tint.r, m_tint.g, m_tint.b, isHighlighted() ? 0.4 : 1);
        cairo_set_line_width(cairo, 2.5);
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cairo, b.origin.x + 10, b.midY() - 8);
        cairo_line_to(cairo, b.origin.x + 3, b.midY());
        cairo_line_to(cairo, b.origin.x + 10, b.midY() + 8);
        cairo_stroke(cairo);
    }

private:
    Color m_tint;
};

}  // namespace

NavigationBar::NavigationBar() : View(Rect(0, 0, 320, kHeight)) {
    setBackgroundColor(Color::gray(0.97));
}

void NavigationBar::setBarTintColor(const Color& color) {
    setBackgroundColor(color);
}

void NavigationBar::setTintColor(const Color& color) {
    // The BackButton copies the tint when it is created, so only a rebuild recolours it.
    m_tint = color;
    rebuild();
}

void NavigationBar::setTitleTextColor(const Color& color) {
    m_titleColor = color;
    if (m_titleLabel) {
        m_titleLabel->setTextColor(color);
    }
}

void NavigationBar::setTitleFont(const text::Font& font) {
    m_titleFont = font;
    rebuild();
}

void NavigationBar::setShadowImage(ImagePtr image) {
    m_shadowImage = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::show(NavigationItem* item, std::function<void()> onBack) {
    // Detaching the old item's handler stops it from calling rebuild() on this bar. When the same
    // item is shown again, its handler is simply reinstalled below.
    if (m_item && m_item != item) {
        m_item->setChangeHandler({});
    }
    m_item = item;
    m_onBack = std::move(onBack);
    if (m_item) {
        // The handler captures a raw `this`, so it must be cleared before the bar goes away:
        // show() with another item does that, and NavigationController's destructor clears each
        // item's handler.
        m_item->setChangeHandler([this] { rebuild(); });
    }
    rebuild();
}

void NavigationBar::rebuild() {
    // A view is only removed while its superview is still this bar, so an item view that was moved
    // elsewhere is not pulled out of its new superview.
    for (ViewPtr* v : {&m_left, &m_title, &m_right}) {
        if (*v && (*v)->superview() == this) {
            (*v)->removeFromSuperview();
        }
        v->reset();
    }
    m_titleLabel.reset();
    if (!m_item) {
        return;
    }
    if (m_item->leftBarButtonItem()) {
        m_left = m_item->leftBarButtonItem()->view();
    } else if (m_onBack && !m_item->hidesBackButton()) {
        auto back = std::make_shared<BackButton>(m_tint);
        // The button's action captures a copy of the callback, not the bar.
        std::function<void()> onBack = m_onBack;
        back->addAction([onBack](Control&) { onBack(); }, TouchUpInside);
        m_left = back;
    }
    if (m_item->titleView()) {
        m_title = m_item->titleView();
    } else if (!m_item->title().empty()) {
        m_titleLabel = std::make_shared<Label>();
        m_titleLabel->setText(m_item->title());
        m_titleLabel->setFont(m_titleFont);
        m_titleLabel->setTextColor(m_titleColor);
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        // sizeToFit gives the label its natural size; layoutSubviews may narrow it but never
        // widens it.
        m_titleLabel->sizeToFit();
        m_title = m_titleLabel;
    }
    if (m_item->rightBarButtonItem()) {
        m_right = m_item->rightBarButtonItem()->view();
    }
    // Added in left, title, right order, so where they overlap the right item is on top.
    for (const ViewPtr& v : {m_left, m_title, m_right}) {
        if (v) {
            addSubview(v);
        }
    }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    const Rect b = bounds();
    // Without side views, the title room runs from margin to margin.
    double leftEdge = kMargin, rightEdge = b.size.width - kMargin;
    if (m_left) {
        const Size s = m_left->frame().size;
        m_left->setFrame(Rect(kMargin, (b.size.height - s.height) / 2, s.width, s.height));
        leftEdge = kMargin + s.width;
    }
    if (m_right) {
        const Size s = m_right->frame().size;
        m_right->setFrame(
            Rect(b.size.width - kMargin - s.width, (b.size.height - s.height) / 2, s.width, s.height));
        rightEdge = b.size.width - kMargin - s.width;
    }
    if (m_title) {
        Size s = m_title->frame().size;
        if (m_titleLabel) {
            // Only a generated label is narrowed, to the bounds minus twice the larger side inset,
            // so it stays centred. Example: width 320, 70-wide left view and 50-wide right view
            // give insets 78 and 66; the cap is 320 - 2*78 = 164.
            s.width = std::min(
                s.width, std::max(0.0, b.size.width - 2 * std::max(leftEdge, b.size.width - rightEdge)));
        }
        m_title->setFrame(
            Rect((b.size.width - s.width) / 2, (b.size.height - s.height) / 2, s.width, s.height));
    }
}

void NavigationBar::draw(cairo_t* cairo) {
    const Rect& b = bounds();
    // `line` starts at maxY, just outside the bar, and takes the shadow image's height, or 0.5.
    const Rect line(b.origin.x, b.maxY(), b.size.width, m_shadowImage ? m_shadowImage->size().height : 0.5);
    if (m_shadowImage) {
        ViewRenderer::drawImage(cairo, *m_shadowImage, line, ContentMode::ScaleToFill);
    } else {
        cairo_set_source_rgba(cairo, 0, 0, 0, 0.3);
        // The hairline is filled half a point higher than `line`, over the bar's last half point,
        // not below it.
        cairo_rectangle(cairo, line.origin.x, line.origin.y - 0.5, line.size.width, 0.5);
        cairo_fill(cairo);
    }
}

}  // namespace oskit::ui
