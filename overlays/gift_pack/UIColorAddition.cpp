/*
 * Turns bytes or hex text into colours, leaving hex parsing to the platform SDK's converter.
 */
#include "overlays/gift_pack/UIColorAddition.h"

#include "platform_sdk/core/UIColorDVHex.h"

oskit::ui::Color UIColorAddition::colorWithRed(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

oskit::ui::Color UIColorAddition::colorWithHexString(const std::string& text) {
    return UIColorDVHex::colorWithHexString(text);
}
