#pragma once

#include <atomic>

#include "oskit/net/ReachabilitySource.h"

namespace oskit::net {

// A reachability source that tests set by hand.
class FakeReachabilitySource : public ReachabilitySource {
public:
    explicit FakeReachabilitySource(RunLoop& loop, std::uint32_t flags = kReachabilityReachable)
        : ReachabilitySource(loop), m_flags(flags) {}

    std::optional<std::uint32_t> currentFlags() override {
        return m_readable ? std::optional<std::uint32_t>(m_flags.load()) : std::nullopt;
    }
    // An unreadable source answers no flags (the status is unknown) until made readable again.
    void setReadable(bool readable) { m_readable = readable; }
    // Stores the flags and reports them, as the platform does on each change of its reading.
    void setFlags(std::uint32_t flags) {
        m_flags = flags;
        postChange(flags);
    }

private:
    std::atomic<std::uint32_t> m_flags;
    std::atomic<bool> m_readable{true};
};

}  // namespace oskit::net
