#pragma once

#include <cstdint>

// The pay styles of the platform's pay-way rows ("z").
namespace DVPayStyle {
inline constexpr std::int64_t kCoins = 1;
inline constexpr std::int64_t kVouchers = 4;
inline constexpr std::int64_t kProviderApp = 5;
inline constexpr std::int64_t kWebPage = 6;
inline constexpr std::int64_t kStarCoins = 10;
inline constexpr std::int64_t kProviderAppOther = 31;
inline constexpr std::int64_t kWebPageOther = 32;
}  // namespace DVPayStyle
