// The whole app against the demo's servers: the game's "initSdk" to the platform's login window
// and back to the game with the operator's token; the game's order through the payment centre to
// the order's result.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "channel_sdk/ChannelSDK.h"
#include "channel_sdk/ChannelSDKSettings.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/foundation/ValueJson.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewTreeDump.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayVC.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVSuTabBarVC.h"
#include "platform_sdk/usercenter/DVSuUserVC.h"
#include "platform_sdk/views/DVLoginVC.h"
#include "shell/qy_sdk/QYSettings.h"
#include "shell/qy_sdk/StatisticsSDKAPI.h"
#include "shell/qy_sdk/timer.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/ValuePrinter.h"
#include "tools/tavix-app/AppParts.h"
#include "tools/tavix-app/BoxAppConfirm.h"
#include "tools/tavix-app/ProviderConfirm.h"
#include "tools/tavix-demo-servers/DemoServers.h"

using namespace shelltest;
using oskit::Value;

namespace {

class FullApp : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(servers.start(std::string(TAVIX_BINARY_DIR) + "/sample-games/sample-game", error)) << error;
        const tavix::demo::DemoOrigins origins = servers.origins();
        QYSettings operatorSettings;
        operatorSettings.operatorOrigin = origins.operatorServer;
        operatorSettings.allowPlainHttp = true;
        QYSettings::setCurrent(operatorSettings);
        DVSettings platform = servers.platform().settings();
        DVSettings::setCurrent(platform);
        ChannelSDKSettings::setCurrent(servers.platform().channelSettings());
        tavix::app::registerAppParts();
        ShareVale::sharedInstance()->setLoginStyle(2);  // no automatic login
        setGameServiceClient(nullptr);
        StatisticsSDKAPI::setSharedInstance(&client);
        timer::setSharedInstance(&counter);
        for (const char* name : {"loginCallBack", "creatOrderCallBack"}) {
            observations.push_back(oskit::NotificationCenter::defaultCenter().observe(
                name, nullptr, [this](const oskit::Notification& note) { posted.push_back(note); }));
        }
        ASSERT_TRUE(shell.launch());
        shell.tick();
    }
    void TearDown() override {
        if (DVLoginVC* screen = loginWindow(); screen && screen->keyWindow()) {
            screen->goBackToPreviousWindow();
            shell.tick(60);
        }
        observations.clear();
        resetAppServices();
    }

    // The login window while it is open (its own key window).
    static DVLoginVC* loginWindow() {
        for (oskit::ui::Window* candidate : oskit::ui::Window::windows()) {
            auto* navigation = dynamic_cast<oskit::ui::NavigationController*>(candidate->rootViewController());
            if (auto* screen = navigation ? dynamic_cast<DVLoginVC*>(navigation->topViewController()) : nullptr) {
                return screen;
            }
        }
        return nullptr;
    }
    // Frames (virtual time for the windows' pauses and animations) while replies come in real time.
    template <typename Predicate>
    bool run(Predicate done, double seconds = 30) {
        return shell.tickUntil(done, seconds);
    }
    // The game's "initSdk" to the login window, demo01's password login and its sub-account, until
    // the game has its login.
    void logIn() {
        shell.gameSends("tavixIsReady", "");
        shell.gameSends("initSdk", "");
        ASSERT_TRUE(run([] { return loginWindow() != nullptr; })) << "init reply, initCallBack, channel login";
        EXPECT_EQ(servers.operatorServer().count(tavix::test::FakeOperatorServer::kGameInit), 1u);
        run([] { return false; }, 0.3);
        loginWindow()->pwdLoginWithName("demo01", "demo123");
        ASSERT_TRUE(run([&] { return servers.platform().count(DVPath::kLoginSubAccounts) > 0; }))
            << oskit::ui::dumpViewTree(*loginWindow()->keyWindow());
        // The chooser's list arrives and the card springs in.
        ASSERT_TRUE(run([] {
            oskit::ui::TestDriver login(*loginWindow()->keyWindow());
            login.settle();
            return login.findText("主号") != nullptr;
        })) << oskit::ui::dumpViewTree(*loginWindow()->keyWindow());
        {
            oskit::ui::TestDriver login(*loginWindow()->keyWindow());
            ASSERT_TRUE(login.tapText("主号"));
        }
        ASSERT_TRUE(run([&] { return count("loginCallBack") > 0; })) << "channel login verified, operator login";
        ASSERT_TRUE(run([&] { return shell.eval("count('goToLogin')") == "1"; }));
        // The window closes once its fade has run: on a loaded machine it was still there, chooser
        // and all, when a later step looked for the login window that a logout opens.
        ASSERT_TRUE(run([] { return loginWindow() == nullptr; })) << "the login window stays after the login";
    }
    // The payment centre while it is open.
    static DVPayVC* payCentre() { return openPayCentre(); }
    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const oskit::Notification& note : posted) {
            n += note.name == name;
        }
        return n;
    }

    tavix::demo::DemoServers servers;
    ShellFixture shell;
    StatisticsSDKAPI client;
    timer counter;
    std::vector<oskit::NotificationCenter::Observation> observations;
    std::vector<oskit::Notification> posted;
};

