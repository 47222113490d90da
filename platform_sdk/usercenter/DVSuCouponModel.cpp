#include "platform_sdk/usercenter/DVSuCouponModel.h"

using oskit::Value;

namespace {

std::string couponModelTextOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

}  // namespace

DVSuCouponModel DVSuCouponModel::fromValue(const Value& dictionary) {
    DVSuCouponModel model;
    model.gamename = couponModelTextOf(dictionary["gamename"]);
    model.time = couponModelTextOf(dictionary["time"]);
    model.cid = dictionary["cid"];
    model.coupon_money = couponModelTextOf(dictionary["coupon_money"]);
    model.pay_money = couponModelTextOf(dictionary["pay_money"]);
    model.is_get = couponModelTextOf(dictionary["is_get"]);
    model.end_time = couponModelTextOf(dictionary["end_time"]);
    return model;
}

bool DVSuCouponModel::claimed() const {
    return Value(is_get).boolValue();
}
