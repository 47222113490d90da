/*
 * Runs a tab bar controller. A container view holds the selected child's view beneath a TabBar
 * whose TabButtons, one per child, draw the child's tab bar item. setViewControllers and
 * setSelectedIndex change which child is shown and call updateTabs. updateTabs rebuilds the
 * buttons when their count differs, refreshes item, selection and tints, then lets
 * updateTabBarVisibility hide or show the bar and lay out. layoutContent, also run by the
 * container's layout callback, pins the bar at the bottom at barHeight and sizes the child's view
 * to the space above it, or to all of it when the bar is hidden. Appearance calls pass to the
 * selected child only.
 */
#include "oskit/ui/TabBarController.h"

#include <cairo.h>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Control.h"
#include "oskit/ui/LayoutCallbackView.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/ViewRenderer.h"
#include "oskit/ui/Window.h"

namespace oskit::ui {

namespace {

// One tab: image over title, and the badge at the image's top-right corner.
class TabButton : public Control {
public:
    // This is a copy of the controller's tab bar item; updateTabs fills an empty title from the
    // controller's title.
    TabBarItem item;
    bool chosen = false;
    Color tint = Color::systemBlue();
    Color unselectedTint = Color::gray(0.6);

    std::string text() const override { return item.title; }
    bool drawsContent() const override { return true; }
    void draw(cairo_t* cairo) override {
        const Rect& b = bounds();
        const Color& color = chosen ? tint : unselectedTint;
        // The selected image is used only while chosen and only when set; otherwise the normal
        // image is drawn.
        const ImagePtr& image = chosen && item.selectedImage ? item.selectedImage : item.image;
        // The image is a 25-point square centred horizontally and 5 points from the top; the title
        // is drawn 33 points down.
        const Rect imageRect(b.midX() - 12.5, b.origin.y + 5, 25, 25);
        if (image) {
            ViewRenderer::drawImage(cairo, *image, imageRect, ContentMode::ScaleAspectFit);
        }
        if (!item.title.empty()) {
            text::TextLayout layout;
            layout.setFont(text::Font::system(10));
            layout.setText(item.title);
            layout.setAlignment(text::TextAlignment::Center);
            layout.setWidth(b.size.width);
            layout.draw(cairo, b.origin.x, b.origin.y + 33, color.r, color.g, color.b, color.a);
        }
        if (!item.badgeValue.empty()) {
            text::TextLayout layout;
            layout.setFont(text::Font::system(12));
            layout.setText(item.badgeValue);
            const text::TextSize size = layout.size();
            // The badge is at least as wide as it is tall. Short text keeps an 18-point circle;
            // longer text widens it to the text width plus 10.
            const double h = 18, w = std::max(h, size.width + 10);
            // The badge starts 6 points left of the image's right edge and 4 points above its top,
            // so it overlaps the corner.
            const Rect badge(imageRect.maxX() - 6, imageRect.minY() - 4, w, h);
            ViewRenderer::roundedRectPath(cairo, badge, h / 2);
            cairo_set_source_rgba(cairo, 1, 0.23, 0.19, 1);
            cairo_fill(cairo);
            layout.draw(cairo, badge.midX() - size.width / 2, badge.midY() - size.height / 2, 1, 1, 1, 1);
        }
    }
};

}  // namespace

// The bar: one button per controller, side by side, with a hairline on top.
class TabBar : public View {
public:
    std::vector<std::shared_ptr<TabButton>> buttons;
    Color tint = Color::systemBlue();
    Color unselectedTint = Color::gray(0.6);
    ImagePtr shadowImage;

    TabBar() { setBackgroundColor(Color::gray(0.97)); }
    bool drawsContent() const override { return true; }
    void draw(cairo_t* cairo) override {
        const Rect& b = bounds();
        // A shadow image replaces the default hairline and is stretched 1 point tall across the
        // top.
        if (shadowImage) {
            ViewRenderer::drawImage(cairo, *shadowImage, Rect(b.origin.x, b.origin.y, b.size.width, 1),
                                    ContentMode::ScaleToFill);
            return;
        }
        cairo_set_source_rgba(cairo, 0, 0, 0, 0.3);
        cairo_rectangle(cairo, b.origin.x, b.origin.y, b.size.width, 0.5);
        cairo_fill(cairo);
    }

protected:
    void layoutSubviews() override {
        const Rect& b = bounds();
        // Widths are equal: 320 points and 4 tabs give 80 each. Buttons stay kBarHeight tall, so
        // the safe-area strip below them holds no tabs.
        const double w = buttons.empty() ? 0 : b.size.width / static_cast<double>(buttons.size());
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, TabBarController::kBarHeight));
        }
    }
};

