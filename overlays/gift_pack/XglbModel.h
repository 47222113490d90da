#pragma once

#include <cstdint>

#include "oskit/foundation/Value.h"

// One purchase-limited pack; endtime is in seconds, or milliseconds when above 10^11.
// Fields are named as the reply's keys; text and number fields hold the value as it came.
struct XglbModel {
    // An end time above this is in milliseconds.
    static constexpr std::int64_t kMillisecondsAbove = 100'000'000'000;

    oskit::Value headtitle;
    std::int64_t endtime = 0;
    oskit::Value acttype;
    std::int32_t activity_id = 0;
    oskit::Value intro;
    oskit::Value name;
    oskit::Value isbuy;
    oskit::Value isreceive;
    oskit::Value title;
    oskit::Value price;
    oskit::Value root_goods_id;
    oskit::Value root_goods_name;
    oskit::Value root_goods_num;
    oskit::Value root_goods_desc;
    // The goods entries (an array), or nothing.
    oskit::Value goods_list;

    static XglbModel XglbWithDict(const oskit::Value& entry);

    // The pack's end time in seconds (a millisecond value is read as such).
    std::int64_t endSeconds() const;
    // Seconds from `nowSeconds` to the end, never below 0.
    std::int64_t secondsLeft(std::int64_t nowSeconds) const;
};
