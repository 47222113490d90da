#pragma once

#include <ctime>
#include <string>

namespace tavix::demo {

// The demo's made-up history is dated back from the moment the servers start, so that nothing it
// lists lies after the day the player looks at it.
inline constexpr std::time_t kDemoDay = 24 * 60 * 60;

// `time` as the player reads it, in local time ("2026-12-14 09:17" by default).
std::string demoTimeText(std::time_t time, const char* format = "%Y-%m-%d %H:%M");

}  // namespace tavix::demo
