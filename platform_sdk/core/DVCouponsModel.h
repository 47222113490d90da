#pragma once

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// One coupon of the coupon list reply. Texts are kept as the reply wrote them; the id, the order
// amount from which it applies and its value are written as text ("%@": a number becomes its
// decimal text). A coupon without an id keeps none, so an order made with it carries no "cid".
struct DVCouponsModel {
    oskit::Value gamename;
    oskit::Value cid;
    oskit::Value coupon_name;
    oskit::Value pay_money;
    oskit::Value coupon_money;
    // Validity text.
    oskit::Value av_time;
    // "1": usable for this order.
    oskit::Value av;
    // Non-zero: bound to one game.
    oskit::Value gid;

    // Anything but a dictionary gives an empty coupon (never usable). A member of another type
    // (a list for a text, a text for "gid") is left out and refuses the reader.
    static DVCouponsModel initWithDictionary(const oskit::ValueReader& dictionary);
    bool isUsable() const { return av.description() == "1"; }
    // Both amounts are money as sent: only then can the price after the coupon be shown.
    bool hasAmounts() const;
    // "专用券" for a coupon bound to one game, else "通用券".
    const char* kindText() const;
};
