/*
 * Runs ChannelSDKServer against a HostileServer for each fault it offers, with a one-second
 * request limit. It checks that a login verification and an order each complete once, as a
 * failure, within five seconds. It also checks that exactly one request reached the login path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "channel_sdk/ChannelSDKServer.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/dispatch/RunLoop.h"
#include "tests/support/HostileServer.h"

namespace {

using tavix::test::HostileServer;

// The channel's server answering a login verification or an order with any fault: the completion
// comes once, as a failure, within the total time-out (short here) even when the reply trickles.
TEST(ChannelSDKServerHostile, EveryFaultEndsInOneFailedReplyWithinTheTimeOut) {
    for (HostileServer::Fault fault : HostileServer::allFaults()) {
        HostileServer hostile(fault);
        ASSERT_TRUE(hostile.start());
        ChannelSDKSettings settings;
        settings.serverOrigin = hostile.origin();
        settings.allowPlainHttp = true;
        settings.maxRequestSeconds = 1;
        // Each fault installs fresh global settings pointing at its own server; they are reset
        // after the last fault.
        ChannelSDKSettings::setCurrent(settings);
        oskit::RunLoop loop;
        ChannelSDKServer server(loop);
        int replies = 0;
        std::optional<ChannelSDKServer::Reply> login;
        std::optional<ChannelSDKServer::Reply> order;
        server.verifyLogin("code", "key", oskit::Value("u1"), oskit::Value("s1"), [&](const ChannelSDKServer::Reply& r) {
            ++replies;
            login = r;
        });
        server.createOrder("code", "key", oskit::Value::dictionary({{"amount", "6.00"}}),
                           [&](const ChannelSDKServer::Reply& r) {
                               ++replies;
                               order = r;
                           });
        const auto start = std::chrono::steady_clock::now();
        // Pumps the loop in 50 ms steps until both replies arrive or a 10-second guard runs out,
        // so a hang fails the assert below rather than blocking the run.
        while ((!login || !order) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            loop.runOnce(0.05);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(login && order) << HostileServer::name(fault);
        EXPECT_FALSE(login->ok()) << HostileServer::name(fault);
        EXPECT_FALSE(order->ok()) << HostileServer::name(fault);
        EXPECT_LT(seconds, 5) << HostileServer::name(fault);
        // One more turn of the loop lets any second completion arrive before the total of 2 is
        // checked.
        loop.runOnce(0.05);
        EXPECT_EQ(replies, 2) << HostileServer::name(fault);
        // A count of 1 shows the fault did not lead to a resent login request.
        EXPECT_EQ(hostile.count(ChannelSDKServer::kLoginPath), 1u) << HostileServer::name(fault);
    }
    ChannelSDKSettings::reset();
}

}  // namespace
