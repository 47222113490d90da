// The client's roads end to end against the fake operator server: real requests, signatures and
// stored state; the channel SDK is the recording double, whose notifications the test posts.

#include "shell/qy_sdk/PreservationData.h"
#include "tests/shell/qy_sdk/GameServiceChainFixture.h"
#include "tests/support/operator/FakeOperatorServer.h"

namespace gameservice_test {
namespace {

using tavix::test::FakeOperatorServer;

// Runs the client's init, login, role report and order roads against a started fake operator
// server. A recording channel double stands in for the channel SDK, and the test posts its
// notifications on a centre of its own. SetUp makes the server's settings current before
// startClient builds the client, so each request lands on the server, whose received() list the
// tests read back, signature check included. announce drives the start up to the init reply; each
// test then calls client methods, posts channel notifications and spins the run loop with runUntil
// until the callback it expects is heard.
class GameServiceChain : public GameServiceChainFixture {
protected:
    void SetUp() override {
        GameServiceChainFixture::SetUp();
        ASSERT_TRUE(server.start());
        // The server gets the same kChannelKey the client is started with in announce, which is
        // what lets the signatureValid checks pass.
        server.setAppKey(kChannelKey);
        // Set before startClient, so the client built there sees the fake server's settings as
        // current.
        QYSettings::setCurrent(server.settings());
        // No operator given: the process's own (QYNetWorkManager, PreservationData, SDKCategory).
        startClient(&center, &channel,
                    {"initCallBack", "initFailCallBack", "loginCallBack", "creatOrderCallBack",
                     "sdksubmitUserInfoSuccess"});
        // Set after startClient but before any announce; the init request reads it, and the first
        // test sees it as schl "27".
        channel.type = 27;
    }
    void TearDown() override {
        // stopClient drops the observations and the client while center and channel, which the
        // client was given by pointer, still live.
        stopClient();
        GameServiceChainFixture::TearDown();
    }

    // initSdk, the channel's start, the network kind, the init reply (or, for `callback`
    // "initFailCallBack", its refusal).
    void announce(const char* callback = "initCallBack") {
        // Passes kChannelKey, the key the server was given in SetUp.
        client->applicationDidFinishLaunching(nullptr, Value(), "12345678", std::string(32, '1'), "3688",
                                              kChannelKey);
        // Plays the channel's ready signal with error 0; the client then sends the init request,
        // and the wait below spins the run loop until `callback` has been heard exactly once.
        center.post("ChannelSDKInitNotification", nullptr, Value::dictionary({{"error", 0}}));
        // The streamed name tells which callback never arrived when runUntil gives up.
        ASSERT_TRUE(runUntil([&] { return heard[callback].size() == 1; })) << callback;
    }
    // Whether a line logged after the first `from` lines contains `text`.
    bool loggedSince(std::size_t from, const std::string& text) {
        // Reads the log once; `from` is a count taken before the action under test, so only lines
        // written since then are searched.
        const std::vector<std::string> lines = logLines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Wraps data in the server's envelope with code 1 and msg "ok", so a wrong-shape case still
    // arrives with a success code.
    static Value success(Value data) { return FakeOperatorServer::envelope(1, "ok", std::move(data)); }
    // A one-element array, used to put a list where the client expects a scalar or an object.
    static Value list(Value element) { return Value::array({std::move(element)}); }

    FakeOperatorServer server;
    oskit::NotificationCenter center;
    RecordingChannel channel;
};

TEST_F(GameServiceChain, InitThenChannelLoginBecomeTheOperatorsLogin) {
    announce();
    const auto inits = server.received(FakeOperatorServer::kGameInit);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_TRUE(inits[0].signatureValid);
    // The init body carries info as the text "{}", not as an object.
    EXPECT_EQ(inits[0].bodyJson, Value::dictionary({{"info", "{}"}}));
    // WIFI follows from the fixture's fake reachability source, which starts reachable.
    EXPECT_EQ(inits[0].parameters["net"], Value("WIFI"));
    EXPECT_EQ(inits[0].parameters["gameid"], Value("3688"));
    EXPECT_EQ(inits[0].parameters["schl"], Value("27"));
    // customchl comes from RecordingChannel::configValue, which answers "cc1" only for that key.
    EXPECT_EQ(inits[0].parameters["customchl"], Value("cc1"));
    EXPECT_TRUE(isOperatorSuccess(heard["initCallBack"][0]));
    EXPECT_TRUE(heard["initCallBack"][0]["data"].isDictionary());
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kNetMode), Value("WIFI"));