TabBarController::TabBarController() : m_bar(std::make_shared<TabBar>()) {}

// Only children still parented here are detached; one moved to another parent is left alone.
TabBarController::~TabBarController() {
    for (const auto& c : m_controllers) {
        if (c->parentViewController() == this) {
            c->removeFromParent();
        }
    }
}

void TabBarController::loadView() {
    Window* w = window();
    // Falls back to 320x480 when the controller is not yet in a window.
    auto container = std::make_shared<LayoutCallbackView>(w ? w->bounds() : Rect(0, 0, 320, 480));
    container->setBackgroundColor(Color::white());
    // Any layout of the container reruns layoutContent, so the bar and the child follow size
    // changes.
    container->onLayout = [this] { layoutContent(); };
    setView(container);
    if (ViewController* c = selectedViewController()) {
        container->addSubview(c->viewPtr());
    }
    // The bar is added after the child so it lies on top.
    container->addSubview(m_bar);
    updateTabs();
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    // The old selected view is taken off screen before the children are detached.
    if (ViewController* old = selectedViewController(); old && old->isViewLoaded()) {
        old->view().removeFromSuperview();
    }
    for (const auto& c : m_controllers) {
        c->removeFromParent();
    }
    m_controllers.clear();
    for (auto& c : controllers) {
        // Null controllers, and controllers that already have a parent, are skipped. The list can
        // therefore end shorter than the one given, and indexes shift.
        if (c && !c->parentViewController()) {
            addChild(c);
            m_controllers.push_back(std::move(c));
        }
    }
    // The selection resets to the first tab, or to -1 when there are none.
    m_selected = m_controllers.empty() ? -1 : 0;
    if (isViewLoaded() && m_selected >= 0) {
        // Inserted at index 0 so it lies beneath the bar.
        view().insertSubview(m_controllers[0]->viewPtr(), 0);
    }
    updateTabs();
}

ViewController* TabBarController::selectedViewController() const {
    return m_selected >= 0 && m_selected < static_cast<int>(m_controllers.size())
               ? m_controllers[m_selected].get()
               : nullptr;
}

void TabBarController::setSelectedIndex(int index) {
    // Out-of-range indexes and the current tab do nothing, so appearance calls are not repeated.
    if (index < 0 || index >= static_cast<int>(m_controllers.size()) || index == m_selected) {
        return;
    }
    ViewController* from = selectedViewController();
    ViewController* to = m_controllers[index].get();
    // Appearance callbacks are sent only when the container is in a window; otherwise only the
    // views are swapped.
    const bool shown = isViewLoaded() && view().window();
    if (shown && from) {
        from->viewWillDisappear(false);
    }
    if (isViewLoaded()) {
        if (from && from->isViewLoaded()) {
            from->view().removeFromSuperview();
        }
        // Loaded before it is told it will appear, as a controller's view always is.
        ViewPtr toView = to->viewPtr();
        if (shown) {
            to->viewWillAppear(false);
        }
        view().insertSubview(toView, 0);
    }
    // m_selected is set before updateTabs, so the new tab is marked chosen and isTabBarHidden
    // looks at the new child.
    m_selected = index;
    updateTabs();
    if (shown) {
        // The did-calls come after the swap and the bar update, matching the will-calls sent
        // before them.
        if (from) {
            from->viewDidDisappear(false);
        }
        to->viewDidAppear(false);
    }
}

void TabBarController::tapped(int index) {
    if (index < 0 || index >= static_cast<int>(m_controllers.size())) {
        return;
    }
    ViewController& target = *m_controllers[index];
    // A false from shouldSelect keeps the current tab. didSelect still runs when the tapped tab
    // was already selected, because setSelectedIndex just returns then.
    if (shouldSelect && !shouldSelect(target)) {
        return;
    }
    setSelectedIndex(index);
    if (didSelect) {
        didSelect(target);
    }
}

