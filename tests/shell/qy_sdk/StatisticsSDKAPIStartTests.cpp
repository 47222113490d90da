/*
 * Checks the client's start, network, init and login path against the fixture's channel, scripted
 * server and run loop. start() starts the channel once. When the channel's
 * ChannelSDKInitNotification reports error 0, the client configures the request signer and sends
 * "/v1/game/init?" for each network status the monitor reports, until one is reachable. Init
 * replies are posted on "initCallBack" and unanswered ones on "initFailCallBack", then retried on
 * the loop's timer. Channel logins become operator logins at "/v1/user/channelLogin?", whose reply
 * is posted on "loginCallBack" and whose uid and token go into server.stored for later requests;
 * login tests begin with startAndAnnounce, after which the init request has already gone out.
 */
#include "tests/shell/qy_sdk/GameServiceFixture.h"

namespace gameservice_test {
namespace {

using oskit::net::kReachabilityIsWWAN;
using oskit::net::kReachabilityReachable;

using StatisticsSDKAPIStart = GameServiceTest;

// A second start neither restarts the channel nor registers the notice observers again: one logout
// notice is heard once, and the init success sends one request.
TEST_F(StatisticsSDKAPIStart, RepeatedStartsRegisterOnceAndStartTheChannelOnce) {
    start();
    start();
    EXPECT_EQ(channel.starts, 1);
    channelPosts("ChannelSDKLogoutNotification", Value(oskit::ValueDictionary{}));
    EXPECT_EQ(heard("logoutCallBack").size(), 1u);
    channelPosts("ChannelSDKInitNotification", Value::dictionary({{"error", 0}}));
    loop.runUntilIdle();
    EXPECT_EQ(server.requests.size(), 1u);
}

// A channel start with error -1 sends no init, posts nothing to the game and logs the failure
// text. It leaves the client unstarted, so a repeated start() starts the channel again, unlike
// after a success.
TEST_F(StatisticsSDKAPIStart, AFailedChannelStartEndsTheRoadAndARepeatRetries) {
    LogLines log;
    start();
    channelPosts("ChannelSDKInitNotification", Value::dictionary({{"error", -1}, {"msg", "no"}}));
    loop.runUntilIdle();
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(heard("initCallBack").empty());
    EXPECT_NE(log.all().find("渠道初始化失败"), std::string::npos);
    start();
    EXPECT_EQ(channel.starts, 2);
}

TEST_F(StatisticsSDKAPIStart, ChannelReadyConfiguresTheSignerAndSendsInitOncePerKnownStatus) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> statuses;  // after the first, reported as changes
        std::vector<std::string> stored;
        bool stillMonitoring;
    };
    const Case cases[] = {
        {"wi-fi at once", {kReachabilityReachable}, {"WIFI"}, false},
        {"cellular at once", {kReachabilityReachable | kReachabilityIsWWAN}, {"4G"}, false},
        {"no network then wi-fi", {0, kReachabilityReachable}, {"无服务", "WIFI"}, false},
        {"no network twice", {0, 0}, {"无服务", "无服务"}, true},
        {"unknown at once", {}, {"未知网络"}, false},
        {"a change after wi-fi is not heard", {kReachabilityReachable, 0}, {"WIFI"}, false},
    };
    for (const Case& c : cases) {
        // The first status is the world's starting reachability and later ones are changes. Each
        // status heard stores its text as osNetMode and sends one init, until a reachable one
        // stops the monitor. Two no-network statuses leave it monitoring, while an unreadable
        // status counts as unknown and ends it. The signer gets "3688", the channel key and the
        // channel type as text, "27".
        GameServiceWorld world(c.statuses.empty() ? 0 : c.statuses[0]);
        if (c.statuses.empty()) {
            world.network->setReadable(false);
        }
        world.channel.type = 27;
        world.start();
        world.channelPosts("ChannelSDKInitNotification", Value::dictionary({{"error", 0}}));
        world.loop.runUntilIdle();
        for (std::size_t i = 1; i < c.statuses.size(); ++i) {
            world.network->setFlags(c.statuses[i]);
            world.loop.runUntilIdle();
        }
        EXPECT_EQ(world.server.configured, Value::array({"3688", "channelkey", "27"})) << c.name;
        std::vector<std::string> writes;
        for (const std::string& kind : c.stored) {
            writes.push_back("osNetMode=" + kind);
        }
        EXPECT_EQ(world.server.writes, writes) << c.name;
        ASSERT_EQ(world.server.requests.size(), c.stored.size()) << c.name;
        for (const auto& request : world.server.requests) {
            EXPECT_EQ(request.path, "/v1/game/init?") << c.name;
            EXPECT_EQ(request.body, Value::dictionary({{"info", "{}"}})) << c.name;
        }
        EXPECT_EQ(world.server.stored["osNetMode"], Value(c.stored.back())) << c.name;
        EXPECT_EQ(world.monitor->isMonitoring(), c.stillMonitoring) << c.name;
    }
}

