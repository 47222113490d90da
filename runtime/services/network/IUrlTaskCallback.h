#pragma once

#include <cstdint>
#include <string>

#include "runtime/services/cache/HttpResponseHeader.h"

namespace tavix {

class HttpTask;

// The outcome of one transfer attempt, as Network acts on it.
enum class TaskResult : std::int32_t {
    Done = 0,
    Redirected = 1,
    TimedOut = 2,
    Failed = 3,
    Aborted = 4,
};

// How a task reports to Network; called on the network thread.
class IUrlTaskCallback {
public:
    virtual ~IUrlTaskCallback() = default;
    virtual void onHeader(std::string headersJson, std::int32_t status) = 0;
    virtual void saveHeaders(const std::string& filePath, const HttpResponseHeader& headers,
                             std::int32_t status) = 0;
    // Whether a completed download without an explicit save path must leave its cached file as it
    // is (the cache keeps a good copy over an error body).
    virtual bool keepsCachedCopy(const std::string& filePath, std::int32_t status) = 0;
    virtual void onProgress(std::int64_t loaded, std::int64_t total) = 0;
    virtual void onComplete(TaskResult result, HttpTask* task) = 0;
};

}  // namespace tavix
