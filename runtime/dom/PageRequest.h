#pragma once

#include <cstdint>
#include <string>

#include "runtime/services/network/RequestInfo.h"

namespace tavix {

// The whole download of the start page or one of its scripts may take this long by default
// (option "loadingDeadline", milliseconds). The idle time-out alone lets a server that sends a
// byte now and then hold the start screen for ever.
constexpr int kDefaultLoadingDeadlineMs = 120000;

// A GET of a page file into the download cache, read whole. `idleTimeoutMs` is the time without
// data before it times out (0: the network's default); the whole download must end within the
// option "loadingDeadline", or within the idle time-out when the game gave a longer one.
RequestInfo pageRequest(const std::string& url, std::uint64_t idleTimeoutMs = 0);

}  // namespace tavix
