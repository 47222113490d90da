/*
 * Turns a source's flag readings into a Status for one callback. Changes arrive through the
 * handler that the constructor installs, and startMonitoring posts one reading of the current
 * flags. Both paths check `monitoring` in the shared State; the posted reading also checks the
 * generation, so a later stop or start drops it.
 */
#include "oskit/net/ReachabilityMonitor.h"

#include "oskit/net/DefaultRouteSource.h"

namespace oskit::net {

ReachabilityMonitor::ReachabilityMonitor(RunLoop& loop, std::unique_ptr<ReachabilitySource> source)
    : m_loop(loop), m_source(std::move(source)) {
    // The handler holds the State only weakly, so a change still queued after the monitor is gone
    // does nothing.
    std::weak_ptr<State> weak = m_state;
    m_source->setChangeHandler([weak](std::uint32_t flags) {
        std::shared_ptr<State> state = weak.lock();
        if (!state || !state->monitoring) {
            return;
        }
        // Copied before the call, so a callback that replaces itself through setStatusCallback
        // does not destroy the function that is running.
        StatusCallback callback = state->callback;
        if (callback) {
            callback(statusFromFlags(flags));
        }
    });
}

ReachabilityMonitor::~ReachabilityMonitor() {
    m_source->setChangeHandler(nullptr);
}

ReachabilityMonitor& ReachabilityMonitor::shared() {
    static ReachabilityMonitor monitor(RunLoop::main(),
                                       std::make_unique<DefaultRouteSource>(RunLoop::main()));
    return monitor;
}

ReachabilityMonitor::Status ReachabilityMonitor::statusFromFlags(std::optional<std::uint32_t> flags) {
    if (!flags) {
        return Status::Unknown;
    }
    // For example, 0x40002 (Reachable and IsWWAN) gives ReachableViaWWAN, while 0x40000 alone
    // gives NotReachable.
    if (!(*flags & kReachabilityReachable)) {
        return Status::NotReachable;
    }
    return (*flags & kReachabilityIsWWAN) ? Status::ReachableViaWWAN : Status::ReachableViaWiFi;
}

void ReachabilityMonitor::setStatusCallback(StatusCallback callback) {
    m_state->callback = std::move(callback);
}

void ReachabilityMonitor::startMonitoring() {
    m_state->monitoring = true;
    const std::uint64_t generation = ++m_state->generation;
    std::weak_ptr<State> weak = m_state;
    m_loop.post([this, weak, generation] {
        // m_state is the State's only lasting owner, so a live lock means the monitor, and with it
        // `this`, still exists.
        if (weak.lock()) {
            report(generation, statusFromFlags(m_source->currentFlags()));
        }
    });
}

void ReachabilityMonitor::stopMonitoring() {
    m_state->monitoring = false;
    ++m_state->generation;
}

void ReachabilityMonitor::report(std::uint64_t generation, Status status) {
    if (!m_state->monitoring || generation != m_state->generation) {
        return;
    }
    StatusCallback callback = m_state->callback;
    if (callback) {
        callback(status);
    }
}

}  // namespace oskit::net
