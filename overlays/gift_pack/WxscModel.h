#pragma once

#include <cstdint>

#include "oskit/foundation/Value.h"

// One item of the unlimited-recharge shop.
// Fields are named as the reply's keys; text and number fields hold the value as it came.
struct WxscModel {
    std::int32_t click = 0;
    std::int32_t num = 0;
    std::int32_t id = 0;
    std::int32_t price = 0;

    static WxscModel WxscDict(const oskit::Value& entry);
};
