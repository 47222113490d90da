#pragma once

#include <cstdint>

#include "oskit/foundation/Value.h"

// One goods entry of a purchase-limited pack.
// Fields are named as the reply's keys; text and number fields hold the value as it came.
struct XglbItemModel {
    oskit::Value goodsname;
    oskit::Value goodsnum;
    oskit::Value icon;
    oskit::Value goodsid;
    oskit::Value parentid;

    static XglbItemModel XglbItemDict(const oskit::Value& entry);
};
