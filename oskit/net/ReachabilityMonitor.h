#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/net/ReachabilitySource.h"

namespace oskit::net {

// The app's network reachability monitor: while monitoring it reports the status once, soon after
// it starts, and again on every change of the reading, always on its run loop.
class ReachabilityMonitor {
public:
    enum class Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using StatusCallback = std::function<void(Status status)>;

    // Watches `source` (owned); its changes must come on `loop`.
    ReachabilityMonitor(RunLoop& loop, std::unique_ptr<ReachabilitySource> source);
    ~ReachabilityMonitor();
    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

    // The process's monitor over the default-route watcher on the main run loop (made on first use).
    static ReachabilityMonitor& shared();

    // Unknown when the flags cannot be read; a reachable cellular link is WWAN, any other
    // reachable link Wi-Fi.
    static Status statusFromFlags(std::optional<std::uint32_t> flags);

    // Replaces the callback; it may stop or restart monitoring from inside.
    void setStatusCallback(StatusCallback callback);
    // Starts (or restarts) monitoring: the current status is reported at the loop's next turn.
    void startMonitoring();
    // No report reaches the callback after this, also none already queued.
    void stopMonitoring();
    bool isMonitoring() const { return m_state->monitoring; }

private:
    struct State {
        bool monitoring = false;
        std::uint64_t generation = 0;  // bumped by each start and stop; stale reports drop out
        StatusCallback callback;
    };
    void report(std::uint64_t generation, Status status);

    RunLoop& m_loop;
    std::unique_ptr<ReachabilitySource> m_source;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace oskit::net