TEST(NetworkKind, TextsOfTheFourStatuses) {
    using Status = oskit::net::ReachabilityMonitor::Status;
    EXPECT_STREQ(StatisticsSDKAPI::networkKindText(Status::Unknown), "未知网络");
    EXPECT_STREQ(StatisticsSDKAPI::networkKindText(Status::NotReachable), "无服务");
    EXPECT_STREQ(StatisticsSDKAPI::networkKindText(Status::ReachableViaWWAN), "4G");
    EXPECT_STREQ(StatisticsSDKAPI::networkKindText(Status::ReachableViaWiFi), "WIFI");
    // A status outside the four gets nullptr, not a text.
    EXPECT_EQ(StatisticsSDKAPI::networkKindText(static_cast<Status>(7)), nullptr);
}

// A code-1 reply is posted with gameid at the top level beside its data, and 3688 is stored as
// game_id. A "01" reply is posted as code, msg and data only, with no top-level gameid.
TEST_F(StatisticsSDKAPIStart, InitRepliesArePostedWhateverTheirCode) {
    start();
    channelPosts("ChannelSDKInitNotification", Value::dictionary({{"error", 0}}));
    loop.runUntilIdle();
    const Value data = Value::dictionary({{"gameid", 3688}, {"time", 1700000000}, {"enable_activity", "1"}});
    server.reply(ScriptedOperator::replyOf(1, "ok", data));
    ASSERT_EQ(heard("initCallBack").size(), 1u);
    EXPECT_EQ(heard("initCallBack")[0]["gameid"], Value(3688));
    EXPECT_EQ(heard("initCallBack")[0]["data"], data);
    EXPECT_EQ(server.stored["game_id"], Value(3688));

    server.reply(ScriptedOperator::replyOf("01", "closed", data));
    ASSERT_EQ(heard("initCallBack").size(), 2u);
    EXPECT_EQ(heard("initCallBack")[1],
              Value::dictionary({{"code", "01"}, {"msg", "closed"}, {"data", data}}));

    // An empty or fractional game id is posted as it came but not stored for later requests.
    for (const Value& gameId : {Value(""), Value(1.5)}) {
        // Both replies are still posted, four in all, yet neither replaces the stored 3688.
        server.reply(ScriptedOperator::replyOf(1, "ok", Value::dictionary({{"gameid", gameId}})));
        EXPECT_EQ(server.stored["game_id"], Value(3688)) << gameId.description();
    }
    EXPECT_EQ(heard("initCallBack").size(), 4u);
}

// No reply to the init request (transport failure, or a reply that is no {code} object): the
// failure is posted and the request goes again after 1, 2, 4 ... s (30 s at most), or at once on
// the player's retry; the first reply ends the retries. Without a network nothing is retried: the
// monitor sends the next one.
TEST_F(StatisticsSDKAPIStart, InitWithoutAReplyIsRetriedWithBackOffUntilOneComes) {
    // Attempt 3 waits 4 s, and attempt 40 waits the 30 s cap rather than a doubled value.
    EXPECT_EQ(StatisticsSDKAPI::initRetryDelay(1), 1);
    EXPECT_EQ(StatisticsSDKAPI::initRetryDelay(3), 4);
    EXPECT_EQ(StatisticsSDKAPI::initRetryDelay(40), 30);

    const std::vector<Value>& failures = heard("initFailCallBack");
    start();
    channelPosts("ChannelSDKInitNotification", Value::dictionary({{"error", 0}}));
    loop.runUntilIdle();
    ASSERT_EQ(server.requests.size(), 1u);
    // The first failure is posted with its message and retryIn 1.0. The next request waits on the
    // loop's clock, so 0.9 s sends nothing and 1.1 s sends it.
    server.fail("reset by peer");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0]["retryIn"], Value(1.0));
    EXPECT_EQ(failures[0]["msg"], Value("reset by peer"));
    loop.advance(0.9);
    EXPECT_EQ(server.requests.size(), 1u);
    loop.advance(0.2);
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[1].path, "/v1/game/init?");
    // The second failure waits 2.0 s.
    server.fail("timed out");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1]["retryIn"], Value(2.0));
    // The player's retry goes at once and replaces the timed one.
    client->retryInit();
    ASSERT_EQ(server.requests.size(), 3u);
    // The timed retry was replaced, so 5 s later nothing more goes out.
    loop.advance(5);
    EXPECT_EQ(server.requests.size(), 3u);
    server.reply(ScriptedOperator::replyOf(1, "ok"));
    EXPECT_EQ(heard("initCallBack").size(), 1u);
    // After the reply, a player's retry sends nothing, and 60 s bring no timed request.
    client->retryInit();
    loop.advance(60);
    EXPECT_EQ(server.requests.size(), 3u) << "a reply ends the retries";

    // In a world started at status 0, the failed init posts nothing on initFailCallBack, and 60 s
    // bring no second request.
    GameServiceWorld offline(0);
    const std::vector<Value>& offlineFailures = offline.heard("initFailCallBack");
    offline.start();
    offline.channelPosts("ChannelSDKInitNotification", Value::dictionary({{"error", 0}}));
    offline.loop.runUntilIdle();
    offline.server.fail("no route");
    offline.loop.advance(60);
    EXPECT_EQ(offline.server.requests.size(), 1u);
    EXPECT_TRUE(offlineFailures.empty());
}

