/*
 * Builds one coupon from a reply dictionary through the reader. The id and both amounts pass
 * through asText, the other texts are kept as read, and gid is stored as an integer. kindText and
 * hasAmounts then read those fields.
 */
#include "platform_sdk/core/DVCouponsModel.h"

#include "platform_sdk/core/DVPayMoney.h"

namespace {
// "%@" of a value; absent stays absent.
oskit::Value asText(const oskit::Value& value) {
    // Null is treated like absent too, so a null cid gives no cid, while the number 5 gives "5".
    return value.isAbsent() || value.isNull() ? oskit::Value() : oskit::Value(value.description());
}
}  // namespace

DVCouponsModel DVCouponsModel::initWithDictionary(const oskit::ValueReader& dictionary) {
    DVCouponsModel model;
    if (!dictionary.value().isDictionary()) {
        return model;
    }
    model.gamename = dictionary.textValue("gamename");
    model.cid = asText(dictionary.textValue("cid"));
    model.coupon_name = dictionary.textValue("coupon_name");
    model.pay_money = asText(dictionary.textValue("pay_money"));
    model.coupon_money = asText(dictionary.textValue("coupon_money"));
    model.av_time = dictionary.textValue("av_time");
    model.av = dictionary.textValue("av");
    const std::optional<std::int64_t> gid = dictionary.wholeNumber("gid");
    // When wholeNumber gives none, gid is left absent.
    model.gid = gid ? oskit::Value(static_cast<long long>(*gid)) : oskit::Value();
    return model;
}

const char* DVCouponsModel::kindText() const {
    return gid.integerValue() != 0 ? "专用券" : "通用券";
}

bool DVCouponsModel::hasAmounts() const {
    return DVPayMoney::shownMicros(coupon_money).has_value() &&
           DVPayMoney::shownMicros(pay_money).has_value();
}
