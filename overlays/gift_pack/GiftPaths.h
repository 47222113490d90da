#pragma once

// The game operator's paths of the gift-pack shop; the signed query follows the "?" directly.
namespace GiftPath {
inline constexpr const char* kOrderGift = "/v1/game/orderGift?";
inline constexpr const char* kTimeActInfo = "/v1/game/timeactinfo?";
inline constexpr const char* kSponsorActInfo = "/v1/game/sponsoractinfo?";
inline constexpr const char* kPurchaseLimitActList = "/v1/game/purchaseLimitActList?";
inline constexpr const char* kReceiveFreeGift = "/v1/game/receiveFreeGift?";
inline constexpr const char* kReceiveGift = "/v1/game/receiveGift?";
// The unlimited-recharge tab: its items, the tap report and the reward tiers.
inline constexpr const char* kInfinitePayActivity = "/v1/game/infinitepayactivity?";
inline constexpr const char* kUseInfinitePayClick = "/v1/game/useinfinitepayactivityclick?";
inline constexpr const char* kInfinitePayOnlineTime = "/v1/game/infinitepayactivityonlinetime?";
inline constexpr const char* kInfinitePayCumulativeAmount = "/v1/game/infinitepayactivitycumulativeamount?";
inline constexpr const char* kAddInfinitePayClick = "/v1/game/addinfinitepayactivityclick?";
inline constexpr const char* kAddAllInfinitePayClick = "/v1/game/addallinfinitepayactivityclick?";
}  // namespace GiftPath
