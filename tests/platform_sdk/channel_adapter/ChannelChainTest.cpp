/*
 * Runs the whole channel chain against a fake platform server and a fake channel server: the game
 * calls ChannelSDK, the adapter opens a platform login window, the platform's login reply goes to
 * the channel server for verification, and the verified token comes back to the game as a
 * notification. A PasswordWindow stands in for the platform's login window and logs in at once
 * through the platform's password login request. Each test queues server replies before it starts
 * the channel, then pumps the loops until the expected notifications are posted. Tests also cover
 * repeated starts, refused and forged replies, a required update and orders sent without a channel
 * user.
 */
#include "tests/platform_sdk/channel_adapter/ChannelChainFixture.h"

namespace {

using tavix::test::FakeChannelServer;

// Until the login window is wired: a window that logs in with a password at once, through the
// platform's login request, and hands over what the window would.
class PasswordWindow {
public:
    // Counts each time the adapter opens the window; tests use it to check that a login that is
    // already open, waiting or blocked opens no second window.
    int opened = 0;
    // Kept from the last opening so a test can call it later, as the platform's user centre would,
    // to report a logout.
    DolvSDK::LoginWindowFailure failure;

    DolvSDK::LoginWindow window(std::string name, std::string password) {
        // Captures name and password by value, so the returned window outlives the arguments it
        // was built from.
        return [this, name, password](DolvSDK::LoginSuccess success, DolvSDK::LoginWindowFailure failed) {
            ++opened;
            failure = failed;
            DVLoginAPI::LonginWithUsername(
                oskit::Value(name), oskit::Value(password),
                [success](const LoginResult& result) {
                    // The success handler gets four strings, the descriptions of the result's
                    // sinceTime, userName, sign and rzStatus, in that order.
                    success(result.sinceTime.description(), result.userName.description(), result.sign.description(),
                            result.rzStatus.description());
                },
                [failed](const oskit::Value& message, const oskit::Value& code) {
                    // A refused login passes the reply's message and code to the window's failure
                    // handler as text.
                    failed(message.description(), code.description());
                });
        };
    }
};

// Builds a successful password-login reply: "z" is 1, the name goes under "b", the sign under "d",
// and `rz` under "nrz". The first test shows its effect: "2" gives the adapter an age of 10, and
// "1" gives an age of 20.
oskit::Value loginReply(const std::string& name, const std::string& sign, const std::string& rz = "2") {
    return oskit::Value::dictionary(
        {{"z", 1}, {"b", name}, {"c", "pw"}, {"d", sign}, {"e", "1765610000"}, {"nrz", rz}});
}

TEST_F(ChannelChainTest, ALoginGoesFromTheChannelToThePlatformAndBackWithTheVerifiedToken) {
    PasswordWindow login;
    DolvSDK::setLoginWindow(login.window("alice", "pw"));
    server.reply(DVPath::kPasswordLogin, loginReply("alice", "sign-1"));
    server.channel().expectSession("alice", "sign-1");
    startChannel(Value::dictionary({{"customchl", "c-88"}}));
    ASSERT_EQ(count(ChannelSDKInitNotification), 1u);
    EXPECT_EQ(posted[0].userInfo["error"], Value(0));
    EXPECT_EQ(ChannelSDK::shared().configValue("customchl"), Value("c-88"));
    // Only "customchl" is in the start configuration and there is no configuration file, so the
    // channel type falls back to 977.
    EXPECT_EQ(ChannelSDK::shared().channelType(), 977) << "no channel code anywhere";

    ASSERT_EQ(ChannelSDK::shared().login(), 0);
    // The login runs through the network, so the test pumps until the notification arrives and
    // then drains, which would show a second notification.
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 0; }));
    drain();
    ASSERT_EQ(count(ChannelSDKLoginNotification), 1u);
    const Value info = postedNamed(ChannelSDKLoginNotification)[0].userInfo;
    EXPECT_EQ(info["error"], Value(0));
    // The token the game gets is the one the fake channel server issues for the platform's user
    // name.
    EXPECT_EQ(info["user_token"], Value(FakeChannelServer::tokenFor("alice")));
    EXPECT_EQ(ChannelSDK::shared().userId(), Value("ch_alice"));
    // The channel's verification replaced the adapter's user; the session stays the platform's sign.
    ChannelAdapter& adapter = *ChannelAdapter::sharedInstance();
    EXPECT_EQ(adapter.userId(), Value("ch_alice"));
    EXPECT_EQ(adapter.sessionId(), Value("sign-1"));
    EXPECT_EQ(adapter.realNameInfo()["age"], Value(10));
    // Exactly one verification request reaches the channel server, and it carries the platform's
    // user name as "uid".
    const auto verified = server.channel().requests(ChannelSDKServer::kLoginPath);
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0].parameters["uid"], Value("alice"));

    // Logout from the game, then a second login.
    ChannelSDK::shared().logout();
    ASSERT_EQ(count(ChannelSDKLogoutNotification), 1u);
    // After logout the game-facing user id is absent, while the adapter's own user id is an empty
    // string and its age goes back to -1.
    EXPECT_TRUE(ChannelSDK::shared().userId().isAbsent());
    EXPECT_EQ(adapter.userId(), Value(""));
    EXPECT_EQ(adapter.realNameInfo()["age"], Value(-1));
    // Logout also sets the platform's login style to 2.
    EXPECT_EQ(ShareVale::sharedInstance()->loginStyle(), 2u);
    // The platform logout request is sent asynchronously, so the test waits until the server has
    // seen it.
    ASSERT_TRUE(pump([&] { return server.count(DVPath::kLogout) > 0; }));

    // The second reply sends "1" under "nrz", which changes the age to 20.
    server.reply(DVPath::kPasswordLogin, loginReply("alice", "sign-1", "1"));
    ASSERT_EQ(ChannelSDK::shared().login(), 0);
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 1; }));
    drain();
    EXPECT_EQ(count(ChannelSDKLoginNotification), 2u);
    // Each login opens the window again, so two logins give a count of 2.
    EXPECT_EQ(login.opened, 2);
    EXPECT_EQ(adapter.realNameInfo()["age"], Value(20));
}