    client->sdkLogin();
    // sdkLogin only asks the channel to log in; the operator request waits for the channel's login
    // notification posted next.
    EXPECT_EQ(channel.logins, 1);
    center.post("ChannelSDKLoginNotification", nullptr,
                Value::dictionary({{"error", 0}, {"user_token", "chl-secret-token"}}));
    ASSERT_TRUE(runUntil([&] { return heard["loginCallBack"].size() == 1; }));
    const auto logins = server.received(FakeOperatorServer::kChannelLogin);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].signatureValid);
    // chl_uid is the double's currentUserId and chl_token is the user_token from the notification.
    EXPECT_EQ(logins[0].bodyJson, Value::dictionary({{"chl_appid", kChannelKey},
                                                     {"chl_uid", "chl-user-7"},
                                                     {"chl_token", "chl-secret-token"},
                                                     {"customchl", "cc1"}}));
    const Value& login = heard["loginCallBack"][0];
    EXPECT_TRUE(LoginCallBackInfo::succeeded(login));
    // The stored token and uid are the login reply's values turned to text by description().
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kToken),
              Value(login["token"].description()));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kUid),
              Value(login["uid"].description()));
    // No logged line may contain either the channel's token or the operator's token.
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("chl-secret-token"), std::string::npos) << line;
        EXPECT_EQ(line.find(login["token"].description()), std::string::npos) << line;
    }

    // Later requests carry the login.
    client->doRoleReport(Value::dictionary({{"type", "1"}, {"role_name", "Old Wang"}}));
    ASSERT_TRUE(runUntil([&] { return heard["sdksubmitUserInfoSuccess"].size() == 1; }));
    const auto roles = server.received(FakeOperatorServer::kUploadRole);
    ASSERT_EQ(roles.size(), 1u);
    // The role request made after login carries the stored token as a parameter.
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
    // The channel is asked to pay only after the server replies to the order, so the wait is on
    // the double's payments.
    ASSERT_TRUE(runUntil([&] { return channel.payments.size() == 1; }));
    const auto orders = server.received(FakeOperatorServer::kCreateOrder);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_TRUE(orders[0].signatureValid);
    // The client puts the channel's own user id in chl_uid, replacing the "from-the-game" value
    // the game passed.
    EXPECT_EQ(orders[0].bodyJson["chl_uid"], Value("chl-user-7"));
    const GameServicePayment& payment = channel.payments[0].payment;
    EXPECT_EQ(payment.amount.text(), "6.50");
    EXPECT_EQ(payment.goodsId, Value("gem6"));
    EXPECT_EQ(channel.payments[0].role.roleName, Value("Old Wang"));
    // gameOrderId is the order id that the recharge notification below echoes back as cpOrderId.
    EXPECT_FALSE(payment.gameOrderId.empty());

    center.post("ChannelSDKRechargeNotification", nullptr,
                Value::dictionary({{"error", 0}, {"orderId", "ch-1"}, {"cpOrderId", payment.gameOrderId}}));
    // No runUntil here: the callback has already been heard by the time post returns.
    ASSERT_EQ(heard["creatOrderCallBack"].size(), 1u);
    // orderID is the channel's order, cpOrderID the one the channel was paying, and cp_orderid the
    // game's own id.
    EXPECT_EQ(heard["creatOrderCallBack"][0], Value::dictionary({{"orderID", "ch-1"},
                                                                 {"cpOrderID", payment.gameOrderId},
                                                                 {"amount", "6.50"},
                                                                 {"code", 0},
                                                                 {"cp_orderid", "cp-77"}}));

    // Code "0" with msg "sold out" makes the next create-order reply a refusal.
    server.reply("/v1/order/createOrder", FakeOperatorServer::envelope("0", "sold out"));
    client->doCreateOrderNo(Value::dictionary({{"cp_orderid", "cp-78"}, {"amount", "6.00"}}));
    ASSERT_TRUE(runUntil([&] { return heard["creatOrderCallBack"].size() == 2; }));
    EXPECT_TRUE(OrderCallBackInfo::isFailure(heard["creatOrderCallBack"][1]));
    // A refused order never reaches the channel, so payments still holds only the first order.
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
    // The quoted name survives the body's JSON encoding unchanged.
    EXPECT_EQ(roles[0].bodyJson["role_name"], Value("Old \"Iron\" Wang"));
    // The success callback carries the role under Userinfo, with the name keyed as roleName.
    EXPECT_EQ(heard["sdksubmitUserInfoSuccess"][0]["Userinfo"]["roleName"], Value("Old \"Iron\" Wang"));
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kServerName),
              Value("Server Three"));
    // No party name was given, so none is stored and the loaded value is absent.
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kPartyName), Value());
    EXPECT_TRUE(counter.isRunning());
    // The report started the counter; runUntil spins the loop until mnowTime reaches at least 1.
    ASSERT_TRUE(runUntil([&] { return counter.mnowTime() >= 1; }));
}