// A channel login that failed (or that the channel's server did not verify), and a channel login
// the operator's server gave no reply to, reach the game as a failed login.
TEST_F(StatisticsSDKAPIStart, FailedChannelAndOperatorLoginsArePostedAsFailedLogins) {
    // A channel login with error -1 is passed on as code -1 with the channel's msg and sends no
    // operator login; the requests stay at the one init startAndAnnounce sent.
    startAndAnnounce();
    channelPosts("ChannelSDKLoginNotification",
                 Value::dictionary({{"error", -1}, {"msg", "login verification failed"}}));
    ASSERT_EQ(heard("loginCallBack").size(), 1u);
    EXPECT_EQ(heard("loginCallBack")[0],
              Value::dictionary({{"code", -1}, {"msg", "login verification failed"}}));
    EXPECT_FALSE(LoginCallBackInfo::succeeded(heard("loginCallBack")[0]));
    EXPECT_EQ(server.requests.size(), 1u) << "no operator login for it";

    channelPosts("ChannelSDKLoginNotification", Value::dictionary({{"error", 0}, {"user_token", "t"}}));
    ASSERT_EQ(server.requests.size(), 2u);
    // An operator login with no usable reply posts code "501" as text with a fixed message and
    // stores no token.
    server.fail("the reply is not a JSON object");
    ASSERT_EQ(heard("loginCallBack").size(), 2u);
    EXPECT_EQ(heard("loginCallBack")[1], Value::dictionary({{"code", "501"}, {"msg", "无法连接服务器"}}));
    EXPECT_TRUE(server.stored.find("QYToken") == server.stored.end());
}

// When the channel refuses the login call (loginAnswer 3), the client writes a log line; nothing
// is posted until a notice comes.
TEST_F(StatisticsSDKAPIStart, ChannelLoginBecomesAnOperatorLoginWithTheFourKeys) {
    startAndAnnounce();
    channel.loginAnswer = 3;
    LogLines log;
    client->sdkLogin();
    EXPECT_EQ(channel.logins, 1);
    EXPECT_NE(log.all().find("登陆失败！"), std::string::npos);

    // error 1 fails just as -1 does: no request, and one failed login is heard.
    channelPosts("ChannelSDKLoginNotification", Value::dictionary({{"error", 1}, {"user_token", "t"}}));
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(heard("loginCallBack").size(), 1u) << "a failed channel login reaches the game";

    channelPosts("ChannelSDKLoginNotification",
                 Value::dictionary({{"error", 0}, {"user_token", "chl-secret-9"}}));
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(server.requests[1].path, "/v1/user/channelLogin?");
    // The operator login sends the channel key, the channel's user, the notice's user_token as
    // chl_token and the channel's customchl.
    EXPECT_EQ(server.requests[1].body, Value::dictionary({{"chl_appid", "channelkey"},
                                                          {"chl_uid", "chl-user-7"},
                                                          {"chl_token", "chl-secret-9"},
                                                          {"customchl", "cc1"}}));

    // With no customchl on the channel and no user_token in the notice, both keys are left out
    // rather than sent empty.
    channel.customchl = Value();
    channelPosts("ChannelSDKLoginNotification", Value::dictionary({{"error", 0}}));
    EXPECT_EQ(server.requests.back().body,
              Value::dictionary({{"chl_appid", "channelkey"}, {"chl_uid", "chl-user-7"}}));
}