TEST_F(ChannelChainTest, StartingTwiceKeepsOneAdapterAndOneLoginGivesOneNotification) {
    PasswordWindow login;
    DolvSDK::setLoginWindow(login.window("bob", "pw"));
    server.reply(DVPath::kPasswordLogin, loginReply("bob", "sign-b"));
    startChannel();
    startChannel();  // the game sends "initSdk" again
    // Each start posts its own init notification, but the platform's SDK info request is sent only
    // once.
    EXPECT_EQ(count(ChannelSDKInitNotification), 2u) << "each start hears its result";
    ASSERT_TRUE(pump([&] { return server.count(DVPath::kSdkInfo) > 0; }));
    drain();
    EXPECT_EQ(server.count(DVPath::kSdkInfo), 1u) << "the platform SDK started once";

    ChannelSDK::shared().login();
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 0; }));
    drain();
    EXPECT_EQ(count(ChannelSDKLoginNotification), 1u);
    // One login makes exactly one verification request, even though the channel was started twice.
    EXPECT_EQ(server.channel().requests(ChannelSDKServer::kLoginPath).size(), 1u);
}

TEST_F(ChannelChainTest, TheAdapterOpensOneLoginWindowAndPassesOnlyTheUserCentreLogout) {
    PasswordWindow login;
    DolvSDK::setLoginWindow(login.window("carol", "bad"));
    // A reply with a negative "z" is a refused password, so the window's failure handler is never
    // called for it.
    server.reply(DVPath::kPasswordLogin, Value::dictionary({{"z", -3}, {"x", "密码错误"}}));
    startChannel();
    ChannelSDK::shared().login();
    // A second login while the window is still open returns 0 and does not open another window.
    EXPECT_EQ(ChannelSDK::shared().login(), 0);
    EXPECT_EQ(login.opened, 1) << "the window is open already";
    ASSERT_TRUE(pump([&] { return server.count(DVPath::kPasswordLogin) > 0; }));
    drain();
    ChannelSDK::shared().login();
    // After the refused password the window still counts as open, so this login opens nothing
    // either.
    EXPECT_EQ(login.opened, 1) << "a refused password leaves the window waiting";
    EXPECT_EQ(count(ChannelSDKLoginNotification), 0u);

    // The player logs out in the platform's user centre.
    login.failure("注销", "-9");
    EXPECT_EQ(count(ChannelSDKLogoutNotification), 1u);
    ChannelSDK::shared().login();
    EXPECT_EQ(login.opened, 2);
}