// Successes of the wrong shape over real requests: each is refused as a reply that is no {code}
// object is, and nothing of it is logged as a success or stored.

// The game's start: the player sees the server cannot be reached (with its retry), no login
// window opens for it, and no game id is kept.
TEST_F(GameServiceChain, AnInitSuccessOfTheWrongShapeIsAnInitFailure) {
    // name labels the case in failure messages, data is the reply's data field, and why is text
    // that must appear in the failure's msg.
    struct Case {
        const char* name;
        Value data;
        const char* why;
    };
    const Case cases[] = {
        {"game id a list", Value::dictionary({{"gameid", list(3688)}}), "the reply.data.gameid is an array"},
        {"game id an object", Value::dictionary({{"gameid", Value::dictionary({{"id", 3688}})}}),
         "the reply.data.gameid is an object"},
        {"time a list", Value::dictionary({{"gameid", 3688}, {"time", list(1)}}), "the reply.data.time"},
        {"activity switch an object",
         Value::dictionary({{"gameid", 3688}, {"enable_activity", Value::dictionary({})}}),
         "the reply.data.enable_activity"},
        {"data a text", Value("none"), "the reply.data is a text"},
    };
    for (const Case& c : cases) {
        // Each case restarts the client with an empty heard map, so callbacks from the previous
        // case cannot satisfy this one's checks.
        stopClient();
        heard.clear();
        const std::size_t logged = logLines().size();
        // Writes an absent game id before the case, so the isAbsent check at the end reflects this
        // case alone.
        PreservationData::saveNSStringValueWith(Value(), PreservationData::kGameId);
        startClient(&center, &channel, {"initCallBack", "initFailCallBack"});
        // Every case's reply has the success envelope; only its data has the wrong shape.
        server.reply(FakeOperatorServer::kGameInit, success(c.data));
        announce("initFailCallBack");
        EXPECT_TRUE(heard["initCallBack"].empty()) << c.name;
        EXPECT_NE(heard["initFailCallBack"][0]["msg"].description().find(c.why), std::string::npos)
            << c.name << ": " << heard["initFailCallBack"][0]["msg"].description();
        EXPECT_EQ(heard["initFailCallBack"][0]["retryIn"], Value(1.0)) << c.name;
        // The line the client logs on a good init must not appear among the lines written since
        // `logged`.
        EXPECT_FALSE(loggedSince(logged, "The operator's server knows the game")) << c.name;
        EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kGameId).isAbsent())
            << c.name;
    }
}

