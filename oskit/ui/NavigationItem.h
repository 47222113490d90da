#pragma once

#include <functional>
#include <memory>
#include <string>

#include "oskit/ui/Image.h"
#include "oskit/ui/View.h"

namespace oskit::ui {

// An item of a navigation bar (UIBarButtonItem): a custom view, or a title or image button made
// on first use that runs the action.
class BarButtonItem {
public:
    static std::shared_ptr<BarButtonItem> withCustomView(ViewPtr view);
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, std::function<void()> action);
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, std::function<void()> action);

    const ViewPtr& customView() const { return m_customView; }
    // What the bar shows: the custom view, or the button.
    ViewPtr view();
    void setTintColor(const Color& color) { m_tint = color; }

private:
    ViewPtr m_customView;
    std::string m_title;
    ImagePtr m_image;
    std::function<void()> m_action;
    ViewPtr m_button;
    Color m_tint = Color::systemBlue();
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

// What a controller shows in the navigation bar while it is on top (UINavigationItem). The bar
// redraws when any of it changes.
class NavigationItem {
public:
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const ViewPtr& titleView() const { return m_titleView; }
    void setTitleView(ViewPtr view);
    const BarButtonItemPtr& leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(BarButtonItemPtr item);
    const BarButtonItemPtr& rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(BarButtonItemPtr item);
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides);

    // Called after every change (the bar that shows the item listens).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    std::string m_title;
    ViewPtr m_titleView;
    BarButtonItemPtr m_left;
    BarButtonItemPtr m_right;
    bool m_hidesBack = false;
    std::function<void()> m_changed;
};

// A controller's entry in a tab bar (UITabBarItem).
struct TabBarItem {
    std::string title;
    ImagePtr image;
    ImagePtr selectedImage;
    std::string badgeValue;  // empty: no badge
};

}  // namespace oskit::ui
