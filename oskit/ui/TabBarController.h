#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "oskit/ui/ViewController.h"

namespace oskit::ui {

class TabBar;

// Controllers side by side behind a bar of tabs at the bottom (UITabBarController): a tab shows
// its controller's title and image (the selected image while chosen) and a red badge with the
// badge value. The bar hides while the selected tab is a navigation controller whose top
// controller hides the bottom bar.
class TabBarController : public ViewController {
public:
    static constexpr double kBarHeight = 49;

    TabBarController();
    ~TabBarController() override;

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_controllers; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    // Redraws the tabs from the controllers' tab bar items (after a title, image or badge change).
    void updateTabs();
    void updateTabBarVisibility();
    bool isTabBarHidden() const;

    void setTintColor(const Color& color);
    void setUnselectedTintColor(const Color& color);
    void setBarTintColor(const Color& color);
    // The line along the bar's top edge (a hairline by default), stretched across the bar.
    void setShadowImage(ImagePtr image);
    // The bar's height: 49 points and, on a window with a bottom safe-area inset, that inset too
    // (the tabs stay in the top 49 points).
    double barHeight() const;

    // Asked before a tap changes the tab (false keeps the current one), then told after.
    std::function<bool(ViewController&)> shouldSelect;
    std::function<void(ViewController&)> didSelect;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void layoutContent();
    void tapped(int index);

    std::vector<std::shared_ptr<ViewController>> m_controllers;
    std::shared_ptr<TabBar> m_bar;
    int m_selected = -1;
};

}  // namespace oskit::ui
