#pragma once

// The request paths of the game operator's server; the signed query follows the "?" directly.
namespace QYPath {
inline constexpr const char* kGameInit = "/v1/game/init?";
inline constexpr const char* kChannelLogin = "/v1/user/channelLogin?";
inline constexpr const char* kCreateOrder = "/v1/order/createOrder?";
inline constexpr const char* kUploadRole = "/v1/game/upRole?";
inline constexpr const char* kUserLogin = "/v1/user/login?";
}  // namespace QYPath
