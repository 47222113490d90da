/*
 * Paths of the resource pavilion's ten requests to the operator's server. Each ends in "?" so that
 * the signed query is appended straight after it. PavilionReplies keys its reply shapes on these
 * same constants, so a path and the check of its reply stay paired.
 */
#pragma once

// The resource pavilion's requests to the game operator's server; the signed query follows the "?".
namespace PavilionPath {
// Both PavilionRequests and PavilionReplies use these pointers. The reply check matches a reply to
// its shape by this same path.
inline constexpr const char* kSourceActList = "/v1/game/sourceActList?";
inline constexpr const char* kSourceActInfo = "/v1/game/sourceActInfo?";
inline constexpr const char* kReceiveSourceGift = "/v1/game/receiveSourceGift?";
inline constexpr const char* kWelfareTurntableActInfo = "/v1/game/welfareTurntableActInfo?";
inline constexpr const char* kWelfareTurntablePlay = "/v1/game/welfareTurntablePlay?";
inline constexpr const char* kSuperTurntableActInfo = "/v1/game/superTurntableActInfo?";
inline constexpr const char* kSuperTurntablePlay = "/v1/game/superTurntablePlay?";
inline constexpr const char* kReveiveSuperCumulativeReward = "/v1/game/reveiveSuperCumulativeReward?";
inline constexpr const char* kPrivilegeActList = "/v1/game/privilegeActList?";
inline constexpr const char* kReceivePrivilegeGift = "/v1/game/receivePrivilegeGift?";
}  // namespace PavilionPath
