// The game's "pay" through the whole app: the bridge, the game-service client, the operator's
// server, the channel SDK and its server, the channel adapter and the platform's payment centre,
// against the fake operator and platform (channel) servers. Every row checks how many orders each
// server was asked for and that the game heard exactly one result for its order.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKServer.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/ValueJson.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayVC.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/front/DolvSDK.h"
#include "shell/AppRegistrations.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "shell/qy_sdk/timer.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/ValuePrinter.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"

using namespace shelltest;
using oskit::Value;
using tavix::test::FakeOperatorServer;

namespace {

// Starts both fake servers and points the operator, platform and channel settings at them with
// short time limits. It then launches the shell and drives the game through init until the game
// has heard goToLogin once. Tests send pay messages as the game and count the creatOrderCallBack
// results that the game's script received.
class OrderBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(operatorServer.start());
        operatorServer.setAppKey(ShellSettings::shared().channelKey);
        QYSettings operatorSettings = operatorServer.settings();
        // Short limits (1 second per operator request, 1.5 seconds overall, 1 second on the
        // channel) let the stalled and slow rows fail well inside the 30 second run limit.
        operatorSettings.requestTimeout = 1;
        operatorSettings.maxRequestSeconds = 1.5;
        QYSettings::setCurrent(operatorSettings);
        ASSERT_TRUE(platform.start());
        platform.reply(DVPath::kSdkInfo, Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", ""}})}}));
        DVSettings::setCurrent(platform.settings());
        ChannelSDKSettings channelSettings = platform.channelSettings();
        channelSettings.maxRequestSeconds = 1;
        ChannelSDKSettings::setCurrent(channelSettings);
        AppRegistrations::registerAll();
        // The platform's login window stands aside: the player logs in as alice at once.
        DolvSDK::setLoginWindow([](DolvSDK::LoginSuccess success, DolvSDK::LoginWindowFailure) {
            success("t", "alice", "sign-1", "2");
        });
        // With no game-service client set, the statistics client and timer are the fixture's own
        // members, so tests can ask client whether an order is still open.
        setGameServiceClient(nullptr);
        StatisticsSDKAPI::setSharedInstance(&client);
        timer::setSharedInstance(&counter);
        ASSERT_TRUE(shell.launch());
        shell.tick();
        shell.gameSends("tavixIsReady", "");
        shell.gameSends("initSdk", "");
        // Setup waits for exactly one goToLogin, then keeps the uid from its payload for every pay
        // message.
        ASSERT_TRUE(run([&] { return shell.eval("count('goToLogin')") == "1"; })) << "init, channel and operator login";
        uid = shell.eval("JSON.parse(last('goToLogin')).uid");
    }
    // A payment centre left open is popped and the shell ticked so it can close. Channel stalls
    // are then cleared before the app services are reset.
    void TearDown() override {
        if (DVPayVC* centre = payCentre()) {
            centre->popAction();
            shell.tick(60);
        }
        platform.channel().stallOrders(0);
        DolvSDK::setLoginWindow(nullptr);
        resetAppServices();
    }

    // Frames (virtual time for the windows) while replies come in real time.
    template <typename Predicate>
    bool run(Predicate done, double seconds = 30) {
        return shell.tickUntil(done, seconds);
    }
    static DVPayVC* payCentre() { return openPayCentre(); }

    // The game's order with this "cp_orderid" and "amount" (a JSON text: "\"6.00\"" or 6).
    std::string payValue(const std::string& cpOrderid, const std::string& amount) const {
        // uid comes from setup's login and every other field is fixed, so orders differ only by
        // cp_orderid and amount.
        return R"({"uid":")" + uid + R"(","cp_orderid":")" + cpOrderid +
               R"(","game_orderid":"g","server_id":"s1","server_name":"North","role_id":"r1","role_name":"Ann",
               "goods_id":"g60","goods_name":"60 stars","goods_num":1,"amount":)" + amount + "}";
    }
    // The results the game got for its order `cpOrderid`.
    int resultsFor(const std::string& cpOrderid) {
        // Filters everything the game's script received, counting creatOrderCallBack results whose
        // value parses to this cp_orderid. The id is quoted so it becomes a script literal.
        return std::stoi(shell.eval("received.filter(function (r) { return r.functionName === 'creatOrderCallBack' && "
                                    "JSON.parse(r.value).cp_orderid === " + ShellFixture::quote(cpOrderid) +
                                    "; }).length"));
    }
    // Parses the value of the script's last creatOrderCallBack from JSON.
    Value lastResult() { return *oskit::valueFromJson(shell.eval("last('creatOrderCallBack')")); }
    // Both counts grow over a whole test, so rows compare differences taken before and after each
    // pay.
    std::size_t operatorOrders() const { return operatorServer.count(FakeOperatorServer::kCreateOrder); }
    std::size_t channelOrders() {
        return platform.channel().requests(ChannelSDKServer::kOrderPath).size();
    }

    FakeOperatorServer operatorServer;
    tavix::test::FakePlatformServer platform;
    ShellFixture shell;
    StatisticsSDKAPI client;
    timer counter;
    std::string uid;
};

