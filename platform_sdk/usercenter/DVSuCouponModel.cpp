/*
 * Reads one coupon row of a reply into a DVSuCouponModel and tells from its is_get text whether
 * the account has claimed it.
 */
#include "platform_sdk/usercenter/DVSuCouponModel.h"
#include "platform_sdk/usercenter/DVValueText.h"

using oskit::Value;

DVSuCouponModel DVSuCouponModel::fromValue(const oskit::ValueReader& dictionary) {
    DVSuCouponModel model;
    // A missing text field becomes an empty string, so the labels that are built from these fields
    // always get some text.
    model.gamename = dictionary.text("gamename").value_or("");
    model.time = dictionary.text("time").value_or("");
    model.cid = dictionary.textValue("cid");
    model.coupon_money = dictionary.text("coupon_money").value_or("");
    model.pay_money = dictionary.text("pay_money").value_or("");
    model.is_get = dictionary.text("is_get").value_or("");
    model.end_time = dictionary.text("end_time").value_or("");
    return model;
}

bool DVSuCouponModel::claimed() const {
    // is_get is held as text and judged by Value's boolean reading. The coupon page writes "1"
    // here after a successful claim, so that row then counts as claimed.
    return Value(is_get).boolValue();
}
