#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace oskit {

// What zlib said when a step failed: its return code and the stream's message (empty when none),
// and whether it was the stream's set-up that failed.
struct ZlibFailure {
    int code = 0;
    std::string message;
    bool duringSetUp = false;
};

// A gzip stream (deflate data in a gzip wrapper) of `bytes` at zlib's default level. None for
// empty input (failure code 0) or when zlib fails.
std::optional<std::string> gzipCompress(std::string_view bytes, ZlibFailure* failure = nullptr);

// The inflated bytes of a zlib or a gzip stream (the header tells which). None when the data is
// damaged or ends early, or when the output would pass `maxBytes`.
std::optional<std::string> inflateZlibOrGzip(std::string_view bytes, std::size_t maxBytes,
                                             ZlibFailure* failure = nullptr);

}  // namespace oskit
