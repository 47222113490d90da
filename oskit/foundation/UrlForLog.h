#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace oskit {

// What a log line may say of a URL: scheme, host, port and path are kept for support, while the
// query's values, any "user:password@" and the fragment become "…" (games put their tokens, signs
// and session ids there). Control characters are written as %XX so a URL cannot forge log lines,
// and a result longer than kUrlForLogMaxBytes is cut and ends with "…". Never fails: text that is
// no URL is treated as a path with a query.
inline constexpr std::size_t kUrlForLogMaxBytes = 512;
std::string urlForLog(std::string_view url);

}  // namespace oskit
