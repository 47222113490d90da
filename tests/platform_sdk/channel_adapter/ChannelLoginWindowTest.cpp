#include "tests/platform_sdk/channel_adapter/ChannelChainFixture.h"

#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/views/DVLoginVC.h"

namespace {

using tavix::test::FakeChannelServer;

// The channel's login through the platform's own login window: the account pages, the pause after
// the platform accepts, the notice check, the sub-account chooser, the hand-back, and the channel
// server's verification of the chosen sub-account.
class ChannelLoginWindowTest : public ChannelChainTest {
protected:
    void SetUp() override {
        ChannelChainTest::SetUp();
        // Form requests from the login window go through this tool, which is bound to the test
        // loop; TearDown clears it again.
        QZNSdpNetTool::setSharedTool(&formTool);
        // Login style 2 keeps the window from logging in by itself, so each test fills in the
        // form.
        ShareVale::sharedInstance()->setLoginStyle(2);  // no automatic login
        server.reply(DVPath::kLoginNotice,
                     Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"content", Value::null()},
                                                                                  {"status", 0}, {"id", 7}})}}));
        // The single sub-account's nickname is the text chooseTheSubAccount taps, and its sign is
        // what the channel server expects.
        server.reply(DVPath::kLoginSubAccounts,
                     Value::dictionary({{"data", Value::array({Value::dictionary({{"id", 11},
                                                                                   {"nickname", "小号一"},
                                                                                   {"username", "alice_1"},
                                                                                   {"sign", "sign-alice_1"},
                                                                                   {"login_time", "1765600000"},
                                                                                   {"lasttime", "1"}})})},
                                        {"msg", "ok"}}));
        server.reply(DVPath::kSubAccountCheck, Value::dictionary({{"a", 1}, {"b", "ok"}}));
        // Verification succeeds only for the sub-account with its own sign, not for the account
        // the form logged in with.
        server.channel().expectSession("alice_1", "sign-alice_1");
    }
    void TearDown() override {
        // A window left open by a failed test is closed, and one second of virtual time lets it go
        // before the shared tool is cleared.
        if (DVLoginVC* screen = loginWindow(); screen && screen->keyWindow()) {
            screen->goBackToPreviousWindow();
            loop.advance(1);
        }
        QZNSdpNetTool::setSharedTool(nullptr);
        ChannelChainTest::TearDown();
    }

    // The login window while it is open (its own key window).
    DVLoginVC* loginWindow() const {
        // Returns the first window on the loop whose root is a navigation controller with a
        // DVLoginVC on top, or null when there is none.
        for (oskit::ui::Window* candidate : oskit::ui::Window::windowsOn(loop)) {
            auto* navigation = dynamic_cast<oskit::ui::NavigationController*>(candidate->rootViewController());
            if (auto* screen = navigation ? dynamic_cast<DVLoginVC*>(navigation->topViewController()) : nullptr) {
                return screen;
            }
        }
        return nullptr;
    }
    // After the platform accepted the account: the pause, the notice check and the chooser's list.
    void chooseTheSubAccount(std::size_t listsBefore) {
        // Virtual time goes on (the pause) while replies come in real time.
        ASSERT_TRUE(pumpAdvancing([&] { return server.count(DVPath::kLoginSubAccounts) > listsBefore; }));
        // Lets the chooser's list load and lay out before its view tree is searched for the
        // nickname.
        settleLogin();
        oskit::ui::TestDriver login(*loginWindow()->keyWindow());
        login.settle();
        // When the nickname is not found, the failure message prints the window's view tree.
        ASSERT_TRUE(login.tapText("小号一")) << oskit::ui::dumpViewTree(*loginWindow()->keyWindow());
    }
    // Pumps while virtual time goes on too (the window's pause and animations).
    template <typename Predicate>
    bool pumpAdvancing(Predicate done) {
        return pump([&] {
            // Each poll advances virtual time by 0.05 s before it checks, so timed pauses in the
            // window keep running out while the predicate waits for real replies.
            loop.advance(0.05);
            return done();
        });
    }
    void settleLogin() {
        // Ten rounds alternate the test loop and the main run loop, so work that one loop posts to
        // the other is picked up; then one second of virtual time finishes animations.
        for (int i = 0; i < 10; ++i) {
            loop.runOnce(0.02);
            oskit::RunLoop::main().runOnce(0.01);
        }
        loop.advance(1);
    }

    QZNSdpNetTool formTool{loop};
};

TEST_F(ChannelLoginWindowTest, PasswordThenLogoutThenPhoneCodeLoginReachTheGameWithTheChannelsToken) {
    server.reply(DVPath::kPasswordLogin, Value::dictionary({{"z", 1}, {"b", "alice"}, {"c", "pw"}, {"d", "sign-alice"},
                                                            {"e", "1765600000"}, {"nrz", "2"}}));
    startChannel();
    ASSERT_EQ(ChannelSDK::shared().login(), 0);
    settleLogin();
    ASSERT_TRUE(loginWindow());
    loginWindow()->pwdLoginWithName("alice", "pw");
    ASSERT_TRUE(pump([&] { return server.count(DVPath::kPasswordLogin) > 0; }));
    // No sub-account list has been requested yet, so this waits for the count to pass 0.
    chooseTheSubAccount(0);
    ASSERT_TRUE(pumpAdvancing([&] { return count(ChannelSDKLoginNotification) > 0; }));
    const Value first = postedNamed(ChannelSDKLoginNotification)[0].userInfo;
    EXPECT_EQ(first["error"], Value(0));
    // The token is issued for the chosen sub-account, alice_1, not for the account name the form
    // used.
    EXPECT_EQ(first["user_token"], Value(FakeChannelServer::tokenFor("alice_1")));
    EXPECT_EQ(ChannelSDK::shared().userId(), Value("ch_alice_1"));
    // The channel verifies the sub-account's own sign as the session.
    EXPECT_EQ(server.channel().requests(ChannelSDKServer::kLoginPath)[0].parameters["session_id"],
              Value("sign-alice_1"));
    settleLogin();
    EXPECT_EQ(loginWindow(), nullptr) << "the window closed after the hand-back";

    ChannelSDK::shared().logout();
    EXPECT_EQ(count(ChannelSDKLogoutNotification), 1u);

    // A second login, with a phone number and an SMS code.
    server.reply(DVPath::kPhoneCodeLogin, Value::dictionary({{"z", 1}, {"b", "alice"}, {"d", "sign-alice"},
                                                             {"e", "1765600100"}, {"tk", "tk-2"}, {"nrz", "2"}}));
    ASSERT_EQ(ChannelSDK::shared().login(), 0);
    settleLogin();
    ASSERT_TRUE(loginWindow());
    loginWindow()->phoneLoginWithNumber("13800138000", "1234");
    ASSERT_TRUE(pump([&] { return server.count(DVPath::kPhoneCodeLogin) > 0; }));
    // The first login already counted one list request, so this waits for a second one.
    chooseTheSubAccount(1);
    ASSERT_TRUE(pumpAdvancing([&] { return count(ChannelSDKLoginNotification) > 1; }));
    drain();
    EXPECT_EQ(count(ChannelSDKLoginNotification), 2u);
    EXPECT_EQ(postedNamed(ChannelSDKLoginNotification)[1].userInfo["user_token"],
              Value(FakeChannelServer::tokenFor("alice_1")));
}

}  // namespace