TEST_F(OrderBridge, EveryOrderEndsWithOneResultAndBadDataMakesNoOrderOrPayment) {
    // Data of a well-formed create-order reply; with replaces one member to build each
    // malformed-reply row.
    const Value created = Value::dictionary({{"orderid", "QY1"}, {"amount", "6.00"}, {"goods_name", "60 stars"}});
    auto with = [&created](const char* key, Value value) {
        Value data = created;
        data.set(key, std::move(value));
        return FakeOperatorServer::envelope(1, "success", data);
    };
    // operatorOrders and channelOrders are how many new orders each server must see. paymentCentre
    // means the centre must open and then be cancelled.
    struct Row {
        const char* name;
        std::string amount;
        std::function<void()> script;
        std::size_t operatorOrders;
        std::size_t channelOrders;
        bool paymentCentre;
    };
    const std::string order = FakeOperatorServer::kCreateOrder;
    // Bad amounts stop before the operator is asked. Operator reply faults stop before the
    // channel. Channel faults stop before the payment centre. Only the last two rows reach it.
    const Row rows[] = {
        {"amount 0", R"("0")", nullptr, 0, 0, false},
        {"amount NaN", R"("NaN")", nullptr, 0, 0, false},
        {"amount abc", R"("abc")", nullptr, 0, 0, false},
        {"amount 1e308", R"("1e308")", nullptr, 0, 0, false},
        {"amount 1e308 as a number", "1e308", nullptr, 0, 0, false},
        {"negative amount", R"("-6.00")", nullptr, 0, 0, false},
        {"three fraction digits", R"("6.005")", nullptr, 0, 0, false},
        {"over the maximum", R"("100000000.01")", nullptr, 0, 0, false},
        {"reply not JSON", R"("6.00")", [&] { operatorServer.replyRaw(order, 200, "application/json", "{\"code\":"); }, 1,
         0, false},
        {"reply a list", R"("6.00")", [&] { operatorServer.reply(order, Value::array({1, 2})); }, 1, 0, false},
        {"reply without code", R"("6.00")", [&] { operatorServer.reply(order, Value::dictionary({{"msg", "ok"}})); }, 1,
         0, false},
        {"HTTP 500", R"("6.00")", [&] { operatorServer.replyRaw(order, 500, "text/plain", "oops"); }, 1, 0, false},
        {"connection reset", R"("6.00")", [&] { operatorServer.closeConnection(order); }, 1, 0, false},
        {"slow reply", R"("6.00")", [&] { operatorServer.stall(order, 5, with("amount", "6.00")); }, 1, 0, false},
        {"oversized reply", R"("6.00")",
         [&] { operatorServer.replyRaw(order, 200, "application/json", std::string(2u << 20, ' ') + "{}"); }, 1, 0,
         false},
        {"refused", R"("6.00")", [&] { operatorServer.reply(order, FakeOperatorServer::envelope("0", "sold out")); }, 1,
         0, false},
        {"reply amount 600.00", R"("6.00")", [&] { operatorServer.reply(order, with("amount", "600.00")); }, 1, 0, false},
        {"reply amount 0", R"("6.00")", [&] { operatorServer.reply(order, with("amount", "0")); }, 1, 0, false},
        {"reply amount abc", R"("6.00")", [&] { operatorServer.reply(order, with("amount", "abc")); }, 1, 0, false},
        {"order id a dictionary", R"("6.00")",
         [&] { operatorServer.reply(order, with("orderid", Value::dictionary({{"id", 1}}))); }, 1, 0, false},
        {"channel refuses the order", R"("6.00")", [&] { platform.channel().refuseOrders(470, "closed"); }, 1, 1,
         false},
        {"channel order too slow", R"("6.00")", [&] { platform.channel().stallOrders(5); }, 1, 1, false},
        {"a good order opens the payment centre", R"("6.00")", nullptr, 1, 1, true},
        {"a number amount too", "6", nullptr, 1, 1, true},
    };
    // Each row gets a new cp_orderid, CP-1, CP-2 and so on, so its results are counted apart from
    // the others.
    int serial = 0;
    for (const Row& row : rows) {
        const std::string cp = "CP-" + std::to_string(++serial);
        const std::size_t operatorBefore = operatorOrders();
        const std::size_t channelBefore = channelOrders();
        if (row.script) {
            // Arms a fault on a fake server before the pay is sent; it is cleared at the end of
            // the row.
            row.script();
        }
        shell.gameSends("pay", payValue(cp, row.amount));
        if (row.paymentCentre) {
            ASSERT_TRUE(run([] { return payCentre() != nullptr; })) << row.name;
            EXPECT_EQ(resultsFor(cp), 0) << row.name;
            payCentre()->popAction();  // the player leaves: a cancelled payment
        }
        ASSERT_TRUE(run([&] { return resultsFor(cp) > 0; })) << row.name;
        // After the first result, another 0.1 seconds of ticks would catch a second result, so the
        // check for exactly one means something.
        run([] { return false; }, 0.1);
        EXPECT_EQ(resultsFor(cp), 1) << row.name;
        // Every row expects a code of 1, whether the order failed early or was cancelled in the
        // centre.
        EXPECT_EQ(lastResult()["code"], Value(1)) << row.name;
        EXPECT_EQ(operatorOrders() - operatorBefore, row.operatorOrders) << row.name;
        EXPECT_EQ(channelOrders() - channelBefore, row.channelOrders) << row.name;
        // No row may leave the statistics client holding an open order.
        EXPECT_FALSE(client.hasOpenOrder()) << row.name;
        // Faults are cleared and the centre is given up to 2 seconds to close, so the next row
        // starts clean.
        operatorServer.replyWith(order, {});
        platform.channel().refuseOrders(0, "");
        platform.channel().stallOrders(0);
        run([] { return payCentre() == nullptr; }, 2);
    }
}

