#pragma once

// The game operator's paths of the gift-pack shop; the signed query follows the "?" directly.
namespace GiftPath {
inline constexpr const char* kOrderGift = "/v1/game/orderGift?";
}  // namespace GiftPath
