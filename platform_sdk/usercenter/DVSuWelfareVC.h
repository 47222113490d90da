#pragma once

#include <array>
#include <memory>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/ViewController.h"

// The user centre's "福利" tab: a strip of four titles over a paged area with one child page per
// title (welfare, activities, gift cards, server openings). A child's view is made the first time
// its page is shown, once; the chosen title follows the page after a tap or a swipe.
class DVSuWelfareVC : public oskit::ui::ViewController, public oskit::ui::ScrollViewDelegate {
public:
    static constexpr std::array<const char*, 4> kTitles{"福利", "活动", "礼包", "开服"};
    static constexpr int kFirstTitleTag = 10;
    static constexpr const char* kAccent = "#6137E7";

    // Strip (from the screen's top) and bottom reserve of screens with and without a home indicator.
    static constexpr double kStripY = 85;
    static constexpr double kNotchedStripY = 109;
    static constexpr double kTabBarReserve = 49;
    static constexpr double kNotchedTabBarReserve = 83;

    // Registers the scenes of the storyboard "DVSuTabBarVC" built here: the welfare page, the
    // activities, the gift cards, the server list and the top-up.
    static void registerInterfaces();

    // The four children, in title order (made with the centre; their views wait).
    const std::vector<std::shared_ptr<oskit::ui::ViewController>>& children() const { return m_children; }

    // Made on first use.
    oskit::ui::View& topView();
    oskit::ui::ScrollView& scrollView();
    oskit::ui::Button& backBtn();
    oskit::ui::Button* nowBtn() const { return m_nowBtn; }
    oskit::ui::Button& titleButton(int tag);

    void doBtnClick(oskit::ui::Control& sender);
    // Closes the user centre; the floating button comes back unless the player switched it off.
    void goBack();

    void scrollViewDidEndScrollingAnimation(oskit::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(oskit::ui::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    void initUI();
    void addVcs();
    void onBack(oskit::ui::Control&) { goBack(); }
    // Whether the key window has a bottom safe-area inset.
    static bool notched();
    // The strip and the child area are placed on the screen: the page's view starts under the
    // navigation bar, when it shows one.
    double barOffset();
    static double screenHeight();

    std::shared_ptr<oskit::ui::View> m_topView;
    std::shared_ptr<oskit::ui::ScrollView> m_scrollView;
    std::shared_ptr<oskit::ui::Button> m_backBtn;
    oskit::ui::Button* m_nowBtn = nullptr;
    std::vector<std::shared_ptr<oskit::ui::ViewController>> m_children;
};
