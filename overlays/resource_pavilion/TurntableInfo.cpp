/*
 * Turns a wheel reply's winner list into the winners box text, and places the chest's fill on its
 * 160-point track from the target and the played count.
 */
#include "overlays/resource_pavilion/TurntableInfo.h"

#include "overlays/gift_pack/GiftBundle.h"

namespace TurntableInfo {

std::string winnersText(const oskit::Value& winList) {
    std::string text;
    if (!winList.isArray()) {
        return text;
    }
    for (const oskit::Value& entry : winList.array()) {
        text += entry["title"].description() + " \n";
    }
    return text;
}

Chest chest(std::int32_t target, std::int32_t played) {
    constexpr std::int64_t kTrack = 160;
    // 64-bit: a hostile count must not overflow the product.
    const std::int64_t step = target == 0 ? 0 : kTrack / target;
    std::int64_t y = kTrack - step * static_cast<std::int64_t>(played);
    if (y > kTrack) {
        y = 0;
    }
    Chest c;
    if (played < target) {
        c.full = false;
        c.y = static_cast<std::int32_t>(y < 0 ? 0 : y);
    } else {
        c.full = true;
        c.y = 0;
    }
    return c;
}

std::string chestText(std::int32_t target, std::int32_t played) {
    return std::to_string(target) + " / " + std::to_string(played);
}

}  // namespace TurntableInfo
