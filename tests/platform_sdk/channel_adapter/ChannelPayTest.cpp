#include "tests/platform_sdk/channel_adapter/ChannelChainFixture.h"

#include <map>

#include "oskit/ui/NavigationController.h"

namespace {

using tavix::test::FakeChannelServer;

// A logged-in player buying 60 gems for 6 yuan through the channel.
class ChannelPayTest : public ChannelChainTest {
protected:
    void SetUp() override {
        ChannelChainTest::SetUp();
        server.reply(DVPath::kPasswordLogin,
                     Value::dictionary({{"z", 1}, {"b", "alice"}, {"c", "pw"}, {"d", "sign-1"}, {"nrz", "2"}}));
        DolvSDK::setLoginWindow([](DolvSDK::LoginSuccess success, DolvSDK::LoginWindowFailure failed) {
            DVLoginAPI::LonginWithUsername(
                Value("alice"), Value("pw"),
                [success](const LoginResult& result) {
                    success("t", result.userName.description(), result.sign.description(),
                            result.rzStatus.description());
                },
                [failed](const Value& message, const Value& code) { failed(message.description(), code.description()); });
        });
        server.reply(DVPath::kPayWays, payWays({row(1, "平台币")}));
        server.reply(DVPath::kCoinOrder, Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "o-1"}}));
        startChannel();
        ChannelSDK::shared().login();
        ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 0; }));
        product.productOrderID = "cp-77";
        product.productName = "60元宝";
        product.productDesc = "元宝x60";
        product.goodsID = "g-60";
        product.amount = *Money::parse("6");
        role.gameRoleID = "r1";
        role.serverId = "s2";
    }

    // The payment centre the channel's pay opened, once its pay ways are in.
    DVPayVC* openedCentre() {
        auto* navigation = dynamic_cast<oskit::ui::NavigationController*>(
            window->rootViewController()->presentedViewController());
        auto* centre = navigation ? dynamic_cast<DVPayVC*>(navigation->topViewController()) : nullptr;
        return centre && !centre->isLoadingPayWays() ? centre : nullptr;
    }
    DVPayVC& payCentre() {
        EXPECT_TRUE(pump([&] { return openedCentre() != nullptr; }));
        settle();
        return *openedCentre();
    }
    Value lastRecharge() const {
        auto all = postedNamed(ChannelSDKRechargeNotification);
        return all.empty() ? Value() : all.back().userInfo;
    }

    ChannelProductInfo product;
    ChannelRoleInfo role;
};

TEST_F(ChannelPayTest, ACoinPaymentReportsZeroWithTheChannelAndGameOrderIds) {
    ASSERT_EQ(ChannelSDK::shared().pay(product, role), 0);
    DVPayVC& centre = payCentre();
    const auto orders = server.channel().requests(ChannelSDKServer::kOrderPath);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].parameters["cp_order_id"], Value("cp-77"));
    EXPECT_EQ(orders[0].parameters["uid"], Value("ch_alice"));
    const DVPendingOrder& order = DVPayVC::pendingOrder();
    EXPECT_EQ(order.money, "6.00");
    EXPECT_EQ(order.cpExtend, "CH1") << "the channel's order id rides as the extension";
    EXPECT_EQ(order.roleId, "r1");
    EXPECT_EQ(order.serverId, "s2");
    EXPECT_EQ(order.productName, "60元宝");

    ASSERT_TRUE(driver->tap(centre.payBtn()));
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) > 0; }));
    drain();
    ASSERT_EQ(count(ChannelSDKRechargeNotification), 1u);
    EXPECT_EQ(lastRecharge(),
              Value::dictionary({{"error", 0}, {"msg", "pay success"}, {"orderId", "CH1"}, {"cpOrderId", "cp-77"}}));
}

TEST_F(ChannelPayTest, ACancelledPaymentIsNotMadeAndARefusedOrderNeverStarts) {
    ChannelSDK::shared().pay(product, role);
    DVPayVC& centre = payCentre();
    centre.popAction();  // the back button
    settle();
    ASSERT_EQ(count(ChannelSDKRechargeNotification), 1u);
    EXPECT_EQ(lastRecharge()["error"], Value(ChannelSDK::kPaymentNotMade));
    EXPECT_EQ(lastRecharge()["orderId"], Value("CH1"));
    EXPECT_EQ(lastRecharge()["cpOrderId"], Value("cp-77"));
    driver->advance(1);

    // The operator closed top-ups: no payment centre, -401, and the operator's alert.
    server.channel().refuseOrders(470, "充值已关闭", "充值功能维护中，请稍后再试");
    product.productOrderID = "cp-78";
    ChannelSDK::shared().pay(product, role);
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) > 1; }));
    EXPECT_EQ(lastRecharge()["error"], Value(ChannelSDK::kPaymentNotStarted));
    EXPECT_EQ(lastRecharge()["cpOrderId"], Value("cp-78"));
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
    ASSERT_TRUE(alerts.isShowing());
    EXPECT_EQ(alerts.top().buttons, std::vector<std::string>{"确定"});
}

