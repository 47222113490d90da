#pragma once

#include <string>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// A coupon of this game as the coupon replies give it: an amount off, the least payment it applies
// to and its validity; `is_get` tells whether this account has claimed it.
struct DVSuCouponModel {
    std::string gamename;
    std::string time;
    oskit::Value cid;
    std::string coupon_money;
    std::string pay_money;
    std::string is_get;
    std::string end_time;

    static DVSuCouponModel fromValue(const oskit::ValueReader& dictionary);
    bool claimed() const;
};
