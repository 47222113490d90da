/*
 * Builds a tab with a rounded strip of title buttons over a horizontally paged scroll view that
 * holds one child page per title. The strip, scroll view and back button are each made on first
 * use. viewDidLoad makes the children once, before the scroll view. When scrolling settles,
 * scrollViewDidEndScrollingAnimation adds the resting page's view. A title tap in doBtnClick
 * scrolls to that page, and a finished swipe chooses the matching title through the same method.
 */
#include "platform_sdk/usercenter/DVSuSegmentedVC.h"

#include <cmath>

#include "oskit/ui/NavigationBar.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/NavigationItem.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVUserCentreExit.h"

using namespace oskit::ui;

namespace {
// Vertical space between the strip's bottom and the paged area's top.
constexpr double kStripGap = 21;
}  // namespace

DVSuSegmentedVC::DVSuSegmentedVC(std::string title, std::vector<std::string> titles)
    : m_title(std::move(title)), m_titles(std::move(titles)) {}

bool DVSuSegmentedVC::notched() {
    // With no key window this gives false, so the un-notched constants are used.
    Window* key = Window::keyWindow();
    return key && key->safeAreaInsets().bottom > 0;
}

double DVSuSegmentedVC::barOffset() {
    NavigationController* navigation = navigationController();
    // The layout constants are measured from the screen's top, so the bar's height is taken off
    // when the page's view starts under a visible bar.
    return navigation && !navigation->isNavigationBarHidden() ? NavigationBar::kHeight : 0;
}

double DVSuSegmentedVC::screenHeight() {
    Window* key = Window::keyWindow();
    // Falls back to the main screen's height while there is no key window.
    return key ? key->bounds().size.height : Screen::main().size().height;
}

void DVSuSegmentedVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(m_title);
    navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(backBtn().shared_from_this()));
    view().setBackgroundColor(UIColorDVHex::colorWithHexString("#F9F9F9"));
    view().addSubview(topView().shared_from_this());
    // This loop must come before scrollView() at the end: making the scroll view loads page 0 from
    // m_children, which would still be empty if the order were swapped.
    for (auto& child : makeChildren()) {
        // A child that could not be made (its scene is not registered, which the registry logs)
        // leaves its place empty.
        if (child) {
            addChild(child);
        }
        // Null children are kept as well, so index i still matches title i and page i.
        m_children.push_back(std::move(child));
    }
    view().addSubview(scrollView().shared_from_this());
}

Button& DVSuSegmentedVC::backBtn() {
    if (!m_backBtn) {
        m_backBtn = std::make_shared<Button>(Rect(0, 0, 25, 25));
        m_backBtn->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back.png"));
        m_backBtn->addTarget(this, &DVSuSegmentedVC::onBack, TouchUpInside);
    }
    return *m_backBtn;
}

View& DVSuSegmentedVC::topView() {
    if (!m_topView) {
        // For example, a notched screen with no navigation bar puts the strip's top at 109, and an
        // un-notched one at 85.
        const double y = (notched() ? kNotchedStripY : kStripY) - barOffset();
        m_topView = std::make_shared<View>(stripFrame(view().bounds().size.width, y));
        m_topView->setBackgroundColor(Color::white());
        m_topView->setBorder(1, UIColorDVHex::colorWithHexString(kAccent));
        m_topView->setCornerRadius(18);
        m_topView->setClipsToBounds(true);
        // The strip is split equally, so a 240-wide strip with two titles gives buttons at x 0 and
        // 120, each 120 wide. Having no titles gives 0 instead of dividing by zero.
        const double share = m_titles.empty() ? 0 : m_topView->bounds().size.width / static_cast<double>(m_titles.size());
        for (std::size_t i = 0; i < m_titles.size(); ++i) {
            auto button = std::make_shared<Button>(Rect(share * static_cast<double>(i), 0, share, kStripHeight));
            // The tag is 10 + i. doBtnClick turns it back into the page index as tag -
            // kFirstTitleTag.
            button->setTag(kFirstTitleTag + static_cast<int>(i));
            button->setTitle(m_titles[i]);
            button->setFont(Font::system(14));
            button->setTitleColor(UIColorDVHex::colorWithHexString("#333333"));
            button->setTitleColor(Color::white(), Selected);
            button->setBackgroundImage(UIImageDVColor::imageWithColor(Color::white()));
            button->setBackgroundImage(UIImageDVColor::imageWithColor(UIColorDVHex::colorWithHexString(kAccent)),
                                       Selected);
            button->addTarget(this, &DVSuSegmentedVC::doBtnClick, TouchUpInside);
            m_topView->addSubview(button);
        }
        // The first title starts chosen. With no titles, m_nowBtn stays null.
        if (!m_titles.empty()) {
            m_nowBtn = &titleButton(kFirstTitleTag);
            m_nowBtn->setSelected(true);
        }
    }
    return *m_topView;
}

