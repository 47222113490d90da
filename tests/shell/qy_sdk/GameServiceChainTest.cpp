// The client's roads end to end against the fake operator server: real requests, signatures and
// stored state; the channel SDK is the recording double, whose notifications the test posts.

#include "shell/qy_sdk/PreservationData.h"
#include "tests/shell/qy_sdk/GameServiceChainFixture.h"
#include "tests/support/operator/FakeOperatorServer.h"

namespace gameservice_test {
namespace {

using tavix::test::FakeOperatorServer;

class GameServiceChain : public GameServiceChainFixture {
protected:
    void SetUp() override {
        GameServiceChainFixture::SetUp();
        ASSERT_TRUE(server.start());
        server.setAppKey(kChannelKey);
        QYSettings::setCurrent(server.settings());
        // No operator given: the process's own (QYNetWorkManager, PreservationData, SDKCategory).
        startClient(&center, &channel,
                    {"initCallBack", "loginCallBack", "creatOrderCallBack", "sdksubmitUserInfoSuccess"});
        channel.type = 27;
    }
    void TearDown() override {
        stopClient();
        GameServiceChainFixture::TearDown();
    }

    // initSdk, the channel's start, the network kind, the init reply.
    void announce() {
        client->applicationDidFinishLaunching(nullptr, Value(), "12345678", std::string(32, '1'), "3688",
                                              kChannelKey);
        center.post("ChannelSDKInitNotification", nullptr, Value::dictionary({{"error", 0}}));
        ASSERT_TRUE(runUntil([&] { return heard["initCallBack"].size() == 1; }));
    }

    FakeOperatorServer server;
    oskit::NotificationCenter center;
    RecordingChannel channel;
};

TEST_F(GameServiceChain, InitThenChannelLoginBecomeTheOperatorsLogin) {
    announce();
    const auto inits = server.received(FakeOperatorServer::kGameInit);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_TRUE(inits[0].signatureValid);
    EXPECT_EQ(inits[0].bodyJson, Value::dictionary({{"info", "{}"}}));
    EXPECT_EQ(inits[0].parameters["net"], Value("WIFI"));
    EXPECT_EQ(inits[0].parameters["gameid"], Value("3688"));
    EXPECT_EQ(inits[0].parameters["schl"], Value("27"));
    EXPECT_EQ(inits[0].parameters["customchl"], Value("cc1"));
    EXPECT_TRUE(isOperatorSuccess(heard["initCallBack"][0]));
    EXPECT_TRUE(heard["initCallBack"][0]["data"].isDictionary());
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kNetMode), Value("WIFI"));

    client->sdkLogin();
    EXPECT_EQ(channel.logins, 1);
    center.post("ChannelSDKLoginNotification", nullptr,
                Value::dictionary({{"error", 0}, {"user_token", "chl-secret-token"}}));
    ASSERT_TRUE(runUntil([&] { return heard["loginCallBack"].size() == 1; }));
    const auto logins = server.received(FakeOperatorServer::kChannelLogin);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].signatureValid);
    EXPECT_EQ(logins[0].bodyJson, Value::dictionary({{"chl_appid", kChannelKey},
                                                     {"chl_uid", "chl-user-7"},
                                                     {"chl_token", "chl-secret-token"},
                                                     {"customchl", "cc1"}}));
    const Value& login = heard["loginCallBack"][0];
    EXPECT_TRUE(LoginCallBackInfo::succeeded(login));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kToken),
              Value(login["token"].description()));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kUid),
              Value(login["uid"].description()));
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("chl-secret-token"), std::string::npos) << line;
        EXPECT_EQ(line.find(login["token"].description()), std::string::npos) << line;
    }

    // Later requests carry the login.
    client->doRoleReport(Value::dictionary({{"type", "1"}, {"role_name", "Old Wang"}}));
    ASSERT_TRUE(runUntil([&] { return heard["sdksubmitUserInfoSuccess"].size() == 1; }));
    const auto roles = server.received(FakeOperatorServer::kUploadRole);
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].parameters["token"], Value(login["token"].description()));
}

TEST_F(GameServiceChain, AnOrderIsPaidThroughTheChannelAndItsResultPosted) {
    announce();
    client->doCreateOrderNo(Value::dictionary({{"chl_uid", "from-the-game"},
                                               {"cp_orderid", "cp-77"},
                                               {"server_id", "1"},
                                               {"role_name", "Old Wang"},
                                               {"amount", "6.50"},
                                               {"goods_id", "gem6"},
                                               {"goods_name", "Gem Pack"},
                                               {"extra", "cp-77"}}));
    ASSERT_TRUE(runUntil([&] { return channel.payments.size() == 1; }));
    const auto orders = server.received(FakeOperatorServer::kCreateOrder);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_TRUE(orders[0].signatureValid);
    EXPECT_EQ(orders[0].bodyJson["chl_uid"], Value("chl-user-7"));
    const GameServicePayment& payment = channel.payments[0].payment;
    EXPECT_EQ(payment.amount.text(), "6.50");
    EXPECT_EQ(payment.goodsId, Value("gem6"));
    EXPECT_EQ(channel.payments[0].role.roleName, Value("Old Wang"));
    EXPECT_FALSE(payment.gameOrderId.empty());

    center.post("ChannelSDKRechargeNotification", nullptr,
                Value::dictionary({{"error", 0}, {"orderId", "ch-1"}, {"cpOrderId", payment.gameOrderId}}));
    ASSERT_EQ(heard["creatOrderCallBack"].size(), 1u);
    EXPECT_EQ(heard["creatOrderCallBack"][0], Value::dictionary({{"orderID", "ch-1"},
                                                                 {"cpOrderID", payment.gameOrderId},
                                                                 {"amount", "6.50"},
                                                                 {"code", 0},
                                                                 {"cp_orderid", "cp-77"}}));

    server.reply("/v1/order/createOrder", FakeOperatorServer::envelope("0", "sold out"));
    client->doCreateOrderNo(Value::dictionary({{"cp_orderid", "cp-78"}, {"amount", "6.00"}}));
    ASSERT_TRUE(runUntil([&] { return heard["creatOrderCallBack"].size() == 2; }));
    EXPECT_TRUE(OrderCallBackInfo::isFailure(heard["creatOrderCallBack"][1]));
    EXPECT_EQ(channel.payments.size(), 1u);
}

TEST_F(GameServiceChain, ARoleReportIsStoredSentWholeAndStartsTheCounter) {
    announce();
    client->doRoleReport(Value::dictionary({{"type", "0"},
                                            {"server_id", "3"},
                                            {"server_name", "Server Three"},
                                            {"role_id", "12"},
                                            {"role_name", "Old \"Iron\" Wang"},
                                            {"role_level", "40"}}));
    ASSERT_TRUE(runUntil([&] { return heard["sdksubmitUserInfoSuccess"].size() == 1; }));
    const auto roles = server.received(FakeOperatorServer::kUploadRole);
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].bodyJson["role_name"], Value("Old \"Iron\" Wang"));
    EXPECT_EQ(heard["sdksubmitUserInfoSuccess"][0]["Userinfo"]["roleName"], Value("Old \"Iron\" Wang"));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kServerName),
              Value("Server Three"));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kPartyName), Value());
    EXPECT_TRUE(counter.isRunning());
    ASSERT_TRUE(runUntil([&] { return counter.mnowTime() >= 1; }));
}

}  // namespace
}  // namespace gameservice_test
