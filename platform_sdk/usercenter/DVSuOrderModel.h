#pragma once

#include <string>
#include <vector>

#include "oskit/foundation/Value.h"
#include "oskit/foundation/ValueReader.h"

// A game open for booking (or booked by this account) as the booking lists give it.
struct DVSuOrderModel {
    oskit::Value gid;  // reply key "id"
    std::string pic1;
    std::string welfare;
    std::string booking;
    // The discount the box app offers; empty when none.
    std::string box_discount;
    std::string downloadnum;
    std::string gamesize;
    std::string gamename;
    // Welfare tags; the rows show the first three.
    std::vector<std::string> fuli;

    static DVSuOrderModel fromValue(const oskit::ValueReader& dictionary);
};
