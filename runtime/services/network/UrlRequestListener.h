#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

// What a caller of Network hears about one request, on the main thread: at most one onHeader, any
// number of onProgress, then exactly one of onSuccess, onError, onTimeout or onAbort, after which
// Network deletes the listener.
class UrlRequestListener {
public:
    virtual ~UrlRequestListener() = default;

    // File types: the response is in filePath.
    virtual void onSuccess(const std::string& url, const std::string& filePath) = 0;
    // Memory types: `bytes` is valid only during the call.
    virtual void onSuccess(const std::string& url, const std::uint8_t* bytes, size_t length, bool binary) = 0;
    // `json` is the download-result text of url, file path and HTTP status.
    virtual void onError(const std::string& json) = 0;
    virtual void onTimeout(const std::string& json) = 0;
    // The response head as a JSON object text; a 304 is reported as 200.
    virtual void onHeader(const std::string& headersJson, std::int32_t status) = 0;
    // File types of asynchronous requests, when the total is known.
    virtual void onProgress(std::int64_t loaded, std::int64_t total) {}
    virtual void onAbort() {}
};

}  // namespace tavix
