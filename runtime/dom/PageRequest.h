#pragma once

#include <cstdint>
#include <string>

#include "runtime/services/network/RequestInfo.h"

namespace tavix {

// How long the whole download of the start page, and of one of its scripts, may take unless the
// option "loadingDeadline" (milliseconds) says otherwise. The idle time-out alone lets a server
// that sends a byte now and then hold the start screen for ever. A page is small; a script may
// be a game's whole code on a slow link, so it gets longer.
constexpr std::uint64_t kStartPageDeadlineMs = 120000;
constexpr std::uint64_t kPageScriptDeadlineMs = 600000;

// A GET of a page file into the download cache, read whole. `idleTimeoutMs` is the time without
// data before it times out (0: the network's default); the whole download must end within the
// option "loadingDeadline", else `defaultDeadlineMs`, or within the idle time-out when the game
// gave a longer one.
RequestInfo pageRequest(const std::string& url, std::uint64_t idleTimeoutMs, std::uint64_t defaultDeadlineMs);

}  // namespace tavix
