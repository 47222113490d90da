/*
 * Drives navigation, tab-bar and modal presentation containers through a window on a virtual
 * clock, checking appearance callbacks, frames and on-screen text. Each Page appends "name:event"
 * strings to a journal the fixture owns. A test can therefore compare the exact interleaving of
 * callbacks across pages, and takeJournal empties the journal between steps so each expectation
 * covers only the newest events. TestDriver taps, drags and advances time on the window's run
 * loop, so animations move only when a test advances or settles. The last test builds its own
 * windows to check stacking by level and how the key passes on when a window is hidden or
 * released.
 */
#include <gtest/gtest.h>

#include "oskit/ui/Button.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/TabBarController.h"
#include "oskit/ui/TestDriver.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// Holds the journal by reference, so the journal must outlive every appearance callback the page
// receives.
class Page : public ViewController {
public:
    // The name doubles as the title, which is what findText("root") finds in the navigation bar.
    Page(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {
        setTitle(m_name);
    }
    const std::string& name() const { return m_name; }

protected:
    void viewDidLoad() override { view().setBackgroundColor(Color::white()); }
    // Every page appends to the same journal, so entries from different pages interleave in the
    // order the container calls them.
    void viewWillAppear(bool) override { m_journal.push_back(m_name + ":willAppear"); }
    void viewDidAppear(bool) override { m_journal.push_back(m_name + ":didAppear"); }
    void viewWillDisappear(bool) override { m_journal.push_back(m_name + ":willDisappear"); }
    void viewDidDisappear(bool) override { m_journal.push_back(m_name + ":didDisappear"); }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class Navigation : public ::testing::Test {
protected:
    // Every page built here shares the fixture's journal.
    std::shared_ptr<Page> page(const char* name) { return std::make_shared<Page>(name, journal); }
    // Returns the events so far and leaves the journal empty, so the next expectation sees only
    // later events.
    std::vector<std::string> takeJournal() { return std::exchange(journal, {}); }

    // The run loop runs on a virtual clock, so no animation moves unless the driver advances or
    // settles it.
    VirtualClock clock;
    RunLoop loop{clock};
    // Frames below are derived from this 375 x 667 size, e.g. a page under the 44-point bar is 667
    // - 44 = 623 high.
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{375, 667}, loop);
    // Declared after window so it is built from an existing window.
    TestDriver driver{*window};
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(Navigation, PushAndPopSlideAndCallBackWhenTheSlideEnds) {
    auto root = page("root");
    auto nav = std::make_shared<NavigationController>(root);
    window->setRootViewController(nav);
    // After settle the root has had both will and did appearance callbacks.
    driver.settle();
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root:willAppear", "root:didAppear"}));
    EXPECT_EQ(root->view().frameInWindow(), Rect(0, 44, 375, 623)) << "under the bar";
    EXPECT_NE(driver.findText("root"), nullptr) << "the title";
    // Looks for the back button's title and expects none while only the root is on the stack.
    EXPECT_EQ(driver.findText("返回"), nullptr) << "no back button on the root";

    auto detail = page("detail");
    // An animated push: both will-callbacks fire at once, the did-callbacks only once the slide
    // ends, after two 0.2 s steps.
    nav->pushViewController(detail, true);
    EXPECT_EQ(detail->navigationController(), nav.get());
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root:willDisappear", "detail:willAppear"}));
    driver.advance(0.2);
    // Halfway through, detail's presentation frame is still to the right of x 0, on its way in.
    EXPECT_GT(detail->view().presentationFrame().origin.x, 0) << "sliding in";
    driver.advance(0.2);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"root:didDisappear", "detail:didAppear"}));
    // Once covered, the root's view leaves the window.
    EXPECT_EQ(root->view().window(), nullptr);
    // Tapping the back title pops detail; after a 0.4 s slide the stack holds only root and detail
    // no longer points at the controller.
    ASSERT_TRUE(driver.tapText("返回"));
    driver.advance(0.4);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(detail->navigationController(), nullptr);
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"detail:willDisappear", "root:willAppear",
                                                       "detail:didDisappear", "root:didAppear"}));
}