Button& DVSuSegmentedVC::titleButton(int tag) {
    // The reference cast requires the view tagged kFirstTitleTag + index to be a Button.
    return dynamic_cast<Button&>(*topView().viewWithTag(tag));
}

ScrollView& DVSuSegmentedVC::scrollView() {
    if (!m_scrollView) {
        const Size size = view().bounds().size;
        // For example, an un-notched screen with no bar gives 85 + 36 + 21 = 142.
        const double top = topView().frame().maxY() + kStripGap;
        // Down to the tab bar's top on the screen.
        const double bottom = screenHeight() - barOffset() - (notched() ? kNotchedTabBarReserve : kTabBarReserve);
        // On a 667-high un-notched screen with no bar, bottom is 667 - 49 = 618, so the height is
        // 618 - 142 = 476. The max keeps the height from going negative.
        m_scrollView = std::make_shared<ScrollView>(Rect(0, top, size.width, std::max(0.0, bottom - top)));
        // One view width per title, so each paging step moves exactly one child.
        m_scrollView->setContentSize({size.width * static_cast<double>(m_titles.size()), 0});
        m_scrollView->setPagingEnabled(true);
        m_scrollView->setBounces(false);
        m_scrollView->setShowsHorizontalScrollIndicator(false);
        m_scrollView->setBackgroundColor(Color::clear());
        m_scrollView->setDelegate(this);
        // No scroll has ended yet, so this call places the child at offset 0 by hand.
        scrollViewDidEndScrollingAnimation(*m_scrollView);
    }
    return *m_scrollView;
}

void DVSuSegmentedVC::scrollViewDidEndScrollingAnimation(ScrollView& scroll) {
    const Size size = scroll.bounds().size;
    // A zero width would divide by zero in the index below.
    if (size.width <= 0) {
        return;
    }
    const double offset = scroll.contentOffset().x;
    // Rounds to the nearest page: an offset of 375 with a width of 375 gives index 1.
    const long index = std::lround(offset / size.width);
    if (index < 0 || index >= static_cast<long>(m_children.size())) {
        return;
    }
    const std::shared_ptr<ViewController>& child = m_children[static_cast<std::size_t>(index)];
    // A null child is skipped, and a child whose view is already loaded is left alone, so a view
    // is not added again.
    if (!child || child->isViewLoaded()) {
        return;
    }
    ViewController& page = *child;
    // x equal to the offset puts the page in its own slot of the content.
    page.view().setFrame(Rect(offset, 0, size.width, size.height));
    scroll.addSubview(page.viewPtr());
}

void DVSuSegmentedVC::scrollViewDidEndDecelerating(ScrollView& scroll) {
    // The page is loaded first, and then the strip is brought in line with where the swipe came to
    // rest.
    scrollViewDidEndScrollingAnimation(scroll);
    const double width = scroll.bounds().size.width;
    if (width <= 0) {
        return;
    }
    const long index = std::lround(scroll.contentOffset().x / width);
    if (index >= 0 && index < static_cast<long>(m_titles.size())) {
        // If that title is already chosen, doBtnClick returns at once and nothing scrolls.
        doBtnClick(titleButton(kFirstTitleTag + static_cast<int>(index)));
    }
}

void DVSuSegmentedVC::doBtnClick(Control& sender) {
    auto& button = dynamic_cast<Button&>(sender);
    // Tapping the chosen title does nothing, so the page is not scrolled again.
    if (&button == m_nowBtn) {
        return;
    }
    button.setSelected(true);
    if (m_nowBtn) {
        m_nowBtn->setSelected(false);
    }
    m_nowBtn = &button;
    ScrollView& scroll = scrollView();
    // x is the width times the page index, so tag 11 at width 375 gives 375. The vertical offset
    // is kept.
    const Point target{scroll.bounds().size.width * (button.tag() - kFirstTitleTag), scroll.contentOffset().y};
    scroll.setContentOffset(target, true);
}

void DVSuSegmentedVC::goBack() {
    DVUserCentreExit::closeFrom(*this);
}
