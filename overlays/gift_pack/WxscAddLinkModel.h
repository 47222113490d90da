#pragma once

#include <cstdint>

#include "oskit/foundation/Value.h"

// One reward tier of the unlimited-recharge activity (by recharge total or by online time).
// Fields are named as the reply's keys; text and number fields hold the value as it came.
struct WxscAddLinkModel {
    std::int32_t click = 0;
    std::int32_t id = 0;
    std::int32_t num = 0;
    oskit::Value title;
    std::int32_t val = 0;

    static WxscAddLinkModel WxscAddLinkDict(const oskit::Value& entry);
};
