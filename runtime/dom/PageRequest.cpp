/*
 * Builds the request for a page file, taking its overall deadline from the option when it is
 * positive.
 */
#include "runtime/dom/PageRequest.h"

#include <algorithm>

#include "runtime/core/NativeOptions.h"

namespace tavix {

RequestInfo pageRequest(const std::string& url, std::uint64_t idleTimeoutMs,
                        std::uint64_t defaultDeadlineMs) {
    RequestInfo info;
    info.url = url;
    info.type = GetToCache;
    info.binary = false;
    info.readWhole = true;
    info.timeout = idleTimeoutMs;
    const int deadline = getIntOption("loadingDeadline", 0);
    const std::uint64_t whole = deadline > 0 ? static_cast<std::uint64_t>(deadline) : defaultDeadlineMs;
    // With no option and no idle time-out, a script gets 600000 ms; an idle time-out of 900000
    // raises the whole limit to 900000.
    info.totalTimeout = std::max(whole, idleTimeoutMs);
    return info;
}

}  // namespace tavix