TEST_F(FullApp, InitSdkOpensTheLoginWindowAndAPasswordLoginReachesTheGameWithTheOperatorsToken) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    const Value message = *oskit::valueFromJson(shell.eval("last('goToLogin')"));
    EXPECT_FALSE(message["token"].string().empty()) << shell.eval("last('goToLogin')");
    EXPECT_EQ(message["token"], Value(posted[0].userInfo["token"].description()));
    EXPECT_EQ(message["params"]["show_activity"], Value("1"));
    EXPECT_EQ(servers.operatorServer().count(tavix::test::FakeOperatorServer::kChannelLogin), 1u);
    EXPECT_FALSE(shell.logged(message["token"].string())) << "the token never reaches the log";
}

// Each balance way of the demo pays a new order of the game and uses up its own balance.
TEST_F(FullApp, OrdersArePaidWithEachBalanceWayAndReportedPaid) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    const std::string uid = shell.eval("JSON.parse(last('goToLogin')).uid");
    struct Case {
        const char* way;
        const char* order;
        long (*left)(tavix::demo::DemoServers&);
        long expected;
    } cases[] = {
        {"平台币", "CP-77", [](tavix::demo::DemoServers& s) { return s.demoPlatform().coinsOf("demo01"); }, 1000 - 60},
        {"代金券", "CP-78",
         [](tavix::demo::DemoServers& s) { return s.demoPlatform().payments().walletOf("demo01").vouchers; }, 20 - 6},
        {"星币", "CP-79",
         [](tavix::demo::DemoServers& s) { return s.demoPlatform().payments().walletOf("demo01").starCoins; }, 10 - 6},
    };
    std::size_t results = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        shell.gameSends("pay", R"({"uid":")" + uid + R"(","cp_orderid":")" + c.order +
                                   R"(","game_orderid":"G-77","server_id":"s1","server_name":"North","role_id":"r1",
            "role_name":"Ann Lee","amount":"6.00","goods_id":"g60","goods_name":"60 stars","goods_num":1})");
        ASSERT_TRUE(run([] { return payCentre() != nullptr && !payCentre()->isLoadingPayWays(); }))
            << "order created, channel order, payment centre";
        run([] { return false; }, 0.5);
        {
            oskit::ui::TestDriver pay(*payCentre()->view().window());
            pay.settle();
            // The ways scroll on this short screen: up to the way.
            for (int drag = 0; drag < 4 && !pay.findText(c.way); ++drag) {
                const oskit::ui::Rect table = payCentre()->tableView().frameInWindow();
                pay.drag({table.origin.x + 100, table.origin.y + table.size.height - 5},
                         {table.origin.x + 100, table.origin.y + 5}, 8);
                pay.advance(1);
            }
            ASSERT_TRUE(pay.tapText(c.way)) << oskit::ui::dumpViewTree(*payCentre()->view().window());
            ASSERT_TRUE(pay.tap(payCentre()->payBtn()));
        }
        ASSERT_TRUE(run([&] { return count("creatOrderCallBack") > results; })) << "the channel's recharge result";
        ++results;
        const oskit::Notification* result = nullptr;
        for (const oskit::Notification& note : posted) {
            if (note.name == "creatOrderCallBack") {
                result = &note;
            }
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->userInfo["code"], Value(0)) << result->userInfo.description();
        EXPECT_EQ(result->userInfo["cp_orderid"], Value(c.order));
        EXPECT_EQ(c.left(servers), c.expected);
        // The game hears it too, once.
        ASSERT_TRUE(run([&] { return shell.eval("count('creatOrderCallBack')") == std::to_string(results); }));
        const Value heard = *oskit::valueFromJson(shell.eval("last('creatOrderCallBack')"));
        EXPECT_EQ(heard["code"], Value(0));
        EXPECT_EQ(heard["cp_orderid"], Value(c.order));
        EXPECT_EQ(heard["amount"], Value("6.00"));
        ASSERT_TRUE(run([] { return payCentre() == nullptr; })) << "the paid order's centre closes";
    }
    EXPECT_EQ(servers.operatorServer().count(tavix::test::FakeOperatorServer::kCreateOrder), 3u);
}

