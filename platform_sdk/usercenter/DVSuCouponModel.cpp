#include "platform_sdk/usercenter/DVSuCouponModel.h"

using oskit::Value;

namespace {

std::string textOf(const Value& value) {
    return value.isString() || value.isNumber() ? value.description() : std::string();
}

}  // namespace

DVSuCouponModel DVSuCouponModel::fromValue(const Value& dictionary) {
    DVSuCouponModel model;
    model.gamename = textOf(dictionary["gamename"]);
    model.time = textOf(dictionary["time"]);
    model.cid = dictionary["cid"];
    model.coupon_money = textOf(dictionary["coupon_money"]);
    model.pay_money = textOf(dictionary["pay_money"]);
    model.is_get = textOf(dictionary["is_get"]);
    model.end_time = textOf(dictionary["end_time"]);
    return model;
}

bool DVSuCouponModel::claimed() const {
    return Value(is_get).boolValue();
}