TEST_F(ChannelChainTest, ALoginTheChannelRefusesEndsQuietlyAndTheOperatorsAlertEndsTheApplication) {
    PasswordWindow login;
    DolvSDK::setLoginWindow(login.window("dave", "pw"));
    server.reply(DVPath::kPasswordLogin, loginReply("dave", "sign-d"));
    // The channel server now refuses every login with code 460, a title and the text the alert
    // must show.
    server.channel().refuseLogins(460, "登录已关闭", "本服已停止登录，请关注官方公告");
    startChannel();
    ChannelSDK::shared().login();
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 0; }));
    drain();
    const Value info = postedNamed(ChannelSDKLoginNotification)[0].userInfo;
    EXPECT_EQ(info["error"], Value(-1));
    // A refused login posts error -1 and no logout, and it leaves the adapter's session empty.
    EXPECT_EQ(count(ChannelSDKLogoutNotification), 0u) << "the game never had that login";
    EXPECT_EQ(ChannelAdapter::sharedInstance()->sessionId(), Value(""));
    ASSERT_TRUE(alerts.isShowing());
    EXPECT_EQ(alerts.top().message, "本服已停止登录，请关注官方公告");
    ASSERT_EQ(alerts.top().buttons.size(), 1u);
    // The operator's alert has one button, and pressing it ends the application.
    alerts.press(0);
    EXPECT_EQ(terminated, 1);
}

TEST_F(ChannelChainTest, AForgedOrLateLoginVerificationIsNotTaken) {
    PasswordWindow login;
    DolvSDK::setLoginWindow(login.window("erin", "pw"));
    // The platform hands a sign the channel server does not know for this user.
    server.reply(DVPath::kPasswordLogin, loginReply("erin", "forged"));
    server.channel().expectSession("erin", "sign-e");
    startChannel();
    ChannelSDK::shared().login();
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 0; }));
    EXPECT_EQ(postedNamed(ChannelSDKLoginNotification)[0].userInfo["error"], Value(-1));
    EXPECT_TRUE(ChannelSDK::shared().userId().isAbsent());
    // A failure without operator text posts error -1 and shows no alert.
    EXPECT_FALSE(alerts.isShowing()) << "no operator text, no alert";
}

