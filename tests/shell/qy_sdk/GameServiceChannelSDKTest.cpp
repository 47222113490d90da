// The client over the channel SDK stand-in (its shared object, notifications on the default
// centre), with the channel's server inside the fake platform server and the fake operator server.
// The platform's adapter is a scripted one: it starts at once, logs "alice" in when asked and keeps
// the payments it is handed, whose results the test reports.

#include "channel_sdk/ChannelAdapterRegistry.h"
#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "shell/qy_sdk/PreservationData.h"
#include "tests/shell/qy_sdk/GameServiceChainFixture.h"
#include "tests/support/operator/FakeOperatorServer.h"
#include "tests/support/platform/FakePlatformServer.h"

namespace gameservice_test {
namespace {

using tavix::test::FakeChannelServer;
using tavix::test::FakeOperatorServer;

// Runs the client over the process's own channel SDK, whose adapter comes from a registry entry
// that hands out a ScriptedAdapter. The fake platform server stands in for the channel's server
// and the fake operator server for the operator's. ScriptedAdapter answers start and login by
// posting the adapter's init and login notifications on the default centre at once. It reports
// "alice" only while logged in and only records the purchases and role updates it is given; the
// tests post the recharge results themselves. SetUp wires settings and the registry before
// startClient with a null centre and channel, so the client uses the defaults.
class ScriptedAdapter final : public ChannelAdapterProtocol {
public:
    // One buy call as received: the order id the SDK passed, the product and the role.
    struct Purchase {
        std::string orderId;
        ChannelProductInfo product;
        ChannelRoleInfo role;
    };
    std::vector<Purchase> purchases;
    // Each updateRole call with its created flag; the one-argument form records false.
    std::vector<std::pair<ChannelRoleInfo, bool>> roles;

    int start(const Value&, oskit::Application*, const Value&) override {
        // Posts before returning, so the init notification is delivered while start is still
        // running.
        post(ChannelAdapterInitNotification, 0);
        return 0;
    }
    Value channelCode() override { return "27"; }
    std::string channelName() override { return "scripted"; }
    std::string channelVersion() override { return "1"; }
    std::string frameworkVersion() override { return "1"; }
    int login() override {
        m_loggedIn = true;
        post(ChannelAdapterLoginNotification, 0);
        return 0;
    }
    int logout() override {
        m_loggedIn = false;
        post(ChannelAdapterLogoutNotification, 0);
        return 0;
    }
    // Absent until login and again after logout, so userId shows whether a login is in effect.
    Value userId() override { return m_loggedIn ? Value("alice") : Value(); }
    Value userNick() override { return userId(); }
    Value sessionId() override { return m_loggedIn ? Value("session-of-alice") : Value(); }
    void updateUserId(const Value&) override {}
    void updateUserNick(const Value&) override {}
    void updateUserData(const Value&) override {}
    void updateOrderData(const Value&) override {}
    Value realNameInfo() override { return Value(oskit::ValueDictionary{}); }
    void updateRole(const ChannelRoleInfo& role) override { roles.push_back({role, false}); }
    void updateRole(const ChannelRoleInfo& role, bool created) override { roles.push_back({role, created}); }
    int buy(const std::string& orderId, const ChannelProductInfo& product,
            const ChannelRoleInfo& role) override {
        // Only records and returns 0; the payment's result comes when the test posts
        // ChannelAdapterRechargeNotification for this orderId.
        purchases.push_back({orderId, product, role});
        return 0;
    }
    int openURL(const std::string&, const std::string&, oskit::Application*, const Value&) override {
        return 0;
    }
    int handleOpenURL(const std::string&, oskit::Application*) override { return 0; }
    int openURL(const std::string&, oskit::Application*, const Value&) override { return 0; }
    std::uint64_t supportedInterfaceOrientations(oskit::Application*, oskit::ui::Window*) override {
        return 30;
    }

private:
    // Every adapter notification carries the error and an empty msg, and goes to the default
    // centre.
    static void post(const char* name, int error) {
        oskit::NotificationCenter::defaultCenter().post(name, nullptr,
                                                        Value::dictionary({{"error", error}, {"msg", ""}}));
    }
    bool m_loggedIn = false;
};

class GameServiceChannelSDK : public GameServiceChainFixture {
protected:
    void SetUp() override {
        GameServiceChainFixture::SetUp();
        ASSERT_TRUE(operatorServer.start());
        ASSERT_TRUE(platformServer.start());
        operatorServer.setAppKey(kChannelKey);
        QYSettings::setCurrent(operatorServer.settings());
        ChannelSDKSettings::setCurrent(platformServer.channelSettings());
        // The factory returns the same member each time, so the test keeps a handle on the adapter
        // the SDK drives.
        ChannelAdapterRegistry::shared().registerClass(ChannelSDK::kAdapterClassName,
                                                       [this] { return adapter; });
        // The process's own channel SDK, operator client and notification centre.
        startClient(nullptr, nullptr, {"initCallBack", "loginCallBack", "creatOrderCallBack"});
    }
    void TearDown() override {
        stopClient();
        // Resets the process-wide SDK, the registry entry and the settings, so the next test
        // builds them anew with its own adapter.
        ChannelSDK::shared().reset();
        ChannelAdapterRegistry::shared().unregisterClass(ChannelSDK::kAdapterClassName);
        ChannelSDKSettings::reset();
        GameServiceChainFixture::TearDown();
    }

