#pragma once

#include "oskit/foundation/Value.h"
#include "overlays/gift_pack/GoodsEntryFields.h"

// One received gift goods of a claim reply's goodslist, as the reward pop-ups show it.
struct PopgiftModel : GoodsEntryFields {
    static PopgiftModel PopgiftDict(const oskit::Value& entry);
};