TEST_F(StatisticsSDKAPIStart, LoginReplyIsPostedBeforeTheTokenIsStoredAndNeverLogged) {
    startAndAnnounce();
    channelPosts("ChannelSDKLoginNotification",
                 Value::dictionary({{"error", 0}, {"user_token", "chl-secret-9"}}));
    std::vector<bool> storedWhilePosted;
    // Records whether QYToken is already stored at the moment loginCallBack is posted; the single
    // false shows the game hears the reply before the token is written.
    auto observation = center.observe("loginCallBack", nullptr, [&](const oskit::Notification&) {
        storedWhilePosted.push_back(server.stored.count("QYToken") > 0);
    });
    LogLines log;
    server.reply(ScriptedOperator::replyOf(
        1, "ok", Value::dictionary({{"uid", 90001}, {"token", "op-secret-1"}, {"username", "u"}})));
    EXPECT_EQ(storedWhilePosted, std::vector<bool>{false});
    EXPECT_EQ(server.stored["QYToken"], Value("op-secret-1"));
    // uid 90001 is stored as the text "90001" but posted as the number it came as.
    EXPECT_EQ(server.stored["uid"], Value("90001"));
    ASSERT_EQ(heard("loginCallBack").size(), 1u);
    EXPECT_EQ(heard("loginCallBack")[0]["uid"], Value(90001));
    // Neither the operator token nor the channel token appears anywhere in the log.
    EXPECT_EQ(log.all().find("op-secret-1"), std::string::npos) << log.all();
    EXPECT_EQ(log.all().find("chl-secret-9"), std::string::npos) << log.all();
}

TEST_F(StatisticsSDKAPIStart, RefusedLoginIsPostedAndStoresNothing) {
    startAndAnnounce();
    server.stored["QYToken"] = "earlier";
    channelPosts("ChannelSDKLoginNotification", Value::dictionary({{"error", 0}, {"user_token", "t"}}));
    // A refused code posts code, msg and the data's members merged into one record. The earlier
    // token stays and no uid is stored.
    server.reply(ScriptedOperator::replyOf("-3", "token expired", Value::dictionary({{"uid", 5}})));
    ASSERT_EQ(heard("loginCallBack").size(), 1u);
    EXPECT_EQ(heard("loginCallBack")[0],
              Value::dictionary({{"code", "-3"}, {"msg", "token expired"}, {"uid", 5}}));
    EXPECT_FALSE(LoginCallBackInfo::succeeded(heard("loginCallBack")[0]));
    EXPECT_EQ(server.stored["QYToken"], Value("earlier"));
    EXPECT_EQ(server.stored.count("uid"), 0u);
}

TEST_F(StatisticsSDKAPIStart, SuccessWithoutATokenRemovesTheStoredOneInsteadOfStoringNull) {
    startAndAnnounce();
    server.stored["QYToken"] = "earlier";
    channelPosts("ChannelSDKLoginNotification", Value::dictionary({{"error", 0}, {"user_token", "t"}}));
    // A success with no token removes the earlier QYToken rather than storing null, while uid "77"
    // is stored.
    server.reply(ScriptedOperator::replyOf("1", "ok", Value::dictionary({{"uid", "77"}})));
    EXPECT_EQ(server.stored.count("QYToken"), 0u);
    EXPECT_EQ(server.stored["uid"], Value("77"));
}

// A success whose uid or token is of another kind than a text or a whole number: the game hears a
// failed login, and nothing of that kind is stored for later requests to send. A member that is no
// text at all refuses the reply as an unreadable one (the stored state stays as it was); a
// fraction (a number) and null (no value) are read but not stored.
TEST_F(StatisticsSDKAPIStart, AUidOrTokenOfTheWrongKindIsNoLoginAndIsNotStored) {
    // Each wrong kind is tried as uid and as token, each in its own world. Booleans, lists and
    // dictionaries refuse the reply with code "501" and leave the stored token "earlier" as it
    // was. 1.5 and null are read and the login still fails, but nothing is stored for that member,
    // so a token of 1.5 or null leaves no QYToken at all.
    const Value wrong[] = {Value(true), Value(1.5), Value::dictionary({{"id", 7}}), Value::array({"t"}),
                           Value::null()};
    for (const char* member : {"uid", "token"}) {
        for (const Value& value : wrong) {
            GameServiceWorld world;
            world.startAndAnnounce();
            world.server.stored["QYToken"] = "earlier";
            world.channelPosts("ChannelSDKLoginNotification",
                               Value::dictionary({{"error", 0}, {"user_token", "t"}}));
            Value data = Value::dictionary({{"uid", 90001}, {"token", "op-1"}});
            data.set(member, value);
            world.server.reply(ScriptedOperator::replyOf("1", "ok", data));
            ASSERT_EQ(world.heard("loginCallBack").size(), 1u) << member << " " << value.description();
            EXPECT_FALSE(LoginCallBackInfo::succeeded(world.heard("loginCallBack")[0]))
                << member << " " << value.description();
            const bool isToken = std::string(member) == "token";
            const auto kept = world.server.stored.find(isToken ? "QYToken" : "uid");
            const bool refused = value.isBool() || value.isArray() || value.isDictionary();
            if (refused) {
                EXPECT_EQ(world.heard("loginCallBack")[0]["code"], Value("501"))
                    << member << " " << value.description();
            }
            EXPECT_TRUE(kept == world.server.stored.end() ||
                        (refused && isToken && kept->second == Value("earlier")))
                << member << " " << value.description();
        }
    }
}

