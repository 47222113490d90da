#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oskit/ui/Button.h"
#include "oskit/ui/ScrollView.h"
#include "oskit/ui/ViewController.h"

// A user-centre tab made of child pages behind a rounded strip of titles: the strip over a paged
// area with one page per title. A child's view is made the first time its page comes to rest,
// once; the chosen title follows the page after a tap or a swipe; the back button closes the
// user centre. Subclasses give the title, the strip's titles and width, and the children.
class DVSuSegmentedVC : public oskit::ui::ViewController, public oskit::ui::ScrollViewDelegate {
public:
    static constexpr int kFirstTitleTag = 10;
    static constexpr const char* kAccent = "#6137E7";
    // Strip (from the screen's top) and bottom reserve of screens with and without a home indicator.
    static constexpr double kStripY = 85;
    static constexpr double kNotchedStripY = 109;
    static constexpr double kStripHeight = 36;
    static constexpr double kTabBarReserve = 49;
    static constexpr double kNotchedTabBarReserve = 83;

    // The children, in title order (made with the tab; their views wait); null where a child could
    // not be made.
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

    // Whether the key window has a bottom safe-area inset.
    static bool notched();

protected:
    DVSuSegmentedVC(std::string title, std::vector<std::string> titles);

    void viewDidLoad() override;
    // The children in title order; called once, before the paged area is made.
    virtual std::vector<std::shared_ptr<oskit::ui::ViewController>> makeChildren() = 0;
    // The strip's frame for a root view `width` wide with its top at `y`.
    virtual oskit::ui::Rect stripFrame(double width, double y) const = 0;

private:
    void onBack(oskit::ui::Control&) { goBack(); }
    // The strip and the child area are placed on the screen: the page's view starts under the
    // navigation bar, when it shows one.
    double barOffset();
    static double screenHeight();

    std::string m_title;
    std::vector<std::string> m_titles;
    std::shared_ptr<oskit::ui::View> m_topView;
    std::shared_ptr<oskit::ui::ScrollView> m_scrollView;
    std::shared_ptr<oskit::ui::Button> m_backBtn;
    oskit::ui::Button* m_nowBtn = nullptr;
    std::vector<std::shared_ptr<oskit::ui::ViewController>> m_children;
};
