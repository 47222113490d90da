#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "oskit/dispatch/RunLoop.h"

namespace oskit::net {

// Flag bits of a reachability reading, as the platform's reachability service reports them.
enum ReachabilityFlag : std::uint32_t {
    kReachabilityTransientConnection = 0x1,
    kReachabilityReachable = 0x2,
    kReachabilityConnectionRequired = 0x4,
    kReachabilityConnectionOnTraffic = 0x8,
    kReachabilityInterventionRequired = 0x10,
    kReachabilityConnectionOnDemand = 0x20,
    kReachabilityIsLocalAddress = 0x10000,
    kReachabilityIsDirect = 0x20000,
    kReachabilityIsWWAN = 0x40000,
};

// Where reachability readings come from. Changes reach the handler on the run loop given to the
// source; a source that goes away first drops the changes still queued.
class ReachabilitySource {
public:
    using ChangeHandler = std::function<void(std::uint32_t flags)>;

    explicit ReachabilitySource(RunLoop& loop);
    virtual ~ReachabilitySource();
    ReachabilitySource(const ReachabilitySource&) = delete;
    ReachabilitySource& operator=(const ReachabilitySource&) = delete;

    // The flags now; nullopt when they cannot be read.
    virtual std::optional<std::uint32_t> currentFlags() = 0;
    // Thread-safe; replaces the handler (an empty one stops the reports).
    void setChangeHandler(ChangeHandler handler);

protected:
    // Any thread: queues a report of `flags` to the run loop.
    void postChange(std::uint32_t flags);

private:
    struct Shared {
        std::mutex mutex;
        ChangeHandler handler;
    };
    RunLoop& m_loop;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace oskit::net
