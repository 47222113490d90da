#pragma once

#include <array>
#include <cstdint>

#include "oskit/foundation/Value.h"
#include "overlays/gift_pack/GoodsEntryFields.h"

// An item chosen for one slot of a three-item pack row; empty until a pick.
struct SlotChoice {
    oskit::Value goodsid;
    oskit::Value goodsname;
    oskit::Value icon;
    oskit::Value goodsnum;
    bool isEmpty() const { return goodsid.isAbsent(); }
};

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

    // The row's choices for slots 1 to 3: the row keeps them all, so a cell that shows the row
    // again (reused, or after a reload) shows and orders what this row chose.
    std::array<SlotChoice, 3> item_slots;

    static GroupModel groupModelWithDict(const oskit::Value& entry);

    // Puts `picked` into slot 1, 2 or 3 and writes it as the latest choice (item_goods_*). False,
    // changing nothing, for any other slot.
    bool chooseItem(std::int32_t slot, const GroupModel& picked);
};
