#include "platform_sdk/core/DVCouponsModel.h"

#include "platform_sdk/core/DVPayMoney.h"

namespace {
// "%@" of a value; absent stays absent.
oskit::Value asText(const oskit::Value& value) {
    return value.isAbsent() || value.isNull() ? oskit::Value() : oskit::Value(value.description());
}
}  // namespace

DVCouponsModel DVCouponsModel::initWithDictionary(const oskit::Value& dictionary) {
    DVCouponsModel model;
    if (!dictionary.isDictionary()) {
        return model;
    }
    model.gamename = dictionary["gamename"];
    model.cid = asText(dictionary["cid"]);
    model.coupon_name = dictionary["coupon_name"];
    model.pay_money = asText(dictionary["pay_money"]);
    model.coupon_money = asText(dictionary["coupon_money"]);
    model.av_time = dictionary["av_time"];
    model.av = dictionary["av"];
    model.gid = dictionary["gid"];
    return model;
}

const char* DVCouponsModel::kindText() const {
    return gid.integerValue() != 0 ? "专用券" : "通用券";
}

bool DVCouponsModel::hasAmounts() const {
    return DVPayMoney::shownMicros(coupon_money).has_value() && DVPayMoney::shownMicros(pay_money).has_value();
}
