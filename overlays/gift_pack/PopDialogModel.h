#pragma once

#include <cstdint>

#include "oskit/foundation/Value.h"

// One prize goods of a draw, as the reward pop-ups show it.
// Fields are named as the reply's keys; text and number fields hold the value as it came.
struct PopDialogModel {
    oskit::Value goods_id;
    oskit::Value goods_name;
    oskit::Value goods_num;
    oskit::Value icon;
    oskit::Value price;
    oskit::Value title;
    oskit::Value valuable;
    oskit::Value probability;

    static PopDialogModel PopDialogDict(const oskit::Value& entry);
};
