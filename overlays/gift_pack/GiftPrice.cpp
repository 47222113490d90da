#include "overlays/gift_pack/GiftPrice.h"

#include "channel_sdk/Money.h"

namespace GiftPrice {

std::string orderAmount(const oskit::Value& price) {
    const std::optional<Money> money = Money::fromValue(price);
    return money ? money->text() : "0.00";
}

std::string shownAmount(const oskit::Value& price) {
    std::string text = orderAmount(price);
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

}  // namespace GiftPrice