TEST_F(OrderBridge, APayMessageThatIsNoOrderStillGetsOneFailure) {
    // Not JSON, a list, a bare number, and an object without uid or cp_orderid: none of them is an
    // order.
    const std::string values[] = {"not json", "[1,2]", "6.00", R"({"amount":"6.00","goods_name":"60 stars"})"};
    for (const std::string& value : values) {
        shell.gameSends("pay", value);
    }
    // Each of the four gets one result, no order reaches the operator, and the last result's msg
    // is the bad-order message.
    ASSERT_TRUE(run([&] { return resultsFor("") == 4; }));
    EXPECT_EQ(operatorOrders(), 0u);
    EXPECT_EQ(lastResult()["msg"], Value(OrderCallBackInfo::kBadOrder));
}

TEST_F(OrderBridge, PayWhilePayingAndABurstMakeOneOrder) {
    shell.gameSends("pay", payValue("CP-A", R"("6.00")"));
    shell.gameSends("pay", payValue("CP-B", R"("6.00")"));  // before the first is created
    ASSERT_TRUE(run([] { return payCentre() != nullptr; }));
    // 2000 pays sent from inside the game's script at once, while CP-A's payment centre is open.
    const std::string burst = "for (var i = 0; i < 2000; ++i) send('pay', " +
                              ShellFixture::quote(payValue("CP-C", R"("6.00")")) + ");";
    shell.eval(burst);
    // Each burst pay and CP-B get one result each, yet only CP-A's order reached either server.
    ASSERT_TRUE(run([&] { return resultsFor("CP-C") == 2000; })) << resultsFor("CP-C");
    EXPECT_EQ(resultsFor("CP-B"), 1);
    EXPECT_EQ(operatorOrders(), 1u);
    EXPECT_EQ(channelOrders(), 1u);
    EXPECT_EQ(resultsFor("CP-A"), 0) << "the open order is still the player's to pay";

    // Closing the centre cancels CP-A, which then gets exactly one result.
    payCentre()->popAction();
    ASSERT_TRUE(run([&] { return resultsFor("CP-A") == 1; }));
    run([] { return false; }, 0.1);
    EXPECT_EQ(resultsFor("CP-A"), 1);
    // The centre is closed: the next order goes out.
    shell.gameSends("pay", payValue("CP-D", R"("6.00")"));
    ASSERT_TRUE(run([] { return payCentre() != nullptr; }));
    // CP-D is the second order the operator sees.
    EXPECT_EQ(operatorOrders(), 2u);
}

