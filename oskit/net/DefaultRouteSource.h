#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "oskit/net/ReachabilitySource.h"

namespace oskit::net {

// Reachability from the kernel's routing tables: reachable while an IPv4 or IPv6 default route
// exists on an interface other than loopback; a route over a cellular-style interface (wwan*,
// rmnet*, ppp*, ccmni*) also sets is-WWAN. A thread reads the tables every `intervalSeconds` and
// reports each change.
class DefaultRouteSource : public ReachabilitySource {
public:
    explicit DefaultRouteSource(RunLoop& loop = RunLoop::main(), std::string procNetDirectory = "/proc/net",
                                double intervalSeconds = 1.0);
    ~DefaultRouteSource() override;

    std::optional<std::uint32_t> currentFlags() override;

    // The flags for the texts of /proc/net/route and /proc/net/ipv6_route.
    static std::uint32_t flagsFromRouteTables(const std::string& ipv4Routes, const std::string& ipv6Routes);

private:
    void watch();

    std::string m_directory;
    double m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace oskit::net
