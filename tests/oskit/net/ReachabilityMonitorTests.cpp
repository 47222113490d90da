/*
 * Checks how ReachabilityMonitor maps reachability flags to a Status and when it calls its status
 * callback. Each test drives a FakeReachabilitySource on a RunLoop over a VirtualClock, and both
 * flag changes and the monitor's reports reach the callback only when the loop runs, so each step
 * is followed by runUntilIdle. The monitor owns the source once it is moved in, so the test keeps
 * a raw pointer to change its flags.
 */
#include <gtest/gtest.h>

#include "oskit/net/FakeReachabilitySource.h"
#include "oskit/net/ReachabilityMonitor.h"

namespace oskit::net {
namespace {

using Status = ReachabilityMonitor::Status;

TEST(ReachabilityMonitor, StatusFromFlags) {
    // No flags at all is Unknown; the WWAN bit without the reachable bit is still NotReachable;
    // reachable without WWAN counts as Wi-Fi.
    EXPECT_EQ(ReachabilityMonitor::statusFromFlags(std::nullopt), Status::Unknown);
    EXPECT_EQ(ReachabilityMonitor::statusFromFlags(0), Status::NotReachable);
    EXPECT_EQ(ReachabilityMonitor::statusFromFlags(kReachabilityIsWWAN), Status::NotReachable);
    EXPECT_EQ(ReachabilityMonitor::statusFromFlags(kReachabilityReachable), Status::ReachableViaWiFi);
    EXPECT_EQ(ReachabilityMonitor::statusFromFlags(kReachabilityReachable | kReachabilityIsWWAN),
              Status::ReachableViaWWAN);
}

TEST(ReachabilityMonitor, ReportsOnceAfterStartAndOnEveryChangeUntilStopped) {
    VirtualClock clock;
    RunLoop loop(clock);
    auto source = std::make_unique<FakeReachabilitySource>(loop, 0);
    // Taken before the move, this pointer stays usable because the monitor keeps the source alive
    // until the test ends.
    FakeReachabilitySource* fake = source.get();
    ReachabilityMonitor monitor(loop, std::move(source));
    std::vector<Status> seen;
    monitor.setStatusCallback([&seen](Status status) { seen.push_back(status); });

    fake->setFlags(kReachabilityReachable);  // not monitoring yet: not reported
    loop.runUntilIdle();
    EXPECT_TRUE(seen.empty());

    monitor.startMonitoring();
    EXPECT_TRUE(seen.empty());  // the first report comes on the loop
    loop.runUntilIdle();
    fake->setFlags(kReachabilityReachable | kReachabilityIsWWAN);
    loop.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<Status>{Status::ReachableViaWiFi, Status::ReachableViaWWAN}));

    fake->setFlags(0);
    monitor.stopMonitoring();  // a change already queued is dropped too
    monitor.startMonitoring();
    monitor.stopMonitoring();  // and so is the start's own report
    loop.runUntilIdle();
    // Still the two reports from before: the change to 0 and the second start's report were both
    // queued, and the stops dropped them before the loop ran.
    EXPECT_EQ(seen.size(), 2u);
}

// Stopping during the first report must end monitoring, so the later change to 0 leaves the count
// at one.
TEST(ReachabilityMonitor, CallbackMayStopMonitoringFromInside) {
    VirtualClock clock;
    RunLoop loop(clock);
    auto source = std::make_unique<FakeReachabilitySource>(loop, kReachabilityReachable);
    FakeReachabilitySource* fake = source.get();
    ReachabilityMonitor monitor(loop, std::move(source));
    int reports = 0;
    monitor.setStatusCallback([&](Status) {
        ++reports;
        monitor.stopMonitoring();
    });
    monitor.startMonitoring();
    loop.runUntilIdle();
    fake->setFlags(0);
    loop.runUntilIdle();
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(monitor.isMonitoring());
}

}  // namespace
}  // namespace oskit::net