TEST_F(OrderBridge, AnOrderThatFailsBeforeThePaymentCentreTellsThePlayer) {
    // A reset connection on order creation makes CP-T fail before any payment centre opens.
    operatorServer.closeConnection(FakeOperatorServer::kCreateOrder);
    shell.gameSends("pay", payValue("CP-T", R"("6.00")"));
    ASSERT_TRUE(run([&] { return resultsFor("CP-T") == 1; }));
    // A driver on the shell's window looks for the request-failed message shown to the player.
    oskit::ui::TestDriver driver(*shell.window());
    driver.settle();
    EXPECT_NE(driver.findText(OrderCallBackInfo::kRequestFailed), nullptr);
    EXPECT_TRUE(driver.writePng(testsupport::artifactPath("shell-order-failed.png"), 2.0));
    // A burst of refusals shows one message, not a pile.
    shell.eval("for (var i = 0; i < 50; ++i) send('pay', " + ShellFixture::quote(payValue("CP-U", R"("abc")")) + ");");
    ASSERT_TRUE(run([&] { return resultsFor("CP-U") == 50; }));
    // Fifty pays with the amount abc each get a result, but no bad-amount message is added to the
    // screen.
    EXPECT_EQ(driver.findText(OrderCallBackInfo::kBadAmount), nullptr);
}

// An overlay hands its order to the payment and closes: when the payment goes through the app says
// so, unless an overlay is shown again (it tells its own result then). The game hears none of it.
TEST_F(OrderBridge, AnOverlaysPaymentThatWentThroughIsToldOnceTheOverlayHasClosed) {
    oskit::ui::TestDriver driver(*shell.window());
    // The game's count before any post, to show afterwards that these results never reached the
    // game.
    const std::string heard = shell.eval("count('creatOrderCallBack')");
    // Posts a payment result straight to the notification centre, bypassing the bridge, then
    // settles the window.
    const auto post = [&](const Value& result) {
        oskit::NotificationCenter::defaultCenter().post(ShellNotification::kCreatOrderCallBack, nullptr,
                                                        result);
        driver.settle();
    };
    // The result of a payment that went through, built once and posted twice.
    const Value paid = OrderCallBackInfo::paid(Value("CH1"), Value("GP1"), Value("30.00"), Value());
    auto overlay = std::make_shared<oskit::ui::ViewController>();
    // An overlay presented over the shell's root stands for an open overlay.
    shell.delegate->rootViewController()->present(overlay, false);
    driver.settle();
    post(paid);
    EXPECT_EQ(driver.findText(OrderCallBackInfo::kOverlayPaid), nullptr) << "the open overlay tells it";

    // With the overlay gone, a failure shows nothing, and only the paid result shows the
    // overlay-paid message.
    overlay->dismiss(false);
    driver.settle();
    post(OrderCallBackInfo::notPaid(Value("CH2"), Value("GP2"), Value("30.00"), Value("支付失败")));
    EXPECT_EQ(driver.findText(OrderCallBackInfo::kOverlayPaid), nullptr)
        << "a failure is the payment centre's";
    post(paid);
    EXPECT_NE(driver.findText(OrderCallBackInfo::kOverlayPaid), nullptr);
    EXPECT_TRUE(driver.writePng(testsupport::artifactPath("shell-overlay-paid.png"), 2.0));
    EXPECT_EQ(shell.eval("count('creatOrderCallBack')"), heard) << "not the game's order";
}

TEST_F(OrderBridge, AmountsReachTheChannelAndThePaymentCentreExactly) {
    // Each pair is the amount as the game sends it, a JSON string or number, and the two-decimal
    // text expected at the channel and the centre: "0.1" becomes "0.10" and 16777217.01 keeps its
    // cents.
    for (const auto& [given, text] : {std::pair{R"("16777217.01")", "16777217.01"}, {R"("6.00")", "6.00"},
                                      {"6.05", "6.05"}, {R"("0.1")", "0.10"}}) {
        const std::size_t channelBefore = channelOrders();
        shell.gameSends("pay", payValue("CP-EXACT", given));
        ASSERT_TRUE(run([] { return payCentre() != nullptr; })) << given;
        ASSERT_EQ(channelOrders(), channelBefore + 1) << given;
        EXPECT_EQ(operatorServer.received(FakeOperatorServer::kCreateOrder).back().bodyJson["amount"],
                  oskit::valueFromJson(given, {.allowFragments = true}).value_or(Value()))
            << "the operator gets the game's amount as it was sent";
        EXPECT_EQ(platform.channel().requests(ChannelSDKServer::kOrderPath).back().parameters["amount"], Value(text));
        // The centre's pending order holds the same text.
        EXPECT_EQ(DVPayVC::pendingOrder().money, text);
        payCentre()->popAction();
        // Waits for the centre to close and the open order to clear before the next amount, since
        // a pay while an order is open makes no new order.
        ASSERT_TRUE(run([] { return payCentre() == nullptr && !StatisticsSDKAPI::sharedInstance().hasOpenOrder(); }))
            << given;
    }
}

}  // namespace
