/*
 * Turns a price into the order's money text, falling back to "0.00" when Money cannot read it.
 */
#include "overlays/gift_pack/GiftPrice.h"

#include "channel_sdk/Money.h"

namespace GiftPrice {

std::string orderAmount(const oskit::Value& price) {
    const std::optional<Money> money = Money::fromValue(price);
    return money ? money->text() : "0.00";
}

}  // namespace GiftPrice