TEST_F(FullApp, TheProvidersAppAsksInItsWindowPaysAndTheGameHearsTheOrderPaid) {
    tavix::app::ProviderConfirm::install();
    ASSERT_NO_FATAL_FAILURE(logIn());
    const std::string uid = shell.eval("JSON.parse(last('goToLogin')).uid");
    // The platform offers the provider's app, and signs the order for it.
    servers.platform().reply(DVPath::kPayWays,
                             Value::dictionary({{"code", 1},
                                                {"data", Value::array({Value::dictionary(
                                                             {{"z", 5}, {"b", "支付宝"}, {"c", 0}})})},
                                                {"djq", 0}, {"ttb", 0}, {"starcoin", 0}, {"discount", 1},
                                                {"billion", false}, {"b_discount", 1}, {"coupon", false}}));
    servers.platform().reply(DVPath::kAppPayOrder,
                             Value::dictionary({{"z", 1}, {"c", "app_id=1001&total_amount=6.00&out_trade_no=P-1"}}));
    shell.gameSends("pay", R"({"uid":")" + uid + R"(","cp_orderid":"CP-78","game_orderid":"G-78","server_id":"s1",
        "server_name":"North","role_id":"r1","role_name":"Ann Lee","amount":"6.00","goods_id":"g60",
        "goods_name":"60 stars","goods_num":1})");
    ASSERT_TRUE(run([] { return payCentre() != nullptr; }));
    ASSERT_TRUE(run([&] { return servers.platform().count(DVPath::kPayWays) > 0; }));
    run([] { return false; }, 0.5);
    oskit::ui::Window& window = *payCentre()->view().window();
    {
        oskit::ui::TestDriver pay(window);
        pay.settle();
        ASSERT_TRUE(pay.tap(payCentre()->payBtn()));
    }
    // The provider's app asks over the payment centre; Pay returns to the app by its URL, through
    // the delegate, the channel SDK and the platform SDK to the payment centre.
    const std::string question = "Pay ¥6.00 to the provider?";
    ASSERT_TRUE(run([&] {
        oskit::ui::TestDriver look(window);
        look.settle();
        return look.findText(question) != nullptr;
    })) << oskit::ui::dumpViewTree(window);
    run([] { return false; }, 0.5);
    {
        oskit::ui::TestDriver provider(window);
        // Kept for people to look at: the provider's window over the payment centre.
        EXPECT_TRUE(provider.writePng(testsupport::artifactPath("provider-confirm-over-pay-centre.png")));
        ASSERT_TRUE(provider.tapText(tavix::app::ProviderConfirm::kPay));
    }
    ASSERT_TRUE(run([&] {
        oskit::ui::TestDriver look(window);
        look.settle();
        return look.findText("返回游戏") != nullptr;
    })) << oskit::ui::dumpViewTree(window);
    run([] { return false; }, 0.5);
    {
        oskit::ui::TestDriver notice(window);
        ASSERT_TRUE(notice.tapText("返回游戏"));
    }
    ASSERT_TRUE(run([&] { return count("creatOrderCallBack") > 0; })) << "the channel's recharge result";
    EXPECT_EQ(count("creatOrderCallBack"), 1u);
    const oskit::Notification& result = posted.back();
    EXPECT_EQ(result.userInfo["code"], Value(0)) << result.userInfo.description();
    EXPECT_EQ(result.userInfo["cp_orderid"], Value("CP-78"));
    tavix::app::ProviderConfirm::uninstall();
}

