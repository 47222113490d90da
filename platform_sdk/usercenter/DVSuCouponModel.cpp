#include "platform_sdk/usercenter/DVSuCouponModel.h"
#include "platform_sdk/usercenter/DVValueText.h"

using oskit::Value;

DVSuCouponModel DVSuCouponModel::fromValue(const Value& dictionary) {
    DVSuCouponModel model;
    model.gamename = dvValueText(dictionary["gamename"]);
    model.time = dvValueText(dictionary["time"]);
    model.cid = dictionary["cid"];
    model.coupon_money = dvValueText(dictionary["coupon_money"]);
    model.pay_money = dvValueText(dictionary["pay_money"]);
    model.is_get = dvValueText(dictionary["is_get"]);
    model.end_time = dvValueText(dictionary["end_time"]);
    return model;
}

bool DVSuCouponModel::claimed() const {
    return Value(is_get).boolValue();
}
