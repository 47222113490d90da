#pragma once

#include <cstdint>

#include "oskit/foundation/Value.h"

// One received gift goods of a claim reply's goodslist, as the reward pop-ups show it.
// Fields are named as the reply's keys; text and number fields hold the value as it came.
struct PopgiftModel {
    oskit::Value acttype;
    oskit::Value cpgoodsid;
    oskit::Value fixnum;
    oskit::Value flashtime;
    oskit::Value gameid;
    oskit::Value goodsid;
    oskit::Value goodsname;
    oskit::Value goodsnum;
    oskit::Value goodstype;
    oskit::Value icon;
    oskit::Value isbuy;
    oskit::Value isreceive;
    oskit::Value parentid;
    oskit::Value price;
    oskit::Value title;
    oskit::Value valuable;
    oskit::Value weight;

    static PopgiftModel PopgiftDict(const oskit::Value& entry);
};
