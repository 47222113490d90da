// Success replies of the operator's server whose members are not of their types, sent by the fake
// server over real requests: each is refused as a reply that is no {code} object is, and nothing
// of it is logged as a success or stored.

#include "shell/qy_sdk/PreservationData.h"
#include "tests/shell/qy_sdk/GameServiceChainFixture.h"
#include "tests/support/operator/FakeOperatorServer.h"

namespace gameservice_test {
namespace {

using tavix::test::FakeOperatorServer;

// Runs the whole client against the fake server. SetUp starts the server with the channel key,
// points the settings at it and starts a client that listens for the named callbacks; tests read
// those callbacks from heard.
class OperatorHostileReplies : public GameServiceChainFixture {
protected:
    void SetUp() override {
        GameServiceChainFixture::SetUp();
        ASSERT_TRUE(server.start());
        server.setAppKey(kChannelKey);
        QYSettings::setCurrent(server.settings());
        startClient(&center, &channel,
                    {"initCallBack", "initFailCallBack", "loginCallBack", "creatOrderCallBack",
                     "sdksubmitUserInfoSuccess"});
    }
    void TearDown() override {
        stopClient();
        GameServiceChainFixture::TearDown();
    }

    // Launches the client with fixed ids and the channel key, then posts the channel's init
    // notification with error 0, and waits until the named callback has been heard.
    void startAndWait(const char* callback) {
        client->applicationDidFinishLaunching(nullptr, Value(), "12345678", std::string(32, '1'), "3688",
                                              kChannelKey);
        center.post("ChannelSDKInitNotification", nullptr, Value::dictionary({{"error", 0}}));
        ASSERT_TRUE(runUntil([&] { return !heard[callback].empty(); })) << callback;
    }
    // Whether a line logged after the first `from` lines contains `text`.
    bool loggedSince(std::size_t from, const std::string& text) {
        const std::vector<std::string> lines = logLines();
        // A from at or past the end scans nothing and returns false.
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // A code-1 envelope, so only the shape of data makes these replies wrong.
    static Value success(Value data) { return FakeOperatorServer::envelope(1, "ok", std::move(data)); }
    // A one-element array, placed where the client expects a scalar or an object.
    static Value list(Value element) { return Value::array({std::move(element)}); }

    FakeOperatorServer server;
    oskit::NotificationCenter center;
    RecordingChannel channel;
};

// The game's start: the player sees the server cannot be reached (with its retry), no login
// window opens for it, and no game id is kept.
TEST_F(OperatorHostileReplies, AnInitSuccessOfTheWrongShapeIsAnInitFailure) {
    struct Case {
        const char* name;
        Value data;
        // Text that the failure message must contain, naming the member of the wrong type.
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
    // Each case restarts the client with cleared callbacks and no game id, so nothing stored or
    // heard in one case can satisfy the next.
    for (const Case& c : cases) {
        stopClient();
        heard.clear();
        // The log length before the case, so only this case's lines are searched.
        const std::size_t logged = logLines().size();
        // Storing an absent Value leaves no game id, which the last check of each case relies on.
        PreservationData::saveNSStringValueWith(Value(), PreservationData::kGameId);
        startClient(&center, &channel, {"initCallBack", "initFailCallBack"});
        server.reply(FakeOperatorServer::kGameInit, success(c.data));
        startAndWait("initFailCallBack");
        EXPECT_TRUE(heard["initCallBack"].empty()) << c.name;
        EXPECT_NE(heard["initFailCallBack"][0]["msg"].description().find(c.why), std::string::npos)
            << c.name << ": " << heard["initFailCallBack"][0]["msg"].description();
        EXPECT_EQ(heard["initFailCallBack"][0]["retryIn"], Value(1.0)) << c.name;
        EXPECT_FALSE(loggedSince(logged, "The operator's server knows the game")) << c.name;
        EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kGameId).isAbsent())
            << c.name;
    }
}

// The channel login: the game hears a failed login, and no token or uid is stored.
TEST_F(OperatorHostileReplies, ALoginSuccessOfTheWrongShapeIsAFailedLogin) {
    // Init has to succeed first, so that the login below goes to the operator's server.
    startAndWait("initCallBack");
    const Value cases[] = {
        Value::dictionary({{"uid", 7}, {"token", list("t")}}),
        Value::dictionary({{"uid", Value::dictionary({{"id", 7}})}, {"token", "t"}}),
        Value::dictionary({{"uid", 7}, {"token", "t"}, {"username", Value::null()}}),
        list(Value::dictionary({{"uid", 7}, {"token", "t"}})),
    };
    for (const Value& data : cases) {
        // Cleared so that the wait below sees only this case's callback.
        heard["loginCallBack"].clear();
        const std::size_t logged = logLines().size();
        server.reply(FakeOperatorServer::kChannelLogin, success(data));
        // The channel reports a login with a user token, and the client then asks the operator's
        // server, which is scripted with the bad reply.
        center.post("ChannelSDKLoginNotification", nullptr,
                    Value::dictionary({{"error", 0}, {"user_token", "u"}}));
        ASSERT_TRUE(runUntil([&] { return !heard["loginCallBack"].empty(); })) << data.description();
        const Value& login = heard["loginCallBack"][0];
        // The game gets code 501 with the fixed text shown, the same as for an unreachable server,
        // and nothing taken from the reply.
        EXPECT_EQ(login, Value::dictionary({{"code", "501"}, {"msg", "无法连接服务器"}}))
            << data.description();
        EXPECT_FALSE(LoginCallBackInfo::succeeded(login));
        EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kToken).isAbsent());
        EXPECT_TRUE(PreservationData::loadNSStringValueWithKey(PreservationData::kUid).isAbsent());
        EXPECT_FALSE(loggedSince(logged, "logged in user")) << data.description();
    }
}

// An order: nothing is handed to the channel to pay, and the game hears a failed order.
TEST_F(OperatorHostileReplies, AnOrderSuccessOfTheWrongShapeIsAFailedOrder) {
    startAndWait("initCallBack");
    // Builds a valid order and replaces one member with a value of a wrong type; a null extra and
    // a boolean role_name also count as wrong.
    auto data = [](const char* key, Value value) {
        Value order = Value::dictionary({{"orderid", "op-1"}, {"amount", "6.00"}, {"goods_name", "Gems"}});
        order.set(key, std::move(value));
        return order;
    };
    const Value cases[] = {
        data("orderid", list("op-1")),
        data("amount", list("6.00")),
        data("goods_name", Value::dictionary({{"name", "Gems"}})),
        data("extra", Value::null()),
        data("role_name", true),
        Value("op-1"),
    };
    // Gives each attempt its own cp_orderid, cp-1 up to cp-6.
    int order = 0;
    for (const Value& reply : cases) {
        heard["creatOrderCallBack"].clear();
        server.reply(FakeOperatorServer::kCreateOrder, success(reply));
        client->doCreateOrderNo(
            Value::dictionary({{"cp_orderid", "cp-" + std::to_string(++order)}, {"amount", "6.00"}}));
        ASSERT_TRUE(runUntil([&] { return !heard["creatOrderCallBack"].empty(); })) << reply.description();
        EXPECT_TRUE(OrderCallBackInfo::isFailure(heard["creatOrderCallBack"][0])) << reply.description();
        EXPECT_EQ(heard["creatOrderCallBack"][0]["msg"], Value(OrderCallBackInfo::kBadReply))
            << reply.description();
        // No payment was handed to the channel for any of the bad replies.
        EXPECT_TRUE(channel.payments.empty()) << reply.description();
    }
}

}  // namespace
}  // namespace gameservice_test
