#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace oskit {

// How much of a URL a log line names.
enum class UrlLogDetail {
    // Scheme, host, port and path are kept for support, while the query's values, any
    // "user:password@" and the fragment become "…" (games put their tokens, signs and session ids
    // there). Text that is no URL is treated as a path with a query.
    Path,
    // Links handed to and from other apps: "scheme://host[:port]" of an http(s) URL, only
    // "scheme:" of any other (its "host" may be names or passwords), "(no scheme)" without one; the
    // scheme in lower case, the user information left out.
    Origin,
};

// What a log line may say of a URL. Control characters are written as %XX so a URL cannot forge
// log lines, and a result longer than kUrlForLogMaxBytes is cut and ends with "…". Never fails.
inline constexpr std::size_t kUrlForLogMaxBytes = 512;
std::string urlForLog(std::string_view url, UrlLogDetail detail = UrlLogDetail::Path);

}  // namespace oskit
