/*
 * Checks how reachability flags map to a status number, and that NetworkStateListener, driven by a
 * fake reachability source, reports changes through its callback only while the run loop runs. The
 * listener is reached only through static calls, and create swaps in a new source. A new source
 * also drops events the old one still had queued.
 */
#include "runtime/services/network/NetworkStateListener.h"

#include <gtest/gtest.h>

#include "oskit/dispatch/RunLoop.h"
#include "oskit/net/FakeReachabilitySource.h"

namespace tavix {
namespace {

using namespace oskit::net;

TEST(NetworkStateListener, StatusFromFlags) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::int32_t status;
    };
    // WWAN gives 1 even when a connection is required. A required connection gives 0 unless it
    // comes up on traffic, which gives 2, and needing intervention turns that back to 0. Without
    // the reachable bit, every flag gives 0.
    const Case cases[] = {
        {"not reachable", 0, 0},
        {"reachable", kReachabilityReachable, 2},
        {"WWAN wins over connection required",
         kReachabilityReachable | kReachabilityIsWWAN | kReachabilityConnectionRequired, 1},
        {"connection required only", kReachabilityReachable | kReachabilityConnectionRequired, 0},
        {"on traffic",
         kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic, 2},
        {"on traffic needing intervention",
         kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic |
             kReachabilityInterventionRequired,
         0},
        {"WWAN without reachable", kReachabilityIsWWAN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusFromReachabilityFlags(c.flags), c.status) << c.name;
    }
}

TEST(NetworkStateListener, ReportsChangesOnlyOnTheRunLoop) {
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    auto source = std::make_unique<FakeReachabilitySource>(loop, 0);
    FakeReachabilitySource* fake = source.get();
    // The initial status comes from the source's starting flags, here 0.
    NetworkStateListener::create(std::move(source));
    EXPECT_EQ(NetworkStateListener::getStatus(), 0);

    std::vector<std::string> seen;
    NetworkStateListener::setChangeCallback(
        [&seen](std::int64_t status) { seen.push_back(NetworkStateListener::statusText(status)); });
    fake->setFlags(kReachabilityReachable);
    // setFlags alone reports nothing; the callback fires only once the loop runs.
    EXPECT_TRUE(seen.empty());
    loop.runUntilIdle();
    fake->setFlags(kReachabilityReachable | kReachabilityIsDirect);
    fake->setFlags(kReachabilityReachable | kReachabilityIsWWAN);
    fake->setFlags(0);
    loop.runUntilIdle();
    // Four flag changes make three reports: adding the direct flag keeps status 2, which has
    // already been reported, so no report is made for it.
    EXPECT_EQ(seen, (std::vector<std::string>{"ReachableViaWiFi", "ReachableViaWWAN", "NotReachable"}));
    EXPECT_EQ(NetworkStateListener::getStatus(), 0);

    // A listener made anew drops what its predecessor's source still had queued.
    fake->setFlags(kReachabilityReachable);
    // The old source's queued change is dropped, so seen stays at three, and the status is taken
    // from the new source's starting flags, which give 2.
    NetworkStateListener::create(std::make_unique<FakeReachabilitySource>(loop, kReachabilityReachable));
    loop.runUntilIdle();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(NetworkStateListener::getStatus(), 2);
}

}  // namespace
}  // namespace tavix
