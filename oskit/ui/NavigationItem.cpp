/*
 * Builds bar button items and lets navigation items report changes. The factories fill in a custom
 * view, or a title or image with an action. view() builds a button on first call and caches it.
 * Each NavigationItem setter stores its value, then calls the change handler.
 */
#include "oskit/ui/NavigationItem.h"

#include "oskit/ui/Button.h"

namespace oskit::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(ViewPtr view) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, std::function<void()> action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_title = std::move(title);
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, std::function<void()> action) {
    auto item = std::make_shared<BarButtonItem>();
    item->m_image = std::move(image);
    item->m_action = std::move(action);
    return item;
}

// A custom view wins. Otherwise the button is built once, so title, image, tint and action are
// read only on that first call.
ViewPtr BarButtonItem::view() {
    if (m_customView) {
        return m_customView;
    }
    if (!m_button) {
        auto button = std::make_shared<Button>();
        if (!m_title.empty()) {
            button->setTitle(m_title);
        }
        if (m_image) {
            button->setImage(m_image);
        }
        button->setTitleColor(m_tint);
        button->setFont(text::Font::system(17));
        // The button's action captures a copy of the item's action, not the item, and does nothing
        // when the action is empty.
        std::function<void()> action = m_action;
        button->addAction(
            [action](Control&) {
                if (action) {
                    action();
                }
            },
            TouchUpInside);
        button->sizeToFit();
        const Rect f = button->frame();
        // Width is the fitted width plus 8, at least 30, and height is fixed at 30: fitted 40
        // gives 48, fitted 10 gives 30.
        button->setFrame(Rect(0, 0, std::max(f.size.width + 8, 30.0), 30));
        m_button = button;
    }
    return m_button;
}

// Without a handler, a change is only stored.
void NavigationItem::changed() {
    if (m_changed) {
        m_changed();
    }
}

void NavigationItem::setTitle(std::string title) {
    m_title = std::move(title);
    changed();
}

void NavigationItem::setTitleView(ViewPtr view) {
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item) {
    m_left = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item) {
    m_right = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    m_hidesBack = hides;
    changed();
}

}  // namespace oskit::ui
