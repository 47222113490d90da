/*
 * Tests how route tables become reachability flags and how a source delivers flag changes.
 * kIpv4Header, ipv4Route and ipv6DefaultRoute build text in the layouts of /proc/net/route and
 * /proc/net/ipv6_route, which flagsFromRouteTables parses. The fake source checks that changes
 * wait for the run loop and die with the source, and the last test reads a missing directory and
 * the real /proc/net.
 */
#include <gtest/gtest.h>

#include "oskit/net/DefaultRouteSource.h"
#include "oskit/net/FakeReachabilitySource.h"

namespace oskit::net {
namespace {

const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One tab-separated row with a fixed gateway and metric 100; destination, flags and mask are hex
// text. In the cases, 0003 with a zero destination and mask is an up default route, and 0002 is
// the same route marked down.
std::string ipv4Route(const char* interface, const char* destination, const char* flags, const char* mask) {
    return std::string(interface) + "\t" + destination + "\t0101A8C0\t" + flags + "\t0\t0\t100\t" + mask +
           "\t0\t0\t0\n";
}

// Fields in order: all-zero destination with prefix length 00, all-zero source with 00, a
// link-local next hop, metric, reference count, use count, flags 00000003, then the interface.
std::string ipv6DefaultRoute(const char* interface) {
    return std::string(32, '0') + " 00 " + std::string(32, '0') +
           " 00 fe800000000000000000000000000001 00000400 "
           "00000001 00000000 00000003 " +
           interface + "\n";
}

TEST(DefaultRouteSource, FlagsFromRouteTables) {
    struct Case {
        const char* name;
        std::string ipv4;
        std::string ipv6;
        std::uint32_t flags;
    };
    // The interface name decides the WWAN bit: wwan0 alone sets it, but a default route on wlan0
    // beside rmnet0 reports Wi-Fi, and a default route on lo counts for nothing.
    const Case cases[] = {
        {"no routes", kIpv4Header, "", 0},
        {"ethernet default", kIpv4Header + ipv4Route("eth0", "00000000", "0003", "00000000"), "",
         kReachabilityReachable},
        {"only a subnet route", kIpv4Header + ipv4Route("eth0", "0001A8C0", "0001", "00FFFFFF"), "", 0},
        {"default route down", kIpv4Header + ipv4Route("eth0", "00000000", "0002", "00000000"), "", 0},
        {"cellular", kIpv4Header + ipv4Route("wwan0", "00000000", "0003", "00000000"), "",
         kReachabilityReachable | kReachabilityIsWWAN},
        {"wi-fi beside cellular",
         kIpv4Header + ipv4Route("rmnet0", "00000000", "0003", "00000000") +
             ipv4Route("wlan0", "00000000", "0003", "00000000"),
         "", kReachabilityReachable},
        {"IPv6 only", kIpv4Header, ipv6DefaultRoute("eth0"), kReachabilityReachable},
        {"IPv6 default on loopback", kIpv4Header, ipv6DefaultRoute("lo"), 0},
    };
    for (const Case& c : cases) {
        // The case name is printed with any mismatch, so a failing row can be found.
        EXPECT_EQ(DefaultRouteSource::flagsFromRouteTables(c.ipv4, c.ipv6), c.flags) << c.name;
    }
}

TEST(ReachabilitySource, ChangesArriveOnTheRunLoopAndStopWithTheSource) {
    VirtualClock clock;
    RunLoop loop(clock);
    std::vector<std::uint32_t> seen;
    auto fake = std::make_unique<FakeReachabilitySource>(loop, 0);
    fake->setChangeHandler([&seen](std::uint32_t flags) { seen.push_back(flags); });
    fake->setFlags(kReachabilityReachable);
    EXPECT_TRUE(seen.empty());
    loop.runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::uint32_t>{kReachabilityReachable});
    EXPECT_EQ(fake->currentFlags(), kReachabilityReachable);

    // The change to 0 is queued but the source is destroyed before the loop runs, so the handler
    // never sees it.
    fake->setFlags(0);
    fake.reset();
    loop.runUntilIdle();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(DefaultRouteSource, ReadsTheTablesOfItsDirectory) {
    RunLoop loop;
    // A directory with no tables gives no flags at all, which statusFromFlags turns into Unknown.
    DefaultRouteSource missing(loop, "/nonexistent-proc-net", 60);
    EXPECT_EQ(missing.currentFlags(), std::nullopt);
    DefaultRouteSource real(loop, "/proc/net", 60);
    // Only that a value is read: the host's real routes decide which flags it holds.
    EXPECT_TRUE(real.currentFlags().has_value());
}

}  // namespace
}  // namespace oskit::net