TEST_F(Navigation, PopToRootBarItemsAndTheBackSwipe) {
    auto nav = std::make_shared<NavigationController>(page("a"));
    window->setRootViewController(nav);
    nav->pushViewController(page("b"), false);
    nav->pushViewController(page("c"), false);
    driver.settle();
    int saves = 0;
    // The bar item is set on the top page after it is shown; the test settles again before tapping
    // it.
    nav->topViewController()->navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle("保存", [&] { ++saves; }));
    driver.settle();
    ASSERT_TRUE(driver.tapText("保存"));
    EXPECT_EQ(saves, 1);
    // Popping to the root without animation drops b and c, so c's bar item leaves the screen.
    nav->popToRootViewController(false);
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(driver.findText("保存"), nullptr);
    // A rightward drag over a third of the width pops; not on the root, not during a transition.
    nav->pushViewController(page("b"), false);
    driver.settle();
    bool allowed = true;
    // The lambda reads allowed by reference at drag time, so flipping the flag between drags
    // changes the outcome without setting a new predicate.
    nav->setInteractivePopShouldBegin([&] { return allowed; });
    allowed = false;
    // The drag covers 280 of 375 points, over a third of the width, so only the predicate stops
    // this pop.
    driver.drag({20, 300}, {300, 300});
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    allowed = true;
    // Allowed now: the drag starts the pop, which finishes after 0.4 s.
    driver.drag({20, 300}, {300, 300});
    driver.advance(0.4);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // With only the root left the same drag pops nothing.
    driver.drag({20, 300}, {300, 300});
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(Navigation, TabsSwitchShowBadgesAndHideUnderAPushedPage) {
    auto home = std::make_shared<NavigationController>(page("home"));
    // The tab title goes on the navigation controller, the tab's child, not on its root page.
    home->tabBarItem().title = "首页";
    auto mine = page("mine");
    mine->tabBarItem().title = "我的";
    mine->tabBarItem().badgeValue = "3";
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({home, mine});
    window->setRootViewController(tabs);
    driver.settle();
    takeJournal();
    // The tab bar takes 49 points at the bottom, leaving 667 - 49 = 618 for the selected tab.
    EXPECT_EQ(home->view().frameInWindow(), Rect(0, 0, 375, 667 - 49));
    EXPECT_EQ(mine->tabBarController(), tabs.get());
    ASSERT_TRUE(driver.tapText("我的"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // A tab switch gives the same interleaving as an animated pop: both will-callbacks, then both
    // did-callbacks.
    EXPECT_EQ(takeJournal(), (std::vector<std::string>{"home:willDisappear", "mine:willAppear",
                                                       "home:didDisappear", "mine:didAppear"}));
    // A predicate refusing every controller keeps the selection at 1; clearing it to nullptr lets
    // the next tap through.
    tabs->shouldSelect = [](ViewController&) { return false; };
    driver.tapText("首页");
    EXPECT_EQ(tabs->selectedIndex(), 1);
    tabs->shouldSelect = nullptr;
    driver.tapText("首页");
    auto pushed = page("pushed");
    // A page that hides the bottom bar, pushed into the home tab, hides the tab bar and gives home
    // the full 667 points; popping it brings the bar back.
    pushed->setHidesBottomBarWhenPushed(true);
    home->pushViewController(pushed, false);
    driver.settle();
    EXPECT_TRUE(tabs->isTabBarHidden());
    EXPECT_EQ(driver.findText("我的"), nullptr);
    EXPECT_EQ(home->view().frameInWindow().size.height, 667);
    home->popViewController(false);
    driver.settle();
    EXPECT_FALSE(tabs->isTabBarHidden());
}

TEST_F(Navigation, AChildPresentsFromItsContainerAndDismissesIt) {
    auto root = page("root");
    window->setRootViewController(root);
    auto inner = page("inner");
    auto nav = std::make_shared<NavigationController>(inner);
    nav->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    ASSERT_TRUE(root->present(nav, true));
    driver.settle();
    auto sheet = page("sheet");
    sheet->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    // Presented from inner, yet the sheet's presenting controller is nav, the container inner sits
    // in.
    ASSERT_TRUE(inner->present(sheet, true));
    EXPECT_EQ(sheet->presentingViewController(), nav.get());
    // Cross-dissolve starts near alpha 0 and reaches 1 after 0.4 s.
    EXPECT_LT(sheet->view().presentationAlpha(), 0.1) << "fading in";
    driver.advance(0.4);
    EXPECT_EQ(sheet->view().presentationAlpha(), 1);
    // After dismissal the sheet's view is out of the window while a layer still fades at the
    // window's front.
    sheet->dismiss(true);
    driver.settle();
    EXPECT_EQ(sheet->view().window(), nullptr);
    // 0.15 s into the fade this front-most subview's alpha lies between 0.1 and 0.9 and it stays
    // at y 0, fading in place rather than sliding.
    const View& fading = *window->subviews().back();
    driver.advance(0.15);
    EXPECT_GT(fading.presentationAlpha(), 0.1) << "fading out";
    EXPECT_LT(fading.presentationAlpha(), 0.9);
    EXPECT_EQ(fading.presentationFrame().minY(), 0) << "in place";
    driver.advance(0.3);
    inner->dismiss(true);  // presents nothing: its container goes
    driver.settle();
    // Dismissing from inner removes its container nav, so root presents nothing and the driver's
    // presented chain has one entry.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(driver.presentedChain().size(), 1u);
}

TEST(Windows, StackByLevelAndOrderAndHandTheKeyOnWhenHidden) {
    VirtualClock clock;
    RunLoop loop(clock);
    auto main = std::make_shared<Window>(Size{375, 667}, loop);
    main->makeKeyAndVisible();
    auto login = std::make_shared<Window>(Size{375, 667}, loop);
    auto alert = std::make_shared<Window>(Size{375, 667}, loop);
    // Alert level is set before alert is made key; login is made key after it.
    alert->setWindowLevel(Window::kLevelAlert);
    alert->makeKeyAndVisible();
    login->makeKeyAndVisible();
    // windowsOn lists back to front: login, made key last, still stacks below alert because level
    // outranks order.
    EXPECT_EQ(Window::windowsOn(loop), (std::vector<Window*>{main.get(), login.get(), alert.get()}))
        << "the alert level stays in front of a window made key later";
    EXPECT_TRUE(login->isKeyWindow());
    // Hiding the key window hands the key to the front-most visible window.
    login->setHidden(true);
    EXPECT_TRUE(alert->isKeyWindow()) << "the front-most visible window takes the key";
    // Releasing alert's last owner removes it from the loop, so main takes the key and the hidden
    // login still counts among the two windows.
    alert.reset();
    EXPECT_TRUE(main->isKeyWindow());
    EXPECT_EQ(Window::windowsOn(loop).size(), 2u);
}