// The channel login: the game hears a failed login, and no token or uid is stored.
TEST_F(GameServiceChain, ALoginSuccessOfTheWrongShapeIsAFailedLogin) {
    announce();
    // The token a list, the uid an object, the username a list, and the data itself a list instead
    // of an object.
    const Value cases[] = {
        Value::dictionary({{"uid", 7}, {"token", list("t")}}),
        Value::dictionary({{"uid", Value::dictionary({{"id", 7}})}, {"token", "t"}}),
        Value::dictionary({{"uid", 7}, {"token", "t"}, {"username", list("ann")}}),
        list(Value::dictionary({{"uid", 7}, {"token", "t"}})),
    };
    for (const Value& data : cases) {
        // Only the login callbacks are cleared; the client and its init stay as announce left
        // them.
        heard["loginCallBack"].clear();
        const std::size_t logged = logLines().size();
        server.reply(FakeOperatorServer::kChannelLogin, success(data));
        center.post("ChannelSDKLoginNotification", nullptr,
                    Value::dictionary({{"error", 0}, {"user_token", "u"}}));
        ASSERT_TRUE(runUntil([&] { return !heard["loginCallBack"].empty(); })) << data.description();
        const Value& login = heard["loginCallBack"][0];
        // Every wrong shape gives the same failure, code "501" with a fixed message, rather than a
        // message naming the bad field.
        EXPECT_EQ(login, Value::dictionary({{"code", "501"}, {"msg", "无法连接服务器"}}))
            << data.description();
        EXPECT_FALSE(LoginCallBackInfo::succeeded(login));
        EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kToken).isAbsent());
        EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kUid).isAbsent());
        EXPECT_FALSE(loggedSince(logged, "logged in user")) << data.description();
    }
}

// An order: nothing is handed to the channel to pay, and the game hears a failed order.
TEST_F(GameServiceChain, AnOrderSuccessOfTheWrongShapeIsAFailedOrder) {
    announce();
    // Builds a valid order reply and sets one key on it, so each case differs from a good reply in
    // that key alone.
    auto data = [](const char* key, Value value) {
        Value order = Value::dictionary({{"orderid", "op-1"}, {"amount", "6.00"}, {"goods_name", "Gems"}});
        order.set(key, std::move(value));
        return order;
    };
    // Three keys replaced with bad values, two keys (extra, role_name) added with bad values, then
    // data as plain text.
    const Value cases[] = {
        data("orderid", list("op-1")),
        data("amount", list("6.00")),
        data("goods_name", Value::dictionary({{"name", "Gems"}})),
        data("extra", list("cp-1")),
        data("role_name", true),
        Value("op-1"),
    };
    // Gives each request its own cp_orderid: cp-1, cp-2 and so on.
    int order = 0;
    for (const Value& reply : cases) {
        heard["creatOrderCallBack"].clear();
        server.reply(FakeOperatorServer::kCreateOrder, success(reply));
        client->doCreateOrderNo(
            Value::dictionary({{"cp_orderid", "cp-" + std::to_string(++order)}, {"amount", "6.00"}}));
        ASSERT_TRUE(runUntil([&] { return !heard["creatOrderCallBack"].empty(); })) << reply.description();
        EXPECT_TRUE(OrderCallBackInfo::isFailure(heard["creatOrderCallBack"][0])) << reply.description();
        // Each refusal carries kBadReply as its msg.
        EXPECT_EQ(heard["creatOrderCallBack"][0]["msg"], Value(OrderCallBackInfo::kBadReply))
            << reply.description();
        // Checked each round: no case ever reaches the channel's pay.
        EXPECT_TRUE(channel.payments.empty()) << reply.description();
    }
}

}  // namespace
}  // namespace gameservice_test
