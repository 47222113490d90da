#pragma once

#include <cstdint>
#include <optional>

#include "oskit/foundation/Value.h"

// One sponsor-privilege activity: the activity_info of an entry of the privilege list. Text fields
// hold the value as it came (a number stays a number; readers convert); rootlist holds the main
// goods and sublist the daily goods. Keys the record has no field for are ignored.
struct ZztqModel {
    oskit::Value activity_id;
    oskit::Value activity_intro;
    oskit::Value count_down_minute;
    oskit::Value count_down_start;
    oskit::Value end_time;
    oskit::Value is_buy;
    oskit::Value is_free;
    oskit::Value is_receive;
    oskit::Value rootlist;
    oskit::Value sublist;
    oskit::Value logo;
    oskit::Value price;
    oskit::Value title;
    oskit::Value turntable_num;

    static ZztqModel ZztqDict(const oskit::Value& activityInfo);

    // The main goods (rootlist entry 0: goodsid, price, goodsname, icon, goodsnum), or nothing when
    // the activity lists none: such a row shows no prize and cannot be ordered.
    std::optional<oskit::Value> mainGoods() const;
    // The buy and claim flags and the end (Unix seconds), read as integers.
    std::int32_t isBuy() const { return is_buy.intValue(); }
    std::int32_t isReceive() const { return is_receive.intValue(); }
    std::int64_t endTime() const { return end_time.integerValue(); }
};