void TabBarController::updateTabs() {
    // Buttons are recreated only when the count changes. Otherwise the existing ones are reused
    // and refreshed below, and each keeps its action bound to the same index.
    if (m_bar->buttons.size() != m_controllers.size()) {
        for (const auto& b : m_bar->buttons) {
            b->removeFromSuperview();
        }
        m_bar->buttons.clear();
        for (std::size_t i = 0; i < m_controllers.size(); ++i) {
            auto button = std::make_shared<TabButton>();
            const int index = static_cast<int>(i);
            // Each action captures its position, so a tap selects whichever controller holds that
            // index.
            button->addAction([this, index](Control&) { tapped(index); }, TouchUpInside);
            m_bar->addSubview(button);
            m_bar->buttons.push_back(button);
        }
    }
    for (std::size_t i = 0; i < m_controllers.size(); ++i) {
        TabButton& b = *m_bar->buttons[i];
        b.item = m_controllers[i]->tabBarItem();
        if (b.item.title.empty()) {
            b.item.title = m_controllers[i]->title();
        }
        b.chosen = static_cast<int>(i) == m_selected;
        b.tint = m_bar->tint;
        b.unselectedTint = m_bar->unselectedTint;
        b.setNeedsDisplay();
    }
    m_bar->setNeedsLayout();
    updateTabBarVisibility();
}

bool TabBarController::isTabBarHidden() const {
    ViewController* c = selectedViewController();
    auto* nav = dynamic_cast<NavigationController*>(c);
    if (!nav) {
        return false;
    }
    // Hidden while a pushed controller asks for it (the root of a stack never hides it).
    const auto& stack = nav->viewControllers();
    // Starting at 1 skips the root. Any controller above the root that asks will hide the bar, not
    // only the top one.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i]->hidesBottomBarWhenPushed()) {
            return true;
        }
    }
    return false;
}

void TabBarController::updateTabBarVisibility() {
    m_bar->setHidden(isTabBarHidden());
    layoutContent();
}

void TabBarController::layoutContent() {
    if (!isViewLoaded()) {
        return;
    }
    const Rect b = view().bounds();
    const bool hidden = isTabBarHidden();
    const double height = barHeight();
    // The bar is placed even while hidden, so it reappears in place.
    m_bar->setFrame(Rect(0, b.size.height - height, b.size.width, height));
    if (ViewController* c = selectedViewController(); c && c->isViewLoaded()) {
        // For example, with a view height of 568 and a bar of 49+34 = 83, the child gets 485; with
        // the bar hidden it gets 568.
        c->view().setFrame(Rect(0, 0, b.size.width, b.size.height - (hidden ? 0 : height)));
    }
    // Keeps the bar above the child view inserted at index 0 and above subviews added later.
    view().bringSubviewToFront(*m_bar);
}

void TabBarController::setTintColor(const Color& color) {
    m_bar->tint = color;
    // Buttons copy the tints only in updateTabs, so they are refreshed here.
    updateTabs();
}

void TabBarController::setUnselectedTintColor(const Color& color) {
    m_bar->unselectedTint = color;
    updateTabs();
}

void TabBarController::setBarTintColor(const Color& color) {
    m_bar->setBackgroundColor(color);
}

void TabBarController::setShadowImage(ImagePtr image) {
    m_bar->shadowImage = std::move(image);
    m_bar->setNeedsDisplay();
}

double TabBarController::barHeight() const {
    const Window* w = window();
    // Outside a window no inset is added, and the height is 49.
    return kBarHeight + (w ? w->safeAreaInsets().bottom : 0);
}

void TabBarController::viewWillAppear(bool animated) {
    // Only the selected child gets appearance calls; the other tabs' controllers get none.
    if (ViewController* c = selectedViewController()) {
        c->viewWillAppear(animated);
    }
}

void TabBarController::viewDidAppear(bool animated) {
    if (ViewController* c = selectedViewController()) {
        c->viewDidAppear(animated);
    }
}

void TabBarController::viewWillDisappear(bool animated) {
    if (ViewController* c = selectedViewController()) {
        c->viewWillDisappear(animated);
    }
}

void TabBarController::viewDidDisappear(bool animated) {
    if (ViewController* c = selectedViewController()) {
        c->viewDidDisappear(animated);
    }
}

}  // namespace oskit::ui
