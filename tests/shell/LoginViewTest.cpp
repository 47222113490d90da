/*
 * Drives the Login view controller in a headless window on virtual time. Its server and storage
 * services are replaced by lambdas that record each post and each stored key. Most tests show the
 * view, fill its two fields and tap the login button. They then call the recorded success or
 * failure callback by hand and check the alert, the loginCallBack notification, the stored values,
 * the captured log lines and whether the view is still presented. The last test clears the
 * services so the view uses its own, and logs in against a fake operator server over the real main
 * run loop. Every test relies on SetUp's services being in place before show is called.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "oskit/app/AppPaths.h"
#include "oskit/app/Png.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "shell/Login.h"
#include "shell/ShellSettings.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/SDKCategory.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/ValuePrinter.h"
#include "tests/support/operator/FakeOperatorServer.h"

using namespace oskit;
using namespace oskit::ui;

namespace {

// The login view presented over a root controller in a headless window on virtual time, with a
// server client and a store that record what they are given.
class LoginView : public ::testing::Test {
protected:
    // One recorded server call: the path and parameters the view sent, plus the callbacks it gave.
    // A test keeps these so it can answer the request later, or never.
    struct Post {
        std::string path;
        Value params;
        Login::Success success;
        Login::Failure failure;
    };

    // Fixes the screen size that the layout numbers depend on. Makes random draws repeatable: the
    // shared counter yields 97, 194, 291 and so on. Log lines are captured with verbose logging
    // on, so logged can search them.
    void SetUp() override {
        Screen::main().setSize({375, 667});
        ShellSettings::reset();
        // The source is copied on each draw: the count lives outside it.
        RandomSource::setSource([n = std::make_shared<unsigned>(0)] { return *n += 97; });
        setLogSink([this](const std::string& line) { log.push_back(line); });
        oskit::setVerboseLog(true);
        // The first service records each post instead of sending it. The second records each store
        // as a key and text pair, with an absent value written as "(removed)" so that a deletion
        // shows up in comparisons.
        Login::setServices({[this](const std::string& path, const Value& params, Login::Success success,
                                   Login::Failure failure) {
                                posts.push_back({path, params, std::move(success), std::move(failure)});
                            },
                            [this](const std::string& key, const Value& value) {
                                stored.emplace_back(key,
                                                    value.isAbsent() ? "(removed)" : value.description());
                            }});
    }
    // Undoes every global that SetUp changed, so that no lambda capturing this fixture outlives it
    // and later tests start from the defaults.
    void TearDown() override {
        Login::setServices({});
        setLogSink(nullptr);
        oskit::setVerboseLog(false);
        RandomSource::reset();
        ShellSettings::reset();
    }

    // Presents a new login view and returns it.
    std::shared_ptr<Login> show() {
        // The driver's keyboard belongs to the window it drives: let it go before that window.
        driver.reset();
        // A fresh window and root are made on each call, so a test can show the view several
        // times. The fixture drops its reference to the previous window here.
        window = std::make_shared<Window>(Size{375, 667}, loop);
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<TestDriver>(*window);
        auto login = std::make_shared<Login>();
        // OverFullScreen keeps the root's view beneath the login view. The settle afterwards lets
        // tests read frames and fields right after show returns.
        login->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
        EXPECT_TRUE(root->present(login, false));
        driver->settle();
        return login;
    }
    // Sets both text fields through setText, the same path a test account's values reach them.
    void fill(Login& login, const std::string& name, const std::string& password) {
        login.UsernameField->setText(name);
        login.PasswrodField->setText(password);
    }
    // True when any captured line contains text; tests that clear log between cases use it to
    // check one attempt only.
    bool logged(const std::string& text) const {
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Drives the window's run loop; it must be declared before loop, which is built from it,
    // because members initialise in declaration order.
    VirtualClock clock;
    RunLoop loop{clock};
    std::shared_ptr<Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::unique_ptr<TestDriver> driver;
    // Every call of the post service, in order; tests index it to answer one particular request.
    std::vector<Post> posts;
    // Key and text pairs written by the store service, in the order they were written.
    std::vector<std::pair<std::string, std::string>> stored;
    std::vector<std::string> log;
    // Scratch data directory, used only by the test against the fake operator server.
    testsupport::ScratchDirectory scratch{"tavix-login"};
};

TEST_F(LoginView, LaysOutThePanelAndStartsEmptyUnlessATestAccountIsSet) {
    auto login = show();
    EXPECT_EQ(login->UsernameField->text(), "");
    EXPECT_EQ(login->PasswrodField->text(), "");
    // 375 x 667 points: a panel 355 wide and 153.5 high in the middle; rows of a fifth of it.
    const Rect panel = login->panel()->frame();
    EXPECT_DOUBLE_EQ(panel.size.width, 355);
    EXPECT_DOUBLE_EQ(panel.size.height, 153.5);
    EXPECT_DOUBLE_EQ(login->UsernameField->frame().origin.y, 15);
    // The button's top is the panel height 153.5, less one row of 153.5 / 5 = 30.7, less a 10
    // point margin: 112.8.
    EXPECT_NEAR(login->BtnLogin->frame().origin.y, 153.5 - 30.7 - 10, 1e-9);
    EXPECT_NE(driver->findText("登陆"), nullptr);

    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("shell-direct-login.png"), 2.0));

    // The first view was shown with no test account, so it is dismissed and a new one shown to see
    // the account fill both fields.
    ShellSettings::shared().testAccount = "demoaccount01";
    ShellSettings::shared().testPassword = "pw123";
    login->dismiss(false);
    auto filled = show();
    EXPECT_EQ(filled->UsernameField->text(), "demoaccount01");
    EXPECT_EQ(filled->PasswrodField->text(), "pw123");
}

TEST_F(LoginView, EmptyEntriesAreRefusedWithAnAlertAndNothingIsSent) {
    auto login = show();
    struct Case {
        const char* name;
        const char* password;
        const char* alert;
    };
    // Both fields empty gives the username alert, so the username is checked before the password.
    for (const Case& c : {Case{"", "pw", "用户名不能为空"}, Case{"ann", "", "密码不能为空"},
                          Case{"", "", "用户名不能为空"}}) {
        fill(*login, c.name, c.password);
        driver->tap(*login->BtnLogin);
        driver->settle();
        auto* alert = dynamic_cast<AlertController*>(login->presentedViewController());
        ASSERT_NE(alert, nullptr) << c.alert;
        EXPECT_EQ(alert->message(), c.alert);
        EXPECT_EQ(alert->title(), "提示");
        driver->settle();
        ASSERT_NE(alert->buttonForAction(0), nullptr);
        EXPECT_EQ(alert->buttonForAction(0)->currentTitle(), "取消");
        // Tapping the cancel action dismisses the alert, which leaves the login view with nothing
        // presented for the next case.
        driver->tap(*alert->buttonForAction(0));
        driver->settle();
        EXPECT_EQ(login->presentedViewController(), nullptr);
    }
    // No case got as far as the post service.
    EXPECT_TRUE(posts.empty());
}

TEST_F(LoginView, ASuccessPostsTheLoginBeforeStoringItAndClosesTheChain) {
    auto login = show();
    fill(*login, "ann", "secret");
    driver->tap(*login->BtnLogin);
    // The tap posts at once: the request is recorded without any settle.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/v1/user/login?");
    EXPECT_EQ(posts[0].params, Value::dictionary({{"username", "ann"}, {"passwd", "secret"}}));

    std::vector<Value> heard;
    // 99 stays if the observer never runs.
    std::size_t storedWhenHeard = 99;
    auto observation =
        NotificationCenter::defaultCenter().observe("loginCallBack", nullptr, [&](const Notification& note) {
            heard.push_back(note.userInfo);
            storedWhenHeard = stored.size();
        });
    // Answers the recorded request as the server would: code 1 and account data with a uid, a
    // token and a name.
    posts[0].success(Value::dictionary(
        {{"code", 1},
         {"msg", "ok"},
         {"data",
          Value::dictionary({{"uid", 77}, {"token", "TOKEN-77"}, {"username", "ann"}, {"time", 5}})}}));
    driver->settle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(storedWhenHeard, 0u) << "observers still see the previous token";
    EXPECT_EQ(heard[0]["uid"], Value(77));
    EXPECT_EQ(heard[0]["token"], Value("TOKEN-77"));
    EXPECT_FALSE(heard[0]["nickname"]);
    // The token is stored before the uid, and both only after the notification went out.
    EXPECT_EQ(stored,
              (std::vector<std::pair<std::string, std::string>>{{"QYToken", "TOKEN-77"}, {"uid", "77"}}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(logged("DENGL"));
    EXPECT_FALSE(logged("TOKEN-77")) << "the reply log masks the token";
}

TEST_F(LoginView, ARefusalPostsAndClosesWithoutStoringAndATransportFailureKeepsTheView) {
    auto login = show();
    fill(*login, "ann", "wrong");
    driver->tap(*login->BtnLogin);
    driver->tap(*login->BtnLogin);  // two presses send two requests
    ASSERT_EQ(posts.size(), 2u);

    // A transport failure of the first request leaves the view presented for another try, and
    // writes the failure marker to the log.
    posts[0].failure(Value::dictionary({{"error", "timed out"}}));
    driver->settle();
    EXPECT_EQ(root->presentedViewController(), login.get());
    EXPECT_TRUE(logged("LOGIN-- "));

    int heard = 0;
    auto observation = NotificationCenter::defaultCenter().observe("loginCallBack", nullptr,
                                                                   [&](const Notification&) { ++heard; });
    // The second request is answered with the text "0". The notification still goes out once,
    // nothing is stored and the view closes.
    posts[1].success(Value::dictionary({{"code", "0"}, {"msg", "密码错误"}}));
    driver->settle();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// A success whose account members are of another type than a text (a number reads as one) is no
// login: it fails as an unreadable reply does (logged, nothing posted or stored, the view stays for
// another try). One without a token stores none: neither the text "(null)" nor the previous
// account's token.
TEST_F(LoginView, ASuccessOfTheWrongShapeIsRefusedAndOneWithoutATokenStoresNone) {
    // refused means the reply must be handled as unreadable. stored is the exact list of store
    // calls expected.
    struct Case {
        const char* name;
        Value data;
        bool refused;
        std::vector<std::pair<std::string, std::string>> stored;
    };
    const Case cases[] = {
        {"uid an object", Value::dictionary({{"uid", Value::dictionary({{"id", 7}})}}), true, {}},
        {"token a boolean", Value::dictionary({{"uid", 7}, {"token", true}}), true, {}},
        {"nickname a list",
         Value::dictionary({{"uid", 7}, {"token", "t"}, {"nickname", Value::array({"n"})}}),
         true,
         {}},
        {"data a text", Value("not a dictionary"), true, {}},
        {"no token", Value::dictionary({{"uid", 7}}), false, {{"QYToken", "(removed)"}, {"uid", "7"}}},
    };
    // Each case starts from empty records and a fresh view, so an earlier case's posts, stores or
    // log lines cannot leak into its checks.
    for (const Case& c : cases) {
        stored.clear();
        posts.clear();
        log.clear();
        auto login = show();
        fill(*login, "ann", "secret");
        driver->tap(*login->BtnLogin);
        ASSERT_EQ(posts.size(), 1u);
        int heard = 0;
        auto observation = NotificationCenter::defaultCenter().observe("loginCallBack", nullptr,
                                                                       [&](const Notification&) { ++heard; });
        // The code here is the text "1", where the success test used the number 1; both count as
        // success.
        posts[0].success(Value::dictionary({{"code", "1"}, {"msg", "ok"}, {"data", c.data}}));
        driver->settle();
        EXPECT_EQ(stored, c.stored) << c.name;
        EXPECT_EQ(heard, c.refused ? 0 : 1) << c.name;
        EXPECT_EQ(root->presentedViewController() == login.get(), c.refused) << c.name;
        EXPECT_EQ(logged("LOGIN-- "), c.refused) << c.name;
        EXPECT_EQ(logged("DENGL"), !c.refused) << c.name;
        // Dismissed by hand, because a refused reply leaves the view up.
        login->dismiss(false);
        driver->settle();
    }
}

TEST_F(LoginView, AReplyAfterTheViewHasGoneIsDropped) {
    auto login = show();
    fill(*login, "ann", "pw");
    driver->tap(*login->BtnLogin);
    ASSERT_EQ(posts.size(), 1u);
    login->dismiss(false);
    driver->settle();
    // The request's callbacks stay held in posts after the test drops its reference to the
    // dismissed view.
    login.reset();
    int heard = 0;
    auto observation = NotificationCenter::defaultCenter().observe("loginCallBack", nullptr,
                                                                   [&](const Notification&) { ++heard; });
    // Answering now must not notify: the reply arrives after the view has gone and is dropped.
    posts[0].success(Value::dictionary({{"code", "1"}, {"data", Value::dictionary({{"token", "t"}})}}));
    EXPECT_EQ(heard, 0);
}

}  // namespace

namespace {

// The view's own services: the operator's server client and the shell's stored state.
TEST_F(LoginView, TheOperatorsDemoAccountLogsInThroughTheServerClient) {
    // Empty services make the view fall back to its own server client and store instead of the
    // recording lambdas.
    Login::setServices({});
    // Stored state goes to the scratch directory, so the saved token can be read back below.
    AppPaths::setDataDirectory(scratch.path());
    tavix::test::FakeOperatorServer server;
    server.setAppKey("demo-key");
    // The SDK's pf is given the same key the fake server was set up with.
    SDKCategory::shareSingle().pf = "demo-key";
    server.addAccount("demo01", "demo123");
    ASSERT_TRUE(server.start());
    QYSettings::setCurrent(server.settings());

    std::vector<Value> heard;
    auto observation = NotificationCenter::defaultCenter().observe(
        "loginCallBack", nullptr, [&](const Notification& note) { heard.push_back(note.userInfo); });
    // A wrong password first, then the right one; each attempt must produce exactly one
    // notification.
    for (const char* password : {"wrong", "demo123"}) {
        auto login = show();
        fill(*login, "demo01", password);
        driver->tap(*login->BtnLogin);
        // Replies come over the network in real time, so the main run loop is spun in 0.02 second
        // steps for up to 20 seconds of wall time, until a new notification arrives.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::size_t before = heard.size();
        while (heard.size() == before && std::chrono::steady_clock::now() < end) {
            RunLoop::main().runOnce(0.02);
        }
        ASSERT_EQ(heard.size(), before + 1) << password;
        // Even the refused attempt closes the view.
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    EXPECT_NE(heard[0]["code"].description(), "1");
    EXPECT_EQ(heard[1]["code"].description(), "1");
    ASSERT_TRUE(heard[1]["token"]);
    // The token in the notification is the one persisted under PreservationData's token key.
    EXPECT_EQ(PreservationData::loadNSStringValueWithKey(PreservationData::kToken).description(),
              heard[1]["token"].description());
    ASSERT_EQ(server.count(tavix::test::FakeOperatorServer::kUserLogin), 2u);
    // The fake server judged the second login request's signature valid.
    EXPECT_TRUE(server.received(tavix::test::FakeOperatorServer::kUserLogin)[1].signatureValid);
    // The globals this test set are reset here, since TearDown resets only the ones SetUp set.
    QYSettings::reset();
    SDKCategory::shareSingle().pf = Value();
    AppPaths::reset();
}

}  // namespace
