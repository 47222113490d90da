#pragma once

#include <cstdint>
#include <string>

#include "oskit/foundation/Value.h"

// What a wheel's reply shows besides its prizes.
namespace TurntableInfo {

// The winners box: every win_list entry's title followed by one blank and a line feed; empty when
// the list is missing or empty.
std::string winnersText(const oskit::Value& winList);

// The chest's fill on its 160-point track: `y` is the fill's top (160 empty, 0 full) and `full`
// whether the chest can be claimed (its badge shows). A target of 0 counts as reached.
struct Chest {
    std::int32_t y = 160;
    bool full = false;
};
Chest chest(std::int32_t target, std::int32_t played);

// The text of the chest's counts: target first, "30 / 12".
std::string chestText(std::int32_t target, std::int32_t played);

}  // namespace TurntableInfo