// A second order while the first one's centre is open is refused at once; the centre pays only
// the order it was opened for, and each result names its order.
TEST_F(ChannelPayTest, ASecondOrderWhileTheCentreIsOpenIsRefusedAndEachResultNamesItsOrder) {
    ChannelSDK::shared().pay(product, role);
    DVPayVC& first = payCentre();
    // The first order's coin payment is slow to answer; meanwhile the game opens a second order.
    server.stall(DVPath::kCoinOrder, 0.5, Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "o-1"}}));
    ASSERT_TRUE(driver->tap(first.payBtn()));
    product.productOrderID = "cp-2";
    ChannelSDK::shared().pay(product, role);
    ASSERT_TRUE(pump([&] { return count(ChannelAdapterRechargeNotification) > 0; }));
    EXPECT_EQ(postedNamed(ChannelAdapterRechargeNotification)[0].userInfo["orderId"], Value("CH2"));
    EXPECT_EQ(postedNamed(ChannelAdapterRechargeNotification)[0].userInfo["error"], Value(-31));
    EXPECT_EQ(DVPayVC::pendingOrder().cpExtend, "CH1") << "the open centre keeps its order";

    ASSERT_TRUE(pump([&] { return count(ChannelAdapterRechargeNotification) > 1; }));
    drain();
    const auto results = postedNamed(ChannelAdapterRechargeNotification);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].userInfo["orderId"], Value("CH1"));
    EXPECT_EQ(results[1].userInfo["cpOrderId"], Value("cp-77"));
    EXPECT_EQ(results[1].userInfo["error"], Value(0));
    // The game hears each order once: the refused second one, and the first one paid.
    const auto reportedToGame = postedNamed(ChannelSDKRechargeNotification);
    ASSERT_EQ(reportedToGame.size(), 2u);
    EXPECT_EQ(reportedToGame[0].userInfo,
              Value::dictionary({{"error", ChannelSDK::kPaymentNotMade}, {"msg", "pay fail"}, {"orderId", "CH2"},
                                 {"cpOrderId", "cp-2"}}));
    EXPECT_EQ(reportedToGame[1].userInfo,
              Value::dictionary({{"error", 0}, {"msg", "pay success"}, {"orderId", "CH1"}, {"cpOrderId", "cp-77"}}));

    // A result naming an order the channel has not open is dropped.
    const std::size_t reported = count(ChannelSDKRechargeNotification);
    oskit::NotificationCenter::defaultCenter().post(
        ChannelAdapterRechargeNotification, nullptr,
        Value::dictionary({{"error", 0}, {"orderId", "CH9"}, {"cpOrderId", "cp-2"}, {"msg", "recharge message"}}));
    EXPECT_EQ(count(ChannelSDKRechargeNotification), reported);
    EXPECT_TRUE(logged("not an open order"));
}

// Two payments asked for before the channel opened either order: each order still ends with one
// result to the game (one is paid or cancelled in the centre, the other refused as busy).
TEST_F(ChannelPayTest, TwoPaymentsAskedTogetherEachEndWithOneResult) {
    ChannelSDK::shared().pay(product, role);
    product.productOrderID = "cp-2";
    ChannelSDK::shared().pay(product, role);
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) > 0; }));
    payCentre().popAction();  // the open one is left with the back button
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) > 1; }));
    drain();
    std::map<std::string, int> results;
    for (const auto& posted : postedNamed(ChannelSDKRechargeNotification)) {
        EXPECT_EQ(posted.userInfo["error"], Value(ChannelSDK::kPaymentNotMade));
        ++results[posted.userInfo["cpOrderId"].description()];
    }
    EXPECT_EQ(results, (std::map<std::string, int>{{"cp-2", 1}, {"cp-77", 1}}));
}

// However many payments are refused while one is open, the open one is still followed and its
// result reaches the game (answered orders make room first).
TEST_F(ChannelPayTest, ManyRefusedPaymentsDoNotCrowdOutTheOpenOrder) {
    ChannelSDK::shared().pay(product, role);
    DVPayVC& centre = payCentre();
    constexpr std::size_t kRefused = 40;
    for (std::size_t i = 0; i < kRefused; ++i) {
        product.productOrderID = "cp-busy-" + std::to_string(i);
        ChannelSDK::shared().pay(product, role);
    }
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) == kRefused; }));
    ASSERT_TRUE(driver->tap(centre.payBtn()));
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) == kRefused + 1; }));
    drain();
    EXPECT_EQ(count(ChannelSDKRechargeNotification), kRefused + 1);
    EXPECT_TRUE(logged("is no longer followed"));
    EXPECT_EQ(lastRecharge(),
              Value::dictionary({{"error", 0}, {"msg", "pay success"}, {"orderId", "CH1"}, {"cpOrderId", "cp-77"}}));
}

// A refusal is the order's result: the centre closes on it, so no payment can follow for the order.
TEST_F(ChannelPayTest, ARefusalEndsTheOrderWithOneResult) {
    server.reply(DVPath::kCoinOrder, Value::dictionary({{"z", -4}, {"c", "平台币余额不足"}}));
    ChannelSDK::shared().pay(product, role);
    auto centre = std::static_pointer_cast<DVPayVC>(payCentre().shared_from_this());
    ASSERT_TRUE(driver->tap(centre->payBtn()));
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) > 0; }));
    settle();
    EXPECT_EQ(lastRecharge()["error"], Value(ChannelSDK::kPaymentNotMade));
    EXPECT_EQ(lastRecharge()["orderId"], Value("CH1"));
    server.reply(DVPath::kCoinOrder, Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "o-2"}}));
    centre->doPay();
    centre->popAction();
    drain();
    EXPECT_EQ(server.count(DVPath::kCoinOrder), 1u);
    EXPECT_EQ(count(ChannelAdapterRechargeNotification), 1u);
    EXPECT_EQ(count(ChannelSDKRechargeNotification), 1u);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

}  // namespace