    FakeOperatorServer operatorServer;
    tavix::test::FakePlatformServer platformServer;
    // Created per test; the registry lambda captures `this` and returns this member.
    std::shared_ptr<ScriptedAdapter> adapter = std::make_shared<ScriptedAdapter>();
};

TEST_F(GameServiceChannelSDK, StartLoginAndAPaidOrderRunThroughTheChannelSDK) {
    // Starts with the fake channel server's product key and code rather than the values the chain
    // tests use.
    client->applicationDidFinishLaunching(nullptr, Value(), FakeChannelServer::kProductKey,
                                          FakeChannelServer::kProductCode, "3688", kChannelKey);
    ASSERT_TRUE(runUntil([&] { return heard["initCallBack"].size() == 1; }));
    // schl "27" comes from the scripted adapter's channelCode.
    EXPECT_EQ(operatorServer.received(FakeOperatorServer::kGameInit)[0].parameters["schl"], Value("27"));

    client->sdkLogin();
    ASSERT_TRUE(runUntil([&] { return heard["loginCallBack"].size() == 1; }));
    const auto logins = operatorServer.received(FakeOperatorServer::kChannelLogin);
    ASSERT_EQ(logins.size(), 1u);
    // chl_uid must equal the SDK's user id, and chl_token must be the token the fake channel
    // server issues for alice.
    EXPECT_EQ(logins[0].bodyJson["chl_uid"], ChannelSDK::shared().userId());
    EXPECT_TRUE(ChannelSDK::shared().userId().isString());
    EXPECT_EQ(logins[0].bodyJson["chl_token"], Value(FakeChannelServer::tokenFor("alice")));
    EXPECT_TRUE(LoginCallBackInfo::succeeded(heard["loginCallBack"][0]));

    client->doCreateOrderNo(Value::dictionary({{"cp_orderid", "cp-5"},
                                               {"role_name", "Old Wang"},
                                               {"amount", "6.50"},
                                               {"goods_id", "gem6"},
                                               {"goods_name", "Gem Pack"},
                                               {"extra", "cp-5"}}));
    // The order reaches the adapter's buy only after the operator's create-order reply.
    ASSERT_TRUE(runUntil([&] { return adapter->purchases.size() == 1; }));
    const ScriptedAdapter::Purchase& purchase = adapter->purchases[0];
    EXPECT_EQ(purchase.product.amount.text(), "6.50");
    EXPECT_EQ(purchase.product.goodsID, "gem6");
    EXPECT_EQ(purchase.role.gameRoleName, "Old Wang");
    // count is checked so that exactly one create-order request was sent.
    ASSERT_EQ(operatorServer.count(FakeOperatorServer::kCreateOrder), 1u);
    // productOrderID carries the order id that comes back as cpOrderID, while purchase.orderId is
    // the SDK's own id, the one the recharge notification names.
    const std::string operatorOrder = purchase.product.productOrderID;
    EXPECT_FALSE(operatorOrder.empty());

    oskit::NotificationCenter::defaultCenter().post(
        ChannelAdapterRechargeNotification, nullptr,
        Value::dictionary({{"error", 0}, {"msg", "paid"}, {"orderId", purchase.orderId}}));
    ASSERT_TRUE(runUntil([&] { return heard["creatOrderCallBack"].size() == 1; }));
    EXPECT_EQ(heard["creatOrderCallBack"][0], Value::dictionary({{"orderID", purchase.orderId},
                                                                 {"cpOrderID", operatorOrder},
                                                                 {"amount", "6.50"},
                                                                 {"code", 0},
                                                                 {"cp_orderid", "cp-5"}}));
}

// Another payment through the channel (an overlay's pack) while the game's order is at the payment
// centre, and one more asked for before the channel's server opened it: the game's order still
// ends once, with its own payment's result.
TEST_F(GameServiceChannelSDK, AGameOrderEndsOnceWhateverOtherPaymentsTheChannelTakesMeanwhile) {
    client->applicationDidFinishLaunching(nullptr, Value(), FakeChannelServer::kProductKey,
                                          FakeChannelServer::kProductCode, "3688", kChannelKey);
    ASSERT_TRUE(runUntil([&] { return heard["initCallBack"].size() == 1; }));
    client->sdkLogin();
    ASSERT_TRUE(runUntil([&] { return heard["loginCallBack"].size() == 1; }));
    client->doCreateOrderNo(Value::dictionary({{"cp_orderid", "cp-7"},
                                               {"amount", "6.50"},
                                               {"goods_id", "gem6"},
                                               {"goods_name", "Gem Pack"},
                                               {"extra", "cp-7"}}));
    ASSERT_TRUE(runUntil([&] { return adapter->purchases.size() == 1; }));
    // The SDK order id of the game's own payment, kept so its result can be reported last.
    const std::string gameOrder = adapter->purchases[0].orderId;

    GameServicePayment gift;
    gift.goodsId = "gift1";
    gift.productName = "Gift";
    gift.amount = *Money::parse("1.00");
    for (const char* id : {"gift-a", "gift-b"}) {
        gift.gameOrderId = id;
        // The two gift payments go straight through the process's channel, not through the client,
        // each with its own gameOrderId.
        ASSERT_EQ(GameServiceChannel::process().pay(gift, GameServiceRole{}), 0);
    }
    // All three purchases must reach the adapter while the game's order is still open.
    ASSERT_TRUE(runUntil([&] { return adapter->purchases.size() == 3; }))
        << adapter->purchases.size() << " reached the payment centre";
    EXPECT_TRUE(client->hasOpenOrder());

    // The other payments end first; then the player pays the game's order.
    for (std::size_t i = 1; i < 3; ++i) {
        // The gifts' results are posted first; they must not end the game's order.
        oskit::NotificationCenter::defaultCenter().post(
            ChannelAdapterRechargeNotification, nullptr,
            Value::dictionary({{"error", 0}, {"msg", "paid"}, {"orderId", adapter->purchases[i].orderId}}));
    }
    oskit::NotificationCenter::defaultCenter().post(
        ChannelAdapterRechargeNotification, nullptr,
        Value::dictionary({{"error", 0}, {"msg", "paid"}, {"orderId", gameOrder}}));
    // The game's order closes only on its own result.
    ASSERT_TRUE(runUntil([&] { return !client->hasOpenOrder(); }));
    std::vector<Value> gameResults;
    // Only results carrying cp_orderid count as the game's; exactly one must, and it must be cp-7
    // with code 0 and amount 6.50.
    for (const Value& result : heard["creatOrderCallBack"]) {
        if (!result["cp_orderid"].isAbsent()) {
            gameResults.push_back(result);
        }
    }
    ASSERT_EQ(gameResults.size(), 1u);
    EXPECT_EQ(gameResults[0]["cp_orderid"], Value("cp-7"));
    EXPECT_EQ(gameResults[0]["code"], Value(0));
    EXPECT_EQ(gameResults[0]["amount"], Value("6.50"));
}

}  // namespace
}  // namespace gameservice_test