// The box app's quick login by hand: the account page's 盒子登录 opens the box-app page, whose
// button hands over to the box app; it asks in its window and answers with the account it holds,
// which the login window logs in with, through the chooser to the game.
TEST_F(FullApp, TheBoxAppAnswersTheQuickLoginWithItsAccountAndTheGameIsLoggedIn) {
    const tavix::demo::DemoPlatform::Account& held = tavix::demo::DemoPlatform::accounts().front();
    tavix::app::BoxAppConfirm::install({held.userName, held.password});
    shell.gameSends("tavixIsReady", "");
    shell.gameSends("initSdk", "");
    ASSERT_TRUE(run([] { return loginWindow() != nullptr; }));
    oskit::ui::Window& window = *loginWindow()->keyWindow();
    // Taps `text` once it shows, then keeps a picture of the screen it leads to as `png` (none: the
    // window closes).
    auto step = [&](const char* text, const char* png) {
        ASSERT_TRUE(run([&] {
            oskit::ui::TestDriver look(window);
            look.settle();
            // Still: a screen springing in takes no taps where it will be.
            return look.findText(text) != nullptr && !window.hasRunningAnimations();
        })) << text << "\n" << oskit::ui::dumpViewTree(window);
        run([] { return false; }, 0.3);
        oskit::ui::TestDriver driver(window);
        ASSERT_TRUE(driver.tapText(text)) << text;
        if (png) {
            run([] { return false; }, 1);
            driver.settle();
            EXPECT_TRUE(driver.writePng(testsupport::artifactPath(png))) << png;
        }
    };
    ASSERT_NO_FATAL_FAILURE(step("账号登录", "box-login-1-account-page.png"));
    ASSERT_NO_FATAL_FAILURE(step("盒子登录", "box-login-2-box-page.png"));
    ASSERT_NO_FATAL_FAILURE(step("打开盒子登录", "box-login-3-box-app-asks.png"));
    const std::string game = ShareVale::sharedInstance()->gameID().description();
    {
        oskit::ui::TestDriver look(window);
        EXPECT_NE(look.findText(tavix::app::BoxAppConfirm::question(game, {held.userName, held.password})), nullptr)
            << oskit::ui::dumpViewTree(window);
    }
    ASSERT_NO_FATAL_FAILURE(step(tavix::app::BoxAppConfirm::kLogIn, "box-login-4-chooser.png"));
    ASSERT_NO_FATAL_FAILURE(step("主号", nullptr));
    ASSERT_TRUE(run([&] { return count("loginCallBack") > 0; })) << "channel login verified, operator login";
    ASSERT_TRUE(run([&] { return shell.eval("count('goToLogin')") == "1"; }));
    EXPECT_EQ(servers.platform().count(DVPath::kPasswordLogin), 1u);
    EXPECT_FALSE(shell.logged(held.password)) << "the box app's password never reaches the log";
    tavix::app::BoxAppConfirm::uninstall();
}

}  // namespace

namespace {

// The user centre while it is open over any window.
DVSuTabBarVC* openUserCentre() {
    for (oskit::ui::Window* window : oskit::ui::Window::windows()) {
        for (oskit::ui::ViewController* controller = window->rootViewController(); controller;
             controller = controller->presentedViewController()) {
            if (auto* centre = dynamic_cast<DVSuTabBarVC*>(controller)) {
                return centre;
            }
        }
    }
    return nullptr;
}

}  // namespace

// After the login the floating button opens the user centre on demo01's Mine page; its logout
// reaches the game once, as a logout, and closes the user centre.
TEST_F(FullApp, TheFloatingButtonsUserCentreShowsTheAccountAndItsLogoutReachesTheGameOnce) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_TRUE(run([] { return !QZNHelperBtn::isHidden(); }));
    QZNHelperBtn::shared().endDo();  // a tap (the button's touches are tested with the button)
    DVSuUserVC* mine = nullptr;
    ASSERT_TRUE(run([&] {
        DVSuTabBarVC* centre = openUserCentre();
        auto* stack = centre ? dynamic_cast<oskit::ui::NavigationController*>(centre->selectedViewController()) : nullptr;
        mine = stack ? dynamic_cast<DVSuUserVC*>(stack->topViewController()) : nullptr;
        return mine && mine->dic().isDictionary();
    }));
    EXPECT_EQ(mine->scene().nameL->text(), "账号：demo01");
    EXPECT_EQ(mine->scene().ptbL->text(), "1000");
    EXPECT_FALSE(mine->scene().vipPic->isHidden());
    mine->doLogout();
    ASSERT_TRUE(run([&] { return shell.eval("count('reloadWin')") == "1"; }));
    run([] { return false; }, 0.5);
    EXPECT_EQ(shell.eval("count('reloadWin')"), "1");
    EXPECT_EQ(openUserCentre(), nullptr);

    // The login window opens again and waits for the player: the account just logged out of is
    // not logged straight back in (its sub-account chooser would leave no way to another account).
    ASSERT_TRUE(run([] { return loginWindow() != nullptr; }));
    ASSERT_TRUE(run([&] { return servers.platform().count(DVPath::kLogout) > 0; }));
    run([] { return false; }, 2);
    EXPECT_EQ(servers.platform().count(DVPath::kPasswordLogin), 1u);
    oskit::ui::TestDriver login(*loginWindow()->keyWindow());
    login.settle();
    EXPECT_EQ(login.findText("主号"), nullptr);
    EXPECT_NE(login.findText("账号登录"), nullptr);
    EXPECT_TRUE(login.writePng(testsupport::artifactPath("login-window-after-user-centre-logout.png")));
}