TEST_F(ChannelChainTest, ADueUpdateStillReportsTheStartButBlocksEveryLogin) {
    PasswordWindow login;
    DolvSDK::setLoginWindow(login.window("frank", "pw"));
    // An SDK info reply with code 1 and a download url marks the platform as needing an update.
    server.reply(DVPath::kSdkInfo,
                 Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"url", "https://dl.example.com/new"}})}}));
    startChannel();
    ASSERT_EQ(count(ChannelSDKInitNotification), 1u);
    EXPECT_EQ(posted[0].userInfo["error"], Value(0)) << "the start notice does not wait for the platform's answer";
    // The update is only known once the SDK info reply arrives, after the init notice has already
    // been posted.
    ASSERT_TRUE(pump([&] { return DVSdkInitUtil::sharedInstance().requiresUpdate(); }));
    settle();
    EXPECT_EQ(DVSdkInitUtil::sharedInstance().shownViews().size(), 1u);

    // While an update is due, login still returns 0 but opens no window and shows the update view
    // a second time.
    EXPECT_EQ(ChannelSDK::shared().login(), 0);
    EXPECT_EQ(login.opened, 0);
    EXPECT_EQ(DVSdkInitUtil::sharedInstance().shownViews().size(), 2u);
    ChannelSDK::shared().login();
    EXPECT_EQ(DVSdkInitUtil::sharedInstance().shownViews().size(), 2u) << "the adapter waits; nothing more opens";
    drain();
    EXPECT_EQ(count(ChannelSDKLoginNotification), 0u);
}

TEST_F(ChannelChainTest, RepliesWithAForgedSignAreRefusedAndTheirAlertIsNotShown) {
    PasswordWindow login;
    DolvSDK::setLoginWindow(login.window("gina", "pw"));
    server.reply(DVPath::kPasswordLogin, loginReply("gina", "sign-g"));
    startChannel();
    // The channel server's replies now carry bad signatures, so the adapter rejects the refusal
    // below and shows no alert, even though the refusal has a message.
    server.channel().forgeReplySigns(true);
    server.channel().refuseLogins(460, "登录已关闭", "本服已停止登录");
    ChannelSDK::shared().login();
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 0; }));
    EXPECT_EQ(postedNamed(ChannelSDKLoginNotification)[0].userInfo["error"], Value(-1));
    EXPECT_FALSE(alerts.isShowing()) << "an unsigned text must not end the application";
    EXPECT_TRUE(logged("bad signature"));

    // A forged success verifies nothing.
    server.channel().refuseLogins(0, "");
    ChannelSDK::shared().login();
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 1; }));
    EXPECT_EQ(postedNamed(ChannelSDKLoginNotification)[1].userInfo["error"], Value(-1));
    EXPECT_TRUE(ChannelSDK::shared().userId().isAbsent());

    // With genuine signatures again, the third login succeeds.
    server.channel().forgeReplySigns(false);
    ChannelSDK::shared().login();
    ASSERT_TRUE(pump([&] { return count(ChannelSDKLoginNotification) > 2; }));
    EXPECT_EQ(postedNamed(ChannelSDKLoginNotification)[2].userInfo["error"], Value(0));

    // A forged order reply opens no payment and the game hears the order failed.
    server.channel().forgeReplySigns(true);
    ChannelProductInfo product;
    product.productOrderID = "cp-9";
    product.amount = *Money::parse("6");
    ChannelSDK::shared().pay(product, ChannelRoleInfo());
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) > 0; }));
    drain();
    EXPECT_EQ(server.channel().requests(ChannelSDKServer::kOrderPath).size(), 1u);
    EXPECT_EQ(postedNamed(ChannelSDKRechargeNotification)[0].userInfo["error"], Value(ChannelSDK::kPaymentNotStarted));
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

TEST_F(ChannelChainTest, WithoutAChannelUserTheOrderIsSignedAsItIsSent) {
    // No login happened, so the order goes out with an empty "uid".
    startChannel();
    ChannelProductInfo product;
    product.productOrderID = "cp-1";
    product.amount = *Money::parse("6");
    ChannelSDK::shared().pay(product, ChannelRoleInfo());
    ASSERT_TRUE(pump([&] { return count(ChannelSDKRechargeNotification) > 0; }));
    const auto orders = server.channel().requests(ChannelSDKServer::kOrderPath);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].parameters["uid"], Value(""));
    // The server checked the sign and refused only for the missing user.
    EXPECT_EQ(postedNamed(ChannelSDKRechargeNotification)[0].userInfo["msg"], Value("not logged in"));
}

}  // namespace
