/*
 * Tests the login window as a whole on the fixture: when automatic login starts, how the success
 * chain hands back the chosen sub-account, and the rule for showing the notice. It also covers
 * which codes a failure hands back, registration with its screenshot, keeping passwords out of the
 * log and preference files, page switching, and where the card and its toasts sit. Tests act
 * through DVLoginVC's methods or the driver, let virtual time pass with advance(), and check
 * steps, outcomes and the server's request counts. Tests that open several windows in one loop
 * close each with goBackToPreviousWindow and a second of time, and reset screen and driver, before
 * the next case opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "tests/platform_sdk/views/LoginScreenFixture.h"

using oskit::Value;

namespace {

// Reads the whole file byte for byte; a file that cannot be opened gives an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Automatic login starts while the window loads, before the card springs in; not after a logout
// or when the player turned it off.
TEST_F(LoginScreenTest, AutomaticLoginOnlyWithAStoredLoginThatAllowsIt) {
    struct Case {
        std::uint64_t loginStyle;
        bool notAuto;
        bool logsIn;
    };
    // Style 1 with automatic login allowed logs in; style 2 does not, and neither does style 1
    // when the player turned it off.
    for (const Case& c : {Case{1, false, true}, Case{2, false, false}, Case{1, true, false}}) {
        SCOPED_TRACE(testing::Message() << "style " << c.loginStyle << " notAuto " << c.notAuto);
        // Holds the login reply back, so the HUD stays up and no case's chain goes on past the
        // request.
        server.stall("login/dologin", 30, loginReply());
        std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
        session->setLoginStyle(c.loginStyle);
        session->setIsNotAutoLogin(c.notAuto);
        session->setUserName(Value("alice"));
        session->setPassWord(Value("stored-pw"));
        // Counts are running totals across cases, so each case compares against its own starting
        // count.
        const std::size_t before = server.count("login/dologin");
        // Without the spring wait, so the checks below see the window as it loads.
        open(false);
        // The card is still off screen: the spring-in has not run.
        EXPECT_FALSE(cardIsIn());
        // The HUD is up exactly when an automatic login was started.
        EXPECT_EQ(hudUp(), c.logsIn);
        if (c.logsIn) {
            ASSERT_TRUE(waitForRequest("login/dologin", before + 1));
            EXPECT_EQ(lastSent("login/dologin")["z"], Value("alice"));
            EXPECT_EQ(lastSent("login/dologin")["b"], Value("stored-pw"));
        } else {
            settle();
            EXPECT_EQ(server.count("login/dologin"), before);
        }
        // The card springs in after 0.6 s whether or not a login is pending.
        advance(0.6);
        EXPECT_TRUE(cardIsIn());
        // Each case closes its window and lets it go before the next case opens one.
        screen->goBackToPreviousWindow();
        advance(1);
        screen.reset();
        loginDriver.reset();
    }
}

// The whole road: password login, the one-second pause, the notice, the chooser, then the caller
// gets the sub-account's values, the floating button its blocks, and the window goes.
TEST_F(LoginScreenTest, SuccessChainHandsBackTheChosenSubAccount) {
    server.reply("login/dologin", loginReply());
    server.reply("Sdkmsg/getmsg", notice(Value("停服维护通知"), 1, 7));
    open();
    screen->pwdLoginWithName("alice", "secret-pw-1");
    // Waits for the reply to be stored before the one-second pause is measured.
    ASSERT_TRUE(pumpUntil([&] { return screen->loginData().userName == Value("alice"); }));
    // The HUD stays up through the pause; nothing is asked before it ends.
    EXPECT_TRUE(hudUp());
    // Worked pause: at 0.9 s no notice request has gone out, and by 1.1 s one has.
    advance(0.9);
    EXPECT_EQ(server.count("Sdkmsg/getmsg"), 0u);
    advance(0.2);
    ASSERT_TRUE(waitForRequest("Sdkmsg/getmsg"));
    ASSERT_TRUE(pumpUntil([&] { return !steps.empty(); }));
    // Showing the notice hides the card and takes down the HUD.
    EXPECT_EQ(steps, (std::vector<std::string>{"notice:停服维护通知"}));
    EXPECT_TRUE(screen->loginView().isHidden());
    EXPECT_FALSE(hudUp());
    // The shown notice's id is stored.
    EXPECT_EQ(ShareVale::sharedInstance()->noticeId(), Value(7));
    // Closing the notice brings the card back with the chooser on it.
    noticeClosed();
    EXPECT_FALSE(screen->loginView().isHidden());
    ASSERT_TRUE(screen->subNameView());
    EXPECT_TRUE(screen->subNameView()->isDescendantOf(screen->loginView()));

    std::weak_ptr<DVLoginVC> weak = screen;
    // Choosing sets the sub-account at once, but the success block waits for the card to spring
    // out (0.4 s).
    chooserChosen(subAccount());
    EXPECT_EQ(ShareVale::sharedInstance()->subUserName(), Value("alice-sub2"));
    EXPECT_EQ(ShareVale::sharedInstance()->xiaohao_id, Value(502));
    EXPECT_TRUE(outcomes.empty()) << "the card springs out first";
    advance(0.4);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "success");
    // The fourth value is "2", from loginReply's nrz, because its rz "0" does not ask for the
    // form.
    EXPECT_EQ(outcomes[0].values, (std::vector<std::string>{"1700000555", "alice-sub2", "sub-sign", "2"}));
    // The chooser step comes first, then success, then the floating button.
    EXPECT_EQ(steps, (std::vector<std::string>{"notice:停服维护通知", "chooser", "success", "button:shown"}));
    EXPECT_EQ(buttonData.userName, Value("alice"));
    ASSERT_TRUE(buttonFailed);

    // The session keeps the platform account; the password only in the keychain.
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    EXPECT_EQ(session->userName(), Value("alice"));
    EXPECT_EQ(session->passWord(), Value("secret-pw-1"));
    EXPECT_EQ(session->sid(), Value("sid-9"));
    // A password login sets style 1, where the fixture had set 2.
    EXPECT_EQ(session->loginStyle(), 1u);
    EXPECT_EQ(session->isRz(), Value("2"));

    // The window fades and lets go of itself and the controller.
    advance(0.5);
    EXPECT_EQ(screen->keyWindow(), nullptr);
    screen.reset();
    loginDriver.reset();
    loop.runUntilIdle();
    EXPECT_TRUE(weak.expired());

    // A later logout in the user centre reaches the caller through the kept block.
    buttonFailed("注销", "-9");
    EXPECT_EQ(outcomes.back().values, (std::vector<std::string>{"注销", "-9"}));
}

TEST_F(LoginScreenTest, RealNameFormComesBeforeTheNoticeOnlyWhenAskedFor) {
    // rz "1" asks for the form; "0" and the empty string do not.
    for (const char* rz : {"1", "0", ""}) {
        SCOPED_TRACE(rz);
        steps.clear();
        server.reply("login/dologin", loginReply("alice", rz));
        // code 0 refuses the notice, so the chain goes straight on to the chooser.
        server.reply("Sdkmsg/getmsg", Value::dictionary({{"code", 0}}));
        open();
        screen->pwdLoginWithName("alice", "secret-pw-1");
        ASSERT_TRUE(pumpUntil([&] { return !screen->loginData().userName.isAbsent(); }));
        // Notice requests so far, taken before the pause ends.
        const std::size_t notices = server.count("Sdkmsg/getmsg");
        advance(1.1);
        if (std::string(rz) == "1") {
            // With rz "1" the form is the only step, and no notice request goes out while it is
            // open.
            ASSERT_EQ(steps, (std::vector<std::string>{"real-name"}));
            EXPECT_EQ(formData->rz, Value("1"));
            settle();
            EXPECT_EQ(server.count("Sdkmsg/getmsg"), notices) << "no notice while the form is open";
            // The form's verification reaches the hand-back through the shared reply.
            formData->rzStatus = Value("1");
            // Finishing the form hides the card, and the notice request follows.
            formDone();
            EXPECT_TRUE(screen->loginView().isHidden());
        }
        ASSERT_TRUE(waitForRequest("Sdkmsg/getmsg", notices + 1));
        // A refused notice request leads straight to the chooser.
        ASSERT_TRUE(pumpUntil([&] { return !steps.empty() && steps.back() == "chooser"; }));
        EXPECT_FALSE(screen->loginView().isHidden());
        outcomes.clear();
        chooserChosen(subAccount());
        advance(0.4);
        ASSERT_EQ(outcomes.size(), 1u);
        // Worked: rz "1" with the form's rzStatus "1" gives "1"; "0" and the empty string give "2"
        // from nrz.
        EXPECT_EQ(outcomes[0].values[3], std::string(rz) == "1" ? "1" : "2");
        screen->goBackToPreviousWindow();
        advance(1);
        screen.reset();
        loginDriver.reset();
    }
}

// When the notice shows: content not null, and status 1 or an id other than the stored one.
TEST_F(LoginScreenTest, NoticeRule) {
    struct Case {
        const char* name;
        Value reply;
        Value storedId;
        std::string expected;  // the first step after the notice reply
        Value idAfter;
    };
    // The stored id is 7. Null content shows nothing and keeps 7, while content left out still
    // shows, with empty text, and stores 8. Status 1 shows even with the same id. A new id "9"
    // shows and is stored as text. "7" as text equals the stored number, so nothing shows and the
    // number is kept.
    const Case cases[] = {
        {"null content", notice(Value::null(), 1, 8), Value(7), "chooser", Value(7)},
        {"no content", notice(Value(), 0, 8), Value(7), "notice:", Value(8)},
        {"same id, status 0", notice(Value("公告"), 0, 7), Value(7), "chooser", Value(7)},
        {"same id, status 1", notice(Value("公告"), 1, 7), Value(7), "notice:公告", Value(7)},
        {"new id, status 0", notice(Value("公告"), 0, "9"), Value(7), "notice:公告", Value("9")},
        {"id as text equals number", notice(Value("公告"), 0, "7"), Value(7), "chooser", Value(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        // Set for each case because earlier cases change the stored id.
        ShareVale::sharedInstance()->setNoticeId(c.storedId);
        server.reply("login/dologin", loginReply());
        server.reply("Sdkmsg/getmsg", c.reply);
        open();
        screen->pwdLoginWithName("alice", "secret-pw-1");
        ASSERT_TRUE(pumpUntil([&] { return !screen->loginData().userName.isAbsent(); }));
        advance(1.1);
        ASSERT_TRUE(pumpUntil([&] { return !steps.empty(); }));
        EXPECT_EQ(steps.front(), c.expected);
        // Compared through description() so that a number and a text with the same digits count as
        // different.
        EXPECT_EQ(ShareVale::sharedInstance()->noticeId().description(), c.idAfter.description());
        screen->goBackToPreviousWindow();
        advance(1);
        screen.reset();
        loginDriver.reset();
    }
}

// Failures keep the window open, hide the HUD, toast on the card and hand (message, code) back.
TEST_F(LoginScreenTest, FailureCodes) {
    struct Case {
        const char* name;
        std::function<void(tavix::test::FakePlatformServer&)> serve;
        std::function<void(DVLoginVC&)> act;
        std::vector<std::string> expected;
    };
    // Ordinary server codes are handed back as they are ("-3", 4). The SDK's own codes, -9 and -10
    // here, come back as 501 even as a number or with a leading space. A closed connection, a
    // reply past the total time-out and a reply with no code or message give the server-error text
    // with 501. Registration always gives -8, with the message taken from d.
    const Case cases[] = {
        {"password refused",
         [](tavix::test::FakePlatformServer& server) {
             server.reply("login/dologin", Value::dictionary({{"z", "-3"}, {"x", "密码错误"}}));
         },
         [](DVLoginVC& s) { s.pwdLoginWithName("alice", "wrong-pw"); },
         {"密码错误", "-3"}},
        {"password, no usable reply",
         [](tavix::test::FakePlatformServer& server) { server.closeConnection("login/dologin"); },
         [](DVLoginVC& s) { s.pwdLoginWithName("alice", "wrong-pw"); },
         {"服务器错误", "501"}},
        {"password, a reply that trickles past the total time-out",
         [](tavix::test::FakePlatformServer& server) {
             // Half a second in total against a reply that trickles over 30 s, so only a limit on
             // the whole request can end it.
             DVSettings settings = DVSettings::current();
             settings.maxRequestSeconds = 0.5;
             DVSettings::setCurrent(settings);
             tavix::test::FakePlatformServer::Reply trickle;
             trickle.kind = tavix::test::FakePlatformServer::Reply::Kind::Trickle;
             trickle.delaySeconds = 30;
             server.reply("login/dologin", trickle);
         },
         [](DVLoginVC& s) { s.pwdLoginWithName("alice", "pw"); },
         {"服务器错误", "501"}},
        // A refusal may not pass for the user centre's logout (or another code of the SDK's own):
        // the caller would log the player out while the window still waits for a login.
        {"password refused with the logout's code",
         [](tavix::test::FakePlatformServer& server) {
             server.reply("login/dologin", Value::dictionary({{"z", "-9"}, {"x", "注销"}}));
         },
         [](DVLoginVC& s) { s.pwdLoginWithName("alice", "pw"); },
         {"注销", "501"}},
        {"password refused with the logout's code as a number",
         [](tavix::test::FakePlatformServer& server) {
             server.reply("login/dologin", Value::dictionary({{"z", -9}, {"x", "账号异常"}}));
         },
         [](DVLoginVC& s) { s.pwdLoginWithName("alice", "pw"); },
         {"账号异常", "501"}},
        {"phone refused with the update's code",
         [](tavix::test::FakePlatformServer& server) {
             server.reply("Login/telregister", Value::dictionary({{"z", " -10"}, {"x", "验证码错误"}}));
         },
         [](DVLoginVC& s) { s.phoneLoginWithNumber("13800138000", "1234"); },
         {"验证码错误", "501"}},
        {"password, a reply without code or message",
         [](tavix::test::FakePlatformServer& server) {
             server.reply("login/dologin", Value::dictionary({}));
         },
         [](DVLoginVC& s) { s.pwdLoginWithName("alice", "pw"); },
         {"服务器错误", "501"}},
        {"phone refused",
         [](tavix::test::FakePlatformServer& server) {
             server.reply("Login/telregister", Value::dictionary({{"z", 4}, {"x", "验证码错误"}}));
         },
         [](DVLoginVC& s) { s.phoneLoginWithNumber("13800138000", "1234"); },
         {"验证码错误", "4"}},
        {"registration refused, server code ignored",
         [](tavix::test::FakePlatformServer& server) {
             server.reply("login/register", Value::dictionary({{"z", "3"}, {"d", "用户名已存在"}}));
         },
         [](DVLoginVC& s) { s.doRegisterWithName("dv8812345", "123456"); },
         {"用户名已存在", "-8"}},
        {"registration, no reply",
         [](tavix::test::FakePlatformServer& server) { server.closeConnection("login/register"); },
         [](DVLoginVC& s) { s.doRegisterWithName("dv8812345", "123456"); },
         {"服务器错误", "-8"}},
    };
    // One window serves every case, so each case also shows the window stays usable after a
    // failure.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        c.serve(server);
        c.act(*screen);
        // The HUD goes up as soon as the request starts.
        EXPECT_TRUE(hudUp());
        ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
        EXPECT_EQ(outcomes[0].block, "failure");
        EXPECT_EQ(outcomes[0].values, c.expected);
        EXPECT_EQ(toastIn(screen->loginView()), c.expected[0]);
        // The HUD is down within 0.5 s of the failure.
        advance(0.5);
        EXPECT_FALSE(hudUp());
        EXPECT_TRUE(screen->keyWindow() && !screen->keyWindow()->isHidden());
        // Lets the toast go so the next case's toastIn reads its own.
        advance(3);
    }
    // No failure may start any step of the chain.
    EXPECT_TRUE(steps.empty());
}

// A saved screenshot gets the toast and the login a second later; a failed save logs in at once.
TEST_F(LoginScreenTest, OneTapRegistrationSavesTheScreenThenLogsIn) {
    // A save that works and one that fails.
    for (bool album : {true, false}) {
        SCOPED_TRACE(album ? "album" : "no album");
        albumWorks = album;
        savedPictures.clear();
        server.reply("login/register", Value::dictionary({{"z", 1}, {"b", "dv8812345"}}));
        // The login reply is held back so the chain does not go on during the case.
        server.stall("login/dologin", 30, loginReply("dv8812345"));
        open();
        const std::size_t logins = server.count("login/dologin");
        screen->doRegisterWithName("dv8812345", "pw-123456");
        ASSERT_TRUE(waitForRequest("login/register"));
        const Value sent = lastSent("login/register");
        EXPECT_EQ(sent["z"], Value("dv8812345"));
        EXPECT_EQ(sent["b"], Value("pw-123456"));
        // The registration toast is read on the window's root view, not on the card.
        oskit::ui::View* root = &screen->keyWindow()->rootViewController()->view();
        if (album) {
            ASSERT_TRUE(pumpUntil([&] { return !savedPictures.empty(); }));
            EXPECT_EQ(toastIn(*root), "注册成功，已截图");
            // The picture is the whole screen: the game's green shows at a corner, darkened.
            const auto corner = savedPictures[0].pixel(2, 2);
            // 750 pixels: the 375-point window at scale 2.
            EXPECT_EQ(savedPictures[0].width, 750);
            EXPECT_EQ(corner[3], 255);
            EXPECT_GT(corner[1], corner[0]);
            // Worked delay: at 0.9 s no login has been sent, and it goes out by 1.1 s.
            advance(0.9);
            settle();
            EXPECT_EQ(server.count("login/dologin"), logins);
            advance(0.2);
        } else {
            // With a failed save the login goes out without the delay and no toast is shown.
            ASSERT_TRUE(pumpUntil([&] { return server.count("login/dologin") > logins; }, 5));
            EXPECT_EQ(toastIn(*root), "");
        }
        ASSERT_TRUE(waitForRequest("login/dologin", logins + 1));
        EXPECT_EQ(lastSent("login/dologin")["z"], Value("dv8812345"));
        EXPECT_EQ(lastSent("login/dologin")["b"], Value("pw-123456"));
        screen->goBackToPreviousWindow();
        advance(1);
        screen.reset();
        loginDriver.reset();
    }
}

// Typed passwords reach neither the log nor the defaults file.
TEST_F(LoginScreenTest, PasswordsStayOutOfTheLogAndTheDefaults) {
    server.reply("login/dologin", loginReply("alice"));
    server.reply("login/register", Value::dictionary({{"z", 1}}));
    open();
    screen->pwdView().nameF().setText("alice1");
    screen->pwdView().pwdF().setText("typed-Pw-42");
    // Ticks the agreement through its handler, so the typed login passes the page's checks.
    screen->pwdView().doProtocalBtnClick(screen->pwdView().protocolBtn());
    screen->pwdView().loginBtnClick(screen->pwdView().protocolBtn());
    ASSERT_TRUE(pumpUntil([&] { return !screen->loginData().userName.isAbsent(); }));
    // A second typed password, this time through registration.
    screen->doRegisterWithName("dv8812345", "typed-Reg-77");
    ASSERT_TRUE(waitForRequest("login/register"));
    settle();
    advance(2);
    // Every log line is searched for each of the three passwords.
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("typed-Pw-42"), std::string::npos) << line;
        EXPECT_EQ(line.find("typed-Reg-77"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-pw-1"), std::string::npos) << line;
    }
    bool sawDefaults = false;
    // Any regular file under data whose path contains Preferences counts as a defaults file;
    // sawDefaults makes sure at least one was searched.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch / "data")) {
        if (!entry.is_regular_file() || entry.path().string().find("Preferences") == std::string::npos) {
            continue;
        }
        sawDefaults = true;
        const std::string text = fileText(entry.path());
        EXPECT_EQ(text.find("typed-Pw-42"), std::string::npos) << entry.path();
        EXPECT_EQ(text.find("secret-pw-1"), std::string::npos) << entry.path();
        EXPECT_EQ(text.find("typed-Reg-77"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(sawDefaults);
    // The session's password is the reply's c, not the typed one.
    EXPECT_EQ(ShareVale::sharedInstance()->passWord(), Value("secret-pw-1"));
}

TEST_F(LoginScreenTest, PageButtonsAndSwipesMoveThePages) {
    open();
    auto button = [&](int tag) {
        return static_cast<oskit::ui::Button*>(screen->btnsView().viewWithTag(tag));
    };
    // Tag 10 is selected when the window opens.
    ASSERT_EQ(screen->nowBtn(), button(10));
    loginDriver->tap(*button(12));
    // Worked offset: pages are 300 wide, so tag 12 moves to (12 - 10) × 300 = 600.
    EXPECT_EQ(screen->scrollView().contentOffset().x, 600);
    EXPECT_TRUE(button(12)->isSelected());
    EXPECT_FALSE(button(10)->isSelected());
    EXPECT_DOUBLE_EQ(screen->indicator().center().x, button(12)->center().x);
    // The selected button again moves nothing, even when the pages were moved by code meanwhile.
    screen->scrollView().setContentOffset({300, 0});
    loginDriver->tap(*button(12));
    EXPECT_EQ(screen->scrollView().contentOffset().x, 300);
    // A flick to the left lands on the previous page and selects its button.
    screen->scrollView().setContentOffset({600, 0});
    const oskit::ui::Rect frame = loginDriver->frameOf(screen->scrollView());
    const double y = frame.origin.y + 100;
    // A 180-point drag to the right in 6 steps over 0.1 s; after 1.5 s the pages rest at 300 and
    // tag 11 is selected.
    loginDriver->drag({frame.origin.x + 60, y}, {frame.origin.x + 240, y}, 6, 0.1);
    advance(1.5);
    EXPECT_EQ(screen->scrollView().contentOffset().x, 300);
    EXPECT_EQ(screen->nowBtn(), button(11));
}

TEST_F(LoginScreenTest, AgreementLinksPushTheWebPage) {
    std::vector<std::pair<std::string, std::string>> pages;
    // Records each title and URL and returns an empty controller to push.
    DVLoginLinks::shared().webPage = [&](const std::string& title, const std::string& url) {
        pages.emplace_back(title, url);
        return std::make_shared<oskit::ui::ViewController>();
    };
    open();
    loginDriver->tap(*screen->phoneView().viewWithTag(DVAccountPage::kUserAgreementTag));
    advance(0.5);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].first, "用户协议");
    EXPECT_EQ(pages[0].second, DVEndpoints::baseURL() + "Agreement/xieyi");
    ASSERT_TRUE(screen->navigationController());
    // The login controller plus the pushed page.
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 2u);
    screen->navigationController()->popViewController(false);
    advance(0.5);
    // Calls the handler directly with the privacy control instead of tapping it.
    screen->phoneView().goToWebVc(
        *dynamic_cast<oskit::ui::Control*>(screen->phoneView().viewWithTag(DVAccountPage::kPrivacyTag)));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].first, "隐私协议");
    EXPECT_EQ(pages[1].second, DVEndpoints::baseURL() + "User/yinsi");
}

// build/test-artifacts/sdk-login-*.png: the window over the game, one picture per page.
TEST_F(LoginScreenTest, ScreenshotsOfEachPage) {
    open();
    // Waits for the fixture's one-tap name, so the picture shows it.
    ASSERT_TRUE(pumpUntil([&] { return screen->randomView().nameF().text() == "dv8812345"; }));
    const char* names[] = {"sdk-login-phone.png", "sdk-login-password.png", "sdk-login-onetap.png"};
    screen->pwdView().nameF().setText("alice2024");
    screen->pwdView().pwdF().setText("123456");
    screen->phoneView().phoneF().setText("13800138000");
    // Tags 10, 11 and 12 are the phone, password and one-tap pages, in the order of names.
    for (int tag = 10; tag <= 12; ++tag) {
        auto* button = static_cast<oskit::ui::Button*>(screen->btnsView().viewWithTag(tag));
        loginDriver->tap(*button);
        advance(0.3);
        ASSERT_TRUE(oskit::writePng(artifact(names[tag - 10]), screen->captureImageFromView()));
    }
    // Back on the password page, the forgot-password link opens the reset form on the card.
    loginDriver->tap(*screen->btnsView().viewWithTag(11));
    loginDriver->tapText("忘记密码?");
    advance(0.3);
    ASSERT_TRUE(screen->pwdView().forgetView());
    EXPECT_TRUE(screen->pwdView().forgetView()->isDescendantOf(screen->loginView()));
    ASSERT_TRUE(oskit::writePng(artifact("sdk-login-forget.png"), screen->captureImageFromView()));
}

// The box app's hand-back stores an account and posts "SendQuickLogin": the open window logs in
// with it; a closed one hears nothing.
TEST_F(LoginScreenTest, QuickLoginHandBackLogsInWithTheStoredPair) {
    server.stall("login/dologin", 30, loginReply());
    open();
    std::shared_ptr<ShareVale> session = ShareVale::sharedInstance();
    // The pair is stored after the window opened, so the login uses what is stored when the
    // notification arrives.
    session->setUserName(Value("boxuser"));
    session->setPassWord(Value("box-pw-1"));
    oskit::NotificationCenter::defaultCenter().post(DVLoginVC::kQuickLoginNotification);
    ASSERT_TRUE(waitForRequest("login/dologin"));
    EXPECT_EQ(lastSent("login/dologin")["z"], Value("boxuser"));
    EXPECT_EQ(lastSent("login/dologin")["b"], Value("box-pw-1"));
    EXPECT_TRUE(hudUp());
    // Closes the window, drops the controller and lets the loop go idle before posting again.
    screen->goBackToPreviousWindow();
    advance(1);
    screen.reset();
    loop.runUntilIdle();
    // A closed window sends nothing, so the count stays at the first login's 1.
    oskit::NotificationCenter::defaultCenter().post(DVLoginVC::kQuickLoginNotification);
    settle();
    EXPECT_EQ(server.count("login/dologin"), 1u);
}

// A player who switched the floating button off gets it back hidden, its blocks and timer all the same.
TEST_F(LoginScreenTest, HiddenFloatingButtonStaysHiddenAfterLogin) {
    // The player's setting that the floating button stay hidden.
    ShareVale::sharedInstance()->isHideSuspend = true;
    server.reply("login/dologin", loginReply());
    // A refused notice request takes the chain straight to the chooser.
    server.reply("Sdkmsg/getmsg", Value::dictionary({{"code", 0}}));
    open();
    screen->pwdLoginWithName("alice", "secret-pw-1");
    ASSERT_TRUE(pumpUntil([&] { return !screen->loginData().userName.isAbsent(); }));
    advance(1.1);
    ASSERT_TRUE(pumpUntil([&] { return !steps.empty() && steps.back() == "chooser"; }));
    chooserChosen(subAccount());
    advance(0.4);
    // The button is still set up after success, only asked to stay hidden.
    EXPECT_EQ(steps, (std::vector<std::string>{"chooser", "success", "button:hidden"}));
    EXPECT_TRUE(buttonFailed);
}

// The card moves up to keep its lower edge above the keyboard, and back when the keyboard goes.
TEST_F(LoginScreenTest, CardKeepsClearOfTheKeyboard) {
    open();
    const double centred = screen->loginView().center().y;
    // Worked: 667 − 216 = 451, and the card's lower edge must stop kKeyboardGap above that.
    const double keyboardTop = 667 - 216;
    loginDriver->tap(screen->phoneView().phoneF());
    ASSERT_TRUE(screen->phoneView().phoneF().isFirstResponder());
    advance(0.5);
    const oskit::ui::Rect card = loginDriver->frameOf(screen->loginView());
    EXPECT_DOUBLE_EQ(card.maxY(), keyboardTop - DVLoginVC::kKeyboardGap);
    // Ending editing takes the keyboard away, and the card returns to its centre.
    screen->view().endEditing();
    advance(0.5);
    EXPECT_DOUBLE_EQ(screen->loginView().center().y, centred);
}

// build/test-artifacts/sdk-login-toast.png: a refused login's toast on the card, mid-fade.
TEST_F(LoginScreenTest, ToastsOnTheCardAndItsPagesKeepClearOfTheButton) {
    server.reply("login/dologin", Value::dictionary({{"z", "-3"}, {"x", "密码错误"}}));
    open();
    // The page's main button is found as the first Button child that is 42 points high.
    const auto mainButton = [](oskit::ui::View& page) -> oskit::ui::View* {
        for (const auto& child : page.subviews()) {
            if (dynamic_cast<oskit::ui::Button*>(child.get()) && child->frame().size.height == 42) {
                return child.get();
            }
        }
        return nullptr;
    };
    // A toast is a black-backed child whose first subview is a label.
    const auto toastBox = [](oskit::ui::View& view) -> oskit::ui::View* {
        for (const auto& child : view.subviews()) {
            if (child->backgroundColor() == oskit::ui::Color::black() && !child->subviews().empty() &&
                dynamic_cast<oskit::ui::Label*>(child->subviews().front().get())) {
                return child.get();
            }
        }
        return nullptr;
    };
    // A field check toasts on the page itself; each page's first check fails with empty fields.
    DVAccountPage* pages[] = {&screen->phoneView(), &screen->pwdView(), &screen->randomView()};
    for (int tag = 10; tag <= 12; ++tag) {
        DVAccountPage& page = *pages[tag - 10];
        loginDriver->tap(*screen->btnsView().viewWithTag(tag));
        advance(0.3);
        oskit::ui::View* button = mainButton(page);
        ASSERT_TRUE(button) << tag;
        // Fires the button's actions as a tap would, without going through the driver's hit test.
        static_cast<oskit::ui::Control*>(button)->sendActions(oskit::ui::TouchUpInside);
        oskit::ui::View* box = toastBox(page);
        ASSERT_TRUE(box) << tag;
        // The toast's bottom may not go below the main button's top.
        EXPECT_LE(box->frameInWindow().maxY(), button->frameInWindow().minY()) << tag;
        EXPECT_EQ(page.subviews().back().get(), box) << "the toast is above every other view";
        // Lets this page's toast go before the next page is tried.
        advance(3);
    }
    // A refused login toasts on the card.
    loginDriver->tap(*screen->btnsView().viewWithTag(11));
    screen->pwdView().nameF().setText("alice2024");
    screen->pwdView().pwdF().setText("wrong-pw");
    // Called directly; the fields are filled only for the picture.
    screen->pwdLoginWithName("alice2024", "wrong-pw");
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    oskit::ui::View* box = toastBox(screen->loginView());
    ASSERT_TRUE(box);
    EXPECT_LE(box->frameInWindow().maxY(), mainButton(screen->pwdView())->frameInWindow().minY());
    oskit::ui::View* links = loginDriver->findText("忘记密码?");
    ASSERT_TRUE(links);
    // The card's toast sits between the forgot-password link and the main button.
    EXPECT_GE(box->frameInWindow().minY(), links->frameInWindow().maxY());
    EXPECT_EQ(screen->loginView().subviews().back().get(), box);
    // 1.3 s into the toast, so the picture shows it mid-fade.
    advance(1.3);
    ASSERT_TRUE(oskit::writePng(artifact("sdk-login-toast.png"), screen->captureImageFromView()));
}

// The card stays where it is across the agreement page: back from it (the keyboard of a field went
// while the page covered the card) it is where it was, and a field's keyboard raises it as before,
// so the tick box is where the player saw it. A resized window keeps the card centred, as a
// rotation does every screen.
TEST_F(LoginScreenTest, CardStaysPutAcrossTheAgreementPageAndFollowsTheWindow) {
    // A titled empty controller stands in for the agreement page.
    DVLoginLinks::shared().webPage = [](const std::string& title, const std::string&) {
        auto page = std::make_shared<oskit::ui::ViewController>();
        page->setTitle(title);
        return page;
    };
    open();
    const oskit::ui::Rect home = loginDriver->frameOf(screen->loginView());
    // The card's centre is the window's centre, (187.5, 333.5).
    EXPECT_EQ(oskit::ui::Point(home.midX(), home.midY()), oskit::ui::Point(375.0 / 2, 667.0 / 2));
    ASSERT_TRUE(
        oskit::writePng(artifact("sdk-login-card-before-agreement.png"), screen->captureImageFromView()));
    loginDriver->tap(screen->phoneView().phoneF());
    advance(0.5);
    const oskit::ui::Rect raised = loginDriver->frameOf(screen->loginView());
    EXPECT_LT(raised.origin.y, home.origin.y);

    // The agreement is opened while the phone field is editing and the card is raised.
    loginDriver->tap(*screen->phoneView().viewWithTag(DVAccountPage::kUserAgreementTag));
    advance(1);
    ASSERT_EQ(screen->navigationController()->viewControllers().size(), 2u);
    screen->navigationController()->popViewController(true);
    advance(1);
    // Back from the page, the card is at its first, lowered frame, not the raised one.
    EXPECT_EQ(loginDriver->frameOf(screen->loginView()), home);
    // The card settling again is not a new event for the log.
    const std::vector<std::string> lines = logLines();
    // Exactly one such line, from the first time the card came into place.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "The login window is in place"), 1);
    ASSERT_TRUE(
        oskit::writePng(artifact("sdk-login-card-after-agreement.png"), screen->captureImageFromView()));
    // The tick's place is taken after the return; tapping there must flip the box, so the box is
    // where it is drawn.
    const oskit::ui::Rect box = loginDriver->frameOf(screen->phoneView().protocolBtn());
    const oskit::ui::Point tick(box.midX(), box.midY());
    loginDriver->tap(screen->phoneView().phoneF());
    advance(0.5);
    EXPECT_EQ(loginDriver->frameOf(screen->loginView()), raised);
    screen->view().endEditing();
    advance(0.5);
    const bool ticked = screen->phoneView().protocolBtn().isSelected();
    loginDriver->tap(tick);
    EXPECT_NE(screen->phoneView().protocolBtn().isSelected(), ticked);

    // The window grows (maximised), as the app's window host resizes every window of the screen.
    const oskit::ui::Size wide{900, 700};
    // The screen, the game window and the login window are all resized, as the window host does.
    oskit::ui::Screen::main().setSize(wide);
    window->setSize(wide);
    loginWindow->setSize(wide);
    advance(0.1);
    const oskit::ui::Rect resized = loginDriver->frameOf(screen->loginView());
    // Worked: half of 900 × 700 is (450, 350), and the card keeps its size.
    EXPECT_EQ(oskit::ui::Point(resized.midX(), resized.midY()), oskit::ui::Point(450, 350));
    EXPECT_EQ(resized.size, home.size);
    ASSERT_TRUE(oskit::writePng(artifact("sdk-login-card-resized.png"), screen->captureImageFromView()));
}
