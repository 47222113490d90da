#pragma once

#include <cstdint>

#include "oskit/foundation/Value.h"
#include "overlays/gift_pack/GoodsEntryFields.h"

// One goods or activity entry of the shop's lists (a time-limited pack row, a candidate item, a sponsorship
// goods, a resource gift or activity); item_goods_* hold a row's latest slot choice. Fields are named as the
// reply's keys; text and number fields hold the value as it came.
struct GroupModel : GoodsEntryFields {
    oskit::Value activity_id;
    oskit::Value item_goods_id;
    oskit::Value item_goods_name;
    oskit::Value item_goods_ico;
    oskit::Value item_goods_num;
    oskit::Value logo;
    std::int32_t item_goods_pooot = 0;
    std::int32_t is_free = 0;

    static GroupModel groupModelWithDict(const oskit::Value& entry);
};
