#pragma once

#include <optional>
#include <string>
#include <string_view>

// gzip compression and decompression of the platform's request and reply bodies.
class qznLFCGzipUtillity {
public:
    // A gzip stream of `data`; none (with a log line) for empty input or when zlib fails.
    static std::optional<std::string> gzipData(std::string_view data);
    // The inflated bytes of a zlib or gzip stream; the (empty) input itself when it is empty; none
    // for damaged or truncated data, or output past 32 MiB. Nothing is logged.
    static std::optional<std::string> uncompressZippedData(std::string_view data);

    // Replies larger than this once inflated are refused.
    static constexpr std::size_t kMaxInflatedBytes = 32u << 20;
};
