#pragma once

#include "platform_sdk/usercenter/DVSuOrderListVC.h"

// The games this account has booked.
class DVSuMyOrderVC : public DVSuOrderListVC {
public:
    DVSuMyOrderVC();
};
