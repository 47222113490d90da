/*
 * Turns the platform's reachability flags into a status (0 not reachable, 1 cellular, 2 otherwise)
 * and keeps one listener for the process in a function-local static. The source's change handler
 * calls onFlags, which stores the status in an atomic and calls the change callback only when the
 * status differs. The static getStatus and setChangeCallback work only after create has made a
 * listener.
 */
#include "runtime/services/network/NetworkStateListener.h"

#include "oskit/net/DefaultRouteSource.h"
#include "runtime/core/Log.h"

namespace tavix {

namespace {

// Starts empty. create replaces the listener held here, and the old listener's destructor detaches
// its source's handler.
std::unique_ptr<NetworkStateListener>& processListener() {
    static std::unique_ptr<NetworkStateListener> listener;
    return listener;
}

}  // namespace

std::int32_t statusFromReachabilityFlags(std::uint32_t flags) {
    using namespace oskit::net;
    auto mark = [flags](std::uint32_t bit, char letter) { return (flags & bit) ? letter : '-'; };
    logMessage(LogDebug, "Reachability Flag Status: %c%c %c%c%c%c%c%c%c\n", mark(kReachabilityIsWWAN, 'W'),
               mark(kReachabilityReachable, 'R'), mark(kReachabilityTransientConnection, 't'),
               mark(kReachabilityConnectionRequired, 'c'), mark(kReachabilityConnectionOnTraffic, 'C'),
               mark(kReachabilityInterventionRequired, 'i'), mark(kReachabilityConnectionOnDemand, 'D'),
               mark(kReachabilityIsLocalAddress, 'l'), mark(kReachabilityIsDirect, 'd'));
    // A worked case: Reachable with IsWWAN gives 1. Reachable with ConnectionRequired and
    // OnTraffic, but without InterventionRequired, gives 2 at the next check. Reachable with
    // ConnectionRequired alone gives 0.
    if (!(flags & kReachabilityReachable)) {
        return 0;
    }
    if (flags & kReachabilityIsWWAN) {
        return 1;
    }
    if ((flags & (kReachabilityConnectionOnDemand | kReachabilityConnectionOnTraffic)) &&
        !(flags & kReachabilityInterventionRequired)) {
        return 2;
    }
    return (flags & kReachabilityConnectionRequired) ? 0 : 2;
}

NetworkStateListener::NetworkStateListener(std::unique_ptr<oskit::net::ReachabilitySource> source)
    : m_source(source ? std::move(source) : std::make_unique<oskit::net::DefaultRouteSource>()) {
    // The handler captures this, so the destructor must clear it before the object goes.
    m_source->setChangeHandler([this](std::uint32_t flags) { onFlags(flags); });
    std::optional<std::uint32_t> flags = m_source->currentFlags();
    // With no current flags the status starts at 0. This first value never reaches the callback.
    m_status = flags ? statusFromReachabilityFlags(*flags) : 0;
}

NetworkStateListener::~NetworkStateListener() {
    m_source->setChangeHandler(nullptr);
}

NetworkStateListener* NetworkStateListener::create(std::unique_ptr<oskit::net::ReachabilitySource> source) {
    // The new listener is built before the old one is destroyed, so for a moment two handlers are
    // attached.
    processListener().reset(new NetworkStateListener(std::move(source)));
    return processListener().get();
}

std::int32_t NetworkStateListener::getStatus() {
    return processListener() ? processListener()->m_status.load() : 0;
}

void NetworkStateListener::setChangeCallback(ChangeCallback callback) {
    // A callback set before create is dropped, not kept for a later listener.
    if (processListener()) {
        processListener()->m_changeCallback = std::move(callback);
    }
}

const char* NetworkStateListener::statusText(std::int64_t status) {
    switch (status) {
        case 1:
            return "ReachableViaWWAN";
        case 2:
            return "ReachableViaWiFi";
        default:
            return "NotReachable";
    }
}

void NetworkStateListener::onFlags(std::uint32_t flags) {
    std::int32_t status = statusFromReachabilityFlags(flags);
    // Flags that change but map to the same status do not call the callback.
    if (status == m_status) {
        return;
    }
    // The status is stored before the callback runs, so getStatus inside the callback already
    // returns the new value.
    m_status = status;
    if (m_changeCallback) {
        m_changeCallback(status);
    }
}

}  // namespace tavix
