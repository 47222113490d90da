/*
 * Adds the bar button that leads to the account's own bookings. navBtn makes the button on its
 * first call. viewDidLoad wraps the button in a holder view for the right bar item, then runs the
 * shared list setup. Each tap pushes a new DVSuMyOrderVC.
 */
#include "platform_sdk/usercenter/DVSuOrderVC.h"

#include "oskit/ui/NavigationController.h"
#include "oskit/ui/NavigationItem.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVSuMyOrderVC.h"

using namespace oskit::ui;

DVSuOrderVC::DVSuOrderVC() : DVSuOrderListVC("游戏预约", DVPath::kBookings) {}

void DVSuOrderVC::viewDidLoad() {
    // The holder takes the button's 80×25 bounds. shared_from_this works here because the button
    // is owned by m_navBtn's shared_ptr.
    auto holder = std::make_shared<View>(navBtn().bounds());
    holder->addSubview(navBtn().shared_from_this());
    navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(holder));
    // The bar item is in place before the base setup sets the title and starts the first load.
    DVSuOrderListVC::viewDidLoad();
}

Button& DVSuOrderVC::navBtn() {
    if (!m_navBtn) {
        m_navBtn = std::make_shared<Button>(Rect(0, 0, 80, 25));
        m_navBtn->setTitle("我的预约");
        m_navBtn->setFont(Font::named("PingFangSC-Medium", 14));
        m_navBtn->setTitleColor(UIColorDVHex::colorWithHexString("#333333"));
        m_navBtn->addTarget(this, &DVSuOrderVC::onNavBtn, TouchUpInside);
    }
    return *m_navBtn;
}

void DVSuOrderVC::goToMyOrderVc() {
    // Without a navigation controller the tap does nothing; each tap pushes a fresh page.
    if (NavigationController* nav = navigationController()) {
        nav->pushViewController(std::make_shared<DVSuMyOrderVC>(), true);
    }
}
