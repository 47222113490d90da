/*
 * Gives the account's own booking list its navigation title and request path; DVSuOrderListVC does
 * everything else.
 */
#include "platform_sdk/usercenter/DVSuMyOrderVC.h"

#include "platform_sdk/core/DVEndpoints.h"

DVSuMyOrderVC::DVSuMyOrderVC() : DVSuOrderListVC("我的预约", DVPath::kMyBookings) {}
