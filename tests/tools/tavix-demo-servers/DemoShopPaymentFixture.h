#pragma once

#include <string>
#include <utility>

#include <httplib.h>

#include "channel_sdk/ChannelSDKServer.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"
#include "tests/tools/tavix-demo-servers/DemoPlatformFixture.h"
#include "tools/tavix-demo-servers/DemoOperator.h"

// What the operator server's handler of `path` answers `body`.
inline oskit::Value answerOn(tavix::test::FakeOperatorServer& server, const char* path, oskit::Value body) {
    tavix::test::FakeOperatorServer::Received request;
    request.path = path;
    request.bodyJson = std::move(body);
    return server.scripted(path)(request).value;
}

// How a test pays an order at the demo's payment centre.
enum class PaymentWay { Coins, Page, Provider };

// The shops' orders paid (or not) through the demo's payment centre, as the app pays them: the
// gift order's id opens the channel's order, and the centre's requests name that channel order.
class DemoShopPaymentTest : public DemoPlatformFixture {
protected:
    // A demo as `./run` starts it, on a platform server of its own: each one starts with nothing
    // bought and a payment centre that took no payment yet.
    struct Demo {
        tavix::test::FakePlatformServer platform;
        tavix::demo::DemoPlatform platformDemo{platform};
        tavix::test::FakeOperatorServer operatorServer;
        tavix::demo::DemoOperator operatorDemo{operatorServer, platform, [this](const std::string& order) {
                                                   return platformDemo.payments().gameOrderPaid(order);
                                               }};
    };

    // Starts `demo` and points the SDK's requests at it.
    static bool use(Demo& demo) {
        if (!demo.platform.start()) {
            return false;
        }
        DVSettings settings = demo.platform.settings();
        settings.encodedRequestTimeout = 2;
        DVSettings::setCurrent(settings);
        ChannelSDKSettings::setCurrent(demo.platform.channelSettings());
        return true;
    }
    void TearDown() override {
        ChannelSDKSettings::reset();
        DemoPlatformFixture::TearDown();
    }

    // The channel's order opened for the game's order `gameOrder`.
    std::string channelOrder(const std::string& gameOrder, const Value& amount) {
        ChannelSDKServer channel;
        std::string order;
        bool done = false;
        channel.createOrder(
            tavix::test::FakeChannelServer::kProductCode, tavix::test::FakeChannelServer::kProductKey,
            Value::dictionary({{"uid", "ch_demo01"}, {"cp_order_id", gameOrder}, {"amount", amount}}),
            [&](const ChannelSDKServer::Reply& reply) {
                order = reply.data["order_id"].description();
                done = true;
            });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return order;
    }

    // Pays the channel order `channel` of `amount` yuan (`coins` coins) by `way` as `user`; the
    // page or the provider then confirms it when `confirmed`, else the payment is left cancelled.
    void pay(Demo& demo, PaymentWay way, const char* user, const std::string& channel, const char* amount,
             const char* coins, bool confirmed) {
        const std::string number = "17000000000" + std::to_string(++m_paymentNumber);
        switch (way) {
            case PaymentWay::Coins:
                ask(DVPath::kCoinOrder, Value::dictionary({{"f", user}, {"b", coins}, {"y", channel}}));
                break;
            case PaymentWay::Page:
                ASSERT_EQ(ask(DVPath::kWebPayOrder,
                              Value::dictionary(
                                  {{"c", user}, {"x", number}, {"b", amount}, {"n", channel}}))["code"],
                          Value(1));
                break;
            case PaymentWay::Provider:
                ASSERT_EQ(
                    ask(DVPath::kAppPayOrder,
                        Value::dictionary({{"c", user}, {"x", number}, {"b", amount}, {"n", channel}}))["z"],
                    Value(1));
                break;
        }
        if (confirmed) {
            httplib::Client confirmer(demo.platform.origin());
            ASSERT_TRUE(confirmer.Post("/h5pay/confirm?order=" + number));
        }
    }

private:
    int m_paymentNumber = 0;
};
