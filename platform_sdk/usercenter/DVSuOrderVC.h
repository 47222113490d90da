#pragma once

#include <memory>

#include "oskit/ui/Button.h"
#include "platform_sdk/usercenter/DVSuOrderListVC.h"

// The games open for booking; the right bar button leads to the account's own bookings.
class DVSuOrderVC : public DVSuOrderListVC {
public:
    DVSuOrderVC();

    // "我的预约", made on first use.
    oskit::ui::Button& navBtn();
    void goToMyOrderVc();

protected:
    void viewDidLoad() override;

private:
    void onNavBtn(oskit::ui::Control&) { goToMyOrderVc(); }

    std::shared_ptr<oskit::ui::Button> m_navBtn;
};
