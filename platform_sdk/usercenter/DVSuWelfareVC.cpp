#include "platform_sdk/usercenter/DVSuWelfareVC.h"

#include <cmath>

#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/NavigationBar.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/NavigationItem.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/core/UIImageDVColor.h"
#include "platform_sdk/usercenter/DVActivityVC.h"
#include "platform_sdk/usercenter/DVGiftVC.h"
#include "platform_sdk/usercenter/DVServerVC.h"
#include "platform_sdk/usercenter/DVSuPtbVC.h"
#include "platform_sdk/usercenter/DVUserCentreExit.h"
#include "platform_sdk/usercenter/DVWelfareVC.h"

using namespace oskit::ui;

namespace {

constexpr double kStripHeight = 36;
constexpr double kStripGap = 21;

// A child of the storyboard; a page not built into this SDK yet is an empty one.
std::shared_ptr<ViewController> child(const char* identifier) {
    std::shared_ptr<ViewController> made = InterfaceRegistry::shared().instantiateController("DVSuTabBarVC", identifier);
    return made ? made : std::make_shared<ViewController>();
}

}  // namespace

void DVSuWelfareVC::registerInterfaces() {
    DVWelfareVC::registerInterfaces();
    DVActivityVC::registerInterfaces();
    DVGiftVC::registerInterfaces();
    DVServerVC::registerInterfaces();
    DVSuPtbVC::registerInterfaces();
}

bool DVSuWelfareVC::notched() {
    Window* key = Window::keyWindow();
    return key && key->safeAreaInsets().bottom > 0;
}

double DVSuWelfareVC::barOffset() {
    NavigationController* navigation = navigationController();
    return navigation && !navigation->isNavigationBarHidden() ? NavigationBar::kHeight : 0;
}

double DVSuWelfareVC::screenHeight() {
    Window* key = Window::keyWindow();
    return key ? key->bounds().size.height : Screen::main().size().height;
}

void DVSuWelfareVC::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
}

void DVSuWelfareVC::initUI() {
    setTitle("福利");
    navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(backBtn().shared_from_this()));
    view().setBackgroundColor(UIColorDVHex::colorWithHexString("#F9F9F9"));
    view().addSubview(topView().shared_from_this());
    addVcs();
    view().addSubview(scrollView().shared_from_this());
}

void DVSuWelfareVC::addVcs() {
    // The activity list is made in code, the others come from the storyboard.
    for (const char* identifier : {DVWelfareVC::kIdentifier, "DVActivityVC", "DVGiftVC", DVServerVC::kIdentifier}) {
        m_children.push_back(child(identifier));
        addChild(m_children.back());
    }
}

Button& DVSuWelfareVC::backBtn() {
    if (!m_backBtn) {
        m_backBtn = std::make_shared<Button>(Rect(0, 0, 25, 25));
        m_backBtn->setImage(UIImageDVColor::sdkImageNamed("DV_nav_back.png"));
        m_backBtn->addTarget(this, &DVSuWelfareVC::onBack, TouchUpInside);
    }
    return *m_backBtn;
}

View& DVSuWelfareVC::topView() {
    if (!m_topView) {
        const double width = view().bounds().size.width - 64;
        const double y = (notched() ? kNotchedStripY : kStripY) - barOffset();
        m_topView = std::make_shared<View>(Rect(32, y, width, kStripHeight));
        m_topView->setBackgroundColor(Color::white());
        m_topView->setBorder(1, UIColorDVHex::colorWithHexString(kAccent));
        m_topView->setCornerRadius(18);
        m_topView->setClipsToBounds(true);
        const double quarter = width / kTitles.size();
        for (std::size_t i = 0; i < kTitles.size(); ++i) {
            auto button = std::make_shared<Button>(Rect(quarter * static_cast<double>(i), 0, quarter, kStripHeight));
            button->setTag(kFirstTitleTag + static_cast<int>(i));
            button->setTitle(kTitles[i]);
            button->setFont(Font::system(14));
            button->setTitleColor(UIColorDVHex::colorWithHexString("#333333"));
            button->setTitleColor(Color::white(), Selected);
            button->setBackgroundImage(UIImageDVColor::imageWithColor(Color::white()));
            button->setBackgroundImage(UIImageDVColor::imageWithColor(UIColorDVHex::colorWithHexString(kAccent)),
                                       Selected);
            button->addTarget(this, &DVSuWelfareVC::doBtnClick, TouchUpInside);
            m_topView->addSubview(button);
        }
        m_nowBtn = &titleButton(kFirstTitleTag);
        m_nowBtn->setSelected(true);
    }
    return *m_topView;
}

Button& DVSuWelfareVC::titleButton(int tag) {
    return dynamic_cast<Button&>(*topView().viewWithTag(tag));
}

ScrollView& DVSuWelfareVC::scrollView() {
    if (!m_scrollView) {
        const Size size = view().bounds().size;
        const double top = topView().frame().maxY() + kStripGap;
        // Down to the tab bar's top on the screen.
        const double bottom = screenHeight() - barOffset() - (notched() ? kNotchedTabBarReserve : kTabBarReserve);
        m_scrollView = std::make_shared<ScrollView>(Rect(0, top, size.width, std::max(0.0, bottom - top)));
        m_scrollView->setContentSize({size.width * static_cast<double>(kTitles.size()), 0});
        m_scrollView->setPagingEnabled(true);
        m_scrollView->setBounces(false);
        m_scrollView->setShowsHorizontalScrollIndicator(false);
        m_scrollView->setBackgroundColor(Color::clear());
        m_scrollView->setDelegate(this);
        scrollViewDidEndScrollingAnimation(*m_scrollView);
    }
    return *m_scrollView;
}

void DVSuWelfareVC::scrollViewDidEndScrollingAnimation(ScrollView& scroll) {
    const Size size = scroll.bounds().size;
    if (size.width <= 0) {
        return;
    }
    const double offset = scroll.contentOffset().x;
    const long index = std::lround(offset / size.width);
    if (index < 0 || index >= static_cast<long>(m_children.size())) {
        return;
    }
    ViewController& page = *m_children[static_cast<std::size_t>(index)];
    if (page.isViewLoaded()) {
        return;
    }
    page.view().setFrame(Rect(offset, 0, size.width, size.height));
    scroll.addSubview(page.viewPtr());
}

void DVSuWelfareVC::scrollViewDidEndDecelerating(ScrollView& scroll) {
    scrollViewDidEndScrollingAnimation(scroll);
    const double width = scroll.bounds().size.width;
    if (width <= 0) {
        return;
    }
    const long index = std::lround(scroll.contentOffset().x / width);
    if (index >= 0 && index < static_cast<long>(kTitles.size())) {
        doBtnClick(titleButton(kFirstTitleTag + static_cast<int>(index)));
    }
}

void DVSuWelfareVC::doBtnClick(Control& sender) {
    auto& button = dynamic_cast<Button&>(sender);
    if (&button == m_nowBtn) {
        return;
    }
    button.setSelected(true);
    m_nowBtn->setSelected(false);
    m_nowBtn = &button;
    ScrollView& scroll = scrollView();
    const Point target{scroll.bounds().size.width * (button.tag() - kFirstTitleTag), scroll.contentOffset().y};
    scroll.setContentOffset(target, true);
}

void DVSuWelfareVC::goBack() {
    DVUserCentreExit::closeFrom(*this);
}
