#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "oskit/net/ReachabilitySource.h"

namespace tavix {

// 0 not reachable, 1 over the cellular network, 2 otherwise; from the platform's flag bits.
std::int32_t statusFromReachabilityFlags(std::uint32_t flags);

// Watches whether the internet can be reached and over which kind of link; one per process. The
// change callback runs on the main run loop and only on changes, never with the first status.
class NetworkStateListener {
public:
    using ChangeCallback = std::function<void(std::int64_t status)>;

    // Makes the process-wide listener (replacing an earlier one) over `source`, or over the
    // default-route watcher on the main run loop when none is given.
    static NetworkStateListener* create(std::unique_ptr<oskit::net::ReachabilitySource> source = nullptr);
    static NetworkStateListener* get(NetworkStateListener* listener) { return listener; }
    static void noopDeleter(NetworkStateListener*) {}
    // The process-wide listener's status; 0 without one.
    static std::int32_t getStatus();
    static void setChangeCallback(ChangeCallback callback);
    // "NotReachable", "ReachableViaWWAN" or "ReachableViaWiFi".
    static const char* statusText(std::int64_t status);

    ~NetworkStateListener();

private:
    explicit NetworkStateListener(std::unique_ptr<oskit::net::ReachabilitySource> source);
    void onFlags(std::uint32_t flags);

    ChangeCallback m_changeCallback;
    std::atomic<std::int32_t> m_status{0};
    std::unique_ptr<oskit::net::ReachabilitySource> m_source;
};

}  // namespace tavix