// sdkLoginOut asks the channel once. The channel's error 5 and msg are ignored: the game hears the
// fixed code "1" and "Success".
TEST_F(StatisticsSDKAPIStart, LogoutPostsTheFixedRecordWhateverTheChannelSaid) {
    start();
    client->sdkLoginOut();
    EXPECT_EQ(channel.logouts, 1);
    channelPosts("ChannelSDKLogoutNotification", Value::dictionary({{"error", 5}, {"msg", "x"}}));
    ASSERT_EQ(heard("logoutCallBack").size(), 1u);
    EXPECT_EQ(heard("logoutCallBack")[0], Value::dictionary({{"code", "1"}, {"msg", "Success"}}));
}

// An operator login still on its way when the player logs out, or when a newer channel login
// follows, is not the account the game is asked to log in: its reply (or failure) reaches no one
// and stores nothing; the latest login's reply is the one heard.
TEST_F(StatisticsSDKAPIStart, ALoginOvertakenByALogoutOrANewerLoginIsNotHeardNorStored) {
    // The same old reply is used in both worlds: once after a logout, once after a newer login
    // overtook it.
    const Value oldLogin =
        ScriptedOperator::replyOf("1", "ok", Value::dictionary({{"uid", 11}, {"token", "old-token"}}));
    {
        GameServiceWorld world;
        world.startAndAnnounce();
        world.channelPosts("ChannelSDKLoginNotification",
                           Value::dictionary({{"error", 0}, {"user_token", "a"}}));
        // The logout comes between the login request and its reply, so the reply posts nothing and
        // stores neither token nor uid.
        world.channelPosts("ChannelSDKLogoutNotification", Value::dictionary({{"msg", "logout"}}));
        world.server.reply(oldLogin);
        EXPECT_TRUE(world.heard("loginCallBack").empty());
        EXPECT_EQ(world.server.stored.count("QYToken"), 0u);
        EXPECT_EQ(world.server.stored.count("uid"), 0u);
    }
    {
        GameServiceWorld world;
        world.startAndAnnounce();
        world.channelPosts("ChannelSDKLoginNotification",
                           Value::dictionary({{"error", 0}, {"user_token", "a"}}));
        // Index of the first login's request; the init request from startAndAnnounce comes before
        // it.
        const std::size_t first = world.server.requests.size() - 1;
        world.channelPosts("ChannelSDKLoginNotification",
                           Value::dictionary({{"error", 0}, {"user_token", "b"}}));
        world.server.reply(
            ScriptedOperator::replyOf("1", "ok", Value::dictionary({{"uid", 22}, {"token", "new-token"}})));
        // The old request's reply and its failure, addressed by index after the newer reply,
        // change neither what was heard nor what is stored.
        world.server.reply(oldLogin, static_cast<int>(first));
        world.server.fail("late", static_cast<int>(first));
        ASSERT_EQ(world.heard("loginCallBack").size(), 1u);
        EXPECT_EQ(world.heard("loginCallBack")[0]["uid"], Value(22));
        EXPECT_EQ(world.server.stored["QYToken"], Value("new-token"));
        EXPECT_EQ(world.server.stored["uid"], Value("22"));
    }
}

TEST_F(StatisticsSDKAPIStart, RepliesAfterTheClientIsGoneAreDropped) {
    startAndAnnounce();
    channelPosts("ChannelSDKLoginNotification", Value::dictionary({{"error", 0}, {"user_token", "t"}}));
    // The client is destroyed while its login is still on its way; the reply then reaches no one.
    client.reset();
    server.reply(ScriptedOperator::replyOf("1", "ok"));
    EXPECT_TRUE(heard("loginCallBack").empty());
}

}  // namespace
}  // namespace gameservice_test
