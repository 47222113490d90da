#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oskit/foundation/Value.h"

// One entry of the resource activity list. The ids are the integer readings of what came (0 for a
// missing, null or non-numeric value); the texts hold the value as it came, a number included.
// Keys the record has no field for are ignored.
struct ZygLeftModel {
    std::int32_t activity_id = 0;
    std::int32_t is_free = 0;
    oskit::Value logo;
    oskit::Value price;
    oskit::Value title;

    static ZygLeftModel ZygLeftDict(const oskit::Value& entry);
    // One record per dictionary in the list reply's data.list (none for an empty or missing list).
    static std::vector<ZygLeftModel> listOf(const oskit::Value& data);
    // The price read as a number, whether it came as a number or as decimal text ("6.00").
    double priceValue() const { return price.doubleValue(); }
    // An activity's price as both pavilion forms show it: exact money with two decimals ("6.00",
    // "6.50", "0.50"), the same for a number and for decimal text; "0.00" for no number.
    static std::string shownPrice(const oskit::Value& price);
};
