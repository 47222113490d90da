#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavix {

class HttpTask;
struct RequestInfo;

// One download into the cache that several identical asynchronous requests wait for: the first
// request's task carries the transfer, the later ones (joiners) start none and hear its response
// head, progress and final event as the first one does (from the time they joined). The transfer
// is stopped only once no request waits for it.
struct SharedDownload {
    std::string key;
    std::weak_ptr<HttpTask> leader;
    std::vector<std::weak_ptr<HttpTask>> joiners;
    // The first request was aborted while others still waited; its transfer runs on for them.
    bool leaderLeft = false;
};

// The text that tells whether two requests would get the same answer from one download, or none
// when the request must download on its own (only plain GETs into the cache are shared).
std::optional<std::string> sharedDownloadKey(const RequestInfo& info);

}  // namespace tavix
