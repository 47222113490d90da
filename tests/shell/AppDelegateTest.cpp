/*
 * Drives the shell's AppDelegate through ShellFixture. The tests cover launch, network
 * reachability, life-cycle changes and the messages the game sends over the bridge. Each checks
 * what reaches the fake game-service client (its recorded calls, orders and roles), the runtime
 * context's pause count, the game's script state read back with eval, and the log. Notifications
 * that the SDK side would post are posted straight to the default NotificationCenter.
 * ShellFixture::deliver and tick run after a change so that queued work and game frames happen
 * before the expectations. Each test builds its own fixture; the shared UrlOpener is reset by the
 * test that touches it.
 */
#include <gtest/gtest.h>

#include "oskit/app/UrlOpener.h"
#include "oskit/foundation/NotificationCenter.h"
#include "oskit/ui/AlertController.h"
#include "oskit/ui/TestDriver.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/NativeOptions.h"
#include "shell/ViewController.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ValuePrinter.h"

using namespace shelltest;
using oskit::Value;

namespace {

// Posts on the default centre with a null sender and an empty dictionary as the default payload.
// Observers run inside post: tests check client.calls right after it with no deliver.
void post(const std::string& name, Value userInfo = Value::dictionary({})) {
    oskit::NotificationCenter::defaultCenter().post(name, nullptr, std::move(userInfo));
}

// The init reply mixes a string and an integer. enable_activity "1" and enable_source 0 reach the
// game as show_activity "1" and show_source "0" in goToLogin's params, as the readiness test
// shows.
const Value kInitReply = Value::dictionary(
    {{"code", "1"}, {"msg", "ok"}, {"data", Value::dictionary({{"enable_activity", "1"}, {"enable_source", 0}})}});
// A successful login with a numeric code and uid. The uid 42 reaches the game as the string "42",
// and the token must never appear in the log.
const Value kLoginReply = Value::dictionary(
    {{"code", 1}, {"msg", "ok"}, {"uid", 42}, {"token", "TOKEN-42"}, {"username", "ann"}});

TEST(AppLaunch, ReachableNetworkStartsTheGameAtOnceWithEveryHandlerRegistered) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    EXPECT_TRUE(shell.front()->gameStarted());
    // Every name the delegate lists must be registered with ExternalInterface after launch; the
    // name is streamed so a failure shows which one is missing.
    for (const std::string& name : AppDelegate::externalInterfaceNames()) {
        EXPECT_TRUE(tavix::ExternalInterface::isRegistered(name)) << name;
    }
    // The count is pinned, so adding or dropping a handler fails here until the list is checked
    // again.
    EXPECT_EQ(AppDelegate::externalInterfaceNames().size(), 12u);
    // The launch configures the front as the app wants it.
    const tavix::TavixNativeConfig& config = shell.front()->config();
    EXPECT_FALSE(config.showFPS);
    EXPECT_EQ(config.fpsLogTime, 30);
    EXPECT_FALSE(config.disableNativeRender);
    EXPECT_TRUE(config.useCutout);
    // The root controller carries the runtime's view and is the window's root.
    ASSERT_TRUE(shell.delegate->rootViewController());
    ASSERT_TRUE(shell.window());
    EXPECT_EQ(shell.window()->rootViewController(), shell.delegate->rootViewController().get());
    EXPECT_TRUE(shell.window()->isKeyWindow());
    EXPECT_EQ(shell.delegate->rootViewController()->supportedInterfaceOrientations(), 26);
    // Nothing of the game-service client is started at launch.
    EXPECT_TRUE(shell.client.calls.empty() ||
                shell.client.calls == std::vector<std::string>{"applicationDidBecomeActive"});
}

TEST(AppLaunch, WithoutNetworkTheGameStartsAtTheFirstReachableStatus) {
    ShellFixture shell(kBridgeGame, /*reachable=*/false);
    ASSERT_TRUE(shell.launch());
    EXPECT_FALSE(shell.front()->gameStarted());
    // Flags of 0 are an unreachable report; even once delivered it leaves the game unstarted.
    shell.network->setFlags(0);
    ShellFixture::deliver();
    EXPECT_FALSE(shell.front()->gameStarted());
    // The first reachable report starts the game once delivered. Two ticks then let the script
    // define its global send function.
    shell.network->setFlags(oskit::net::kReachabilityReachable);
    ShellFixture::deliver();
    EXPECT_TRUE(shell.front()->gameStarted());
    shell.tick(2);
    EXPECT_EQ(shell.eval("typeof send"), "function");
    // Later changes post more starts, which change nothing.
    shell.network->setFlags(0);
    // A drop followed by a WWAN-reachable report must neither restart nor stop the running game.
    shell.network->setFlags(oskit::net::kReachabilityReachable | oskit::net::kReachabilityIsWWAN);
    ShellFixture::deliver();
    EXPECT_TRUE(shell.front()->gameStarted());
}

TEST(AppLaunch, AReachabilityReportAfterTheDelegateHasGoneStartsNothing) {
    ShellFixture shell(kBridgeGame, /*reachable=*/false);
    ASSERT_TRUE(shell.launch());
    // Verbose logging is needed for the log line checked below, and it is switched off again
    // before the assertions run.
    oskit::setVerboseLog(true);
    // The report comes while the delegate lives; the delegate goes before the start it queues runs.
    shell.network->setFlags(oskit::net::kReachabilityReachable);
    // The reset is queued on the main run loop after the report. deliver therefore destroys the
    // delegate before the start the report queued can run.
    oskit::RunLoop::main().post([&] { shell.delegate.reset(); });
    ShellFixture::deliver();
    oskit::setVerboseLog(false);
    ASSERT_EQ(shell.delegate, nullptr);
    EXPECT_TRUE(shell.logged("AppDelegate: the network is back, but the delegate has gone: nothing starts"));
    // Entry is read with an empty default, so an empty result means no front ever set it.
    EXPECT_EQ(tavix::getOptionString("Entry", ""), "") << "no front was asked to start the game";
}

TEST(AppLifeCycle, BackgroundPausesAndForegroundResumesTheRuntimeAfterForwarding) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    // Frames run before the calls are cleared, so only the life-cycle calls below are recorded.
    shell.tick(3);
    shell.client.calls.clear();
    shell.app->setActive(false);
    ShellFixture::deliver();
    EXPECT_EQ(shell.client.calls,
              (std::vector<std::string>{"applicationWillResignActive", "applicationDidEnterBackground"}));
    // Both calls are forwarded first, and then the runtime is paused exactly once.
    EXPECT_EQ(shell.context()->pauseCount(), 1);
    shell.tick(2);
    EXPECT_EQ(shell.eval("pauses"), "1");
    // ticks is captured after pausing. Three more frames must leave it unchanged, which shows that
    // frames stop while the runtime is paused.
    const std::string ticksWhilePaused = shell.eval("ticks");
    shell.tick(3);
    EXPECT_EQ(shell.eval("ticks"), ticksWhilePaused);

    shell.client.calls.clear();
    shell.app->setActive(true);
    ShellFixture::deliver();
    EXPECT_EQ(shell.client.calls,
              (std::vector<std::string>{"applicationWillEnterForeground", "applicationDidBecomeActive"}));
    // Foregrounding brings the pause count back to zero, and the script then sees one resume and
    // fresh ticks.
    EXPECT_EQ(shell.context()->pauseCount(), 0);
    shell.tick(3);
    EXPECT_EQ(shell.eval("resumes"), "1");
    EXPECT_NE(shell.eval("ticks"), ticksWhilePaused);

    shell.client.calls.clear();
    // Quitting forwards only applicationWillTerminate, and it needs no deliver.
    shell.app->requestQuit();
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"applicationWillTerminate"});
}

TEST(AppLifeCycle, BackgroundBeforeTheGameStartedOnlyForwards) {
    ShellFixture shell(kBridgeGame, /*reachable=*/false);
    ASSERT_TRUE(shell.launch());
    shell.client.calls.clear();
    shell.app->setActive(false);
    shell.app->setActive(true);
    ShellFixture::deliver();
    // Two transitions give four forwarded calls: resign, background, foreground and active.
    EXPECT_EQ(shell.client.calls.size(), 4u);
    shell.network->setFlags(oskit::net::kReachabilityReachable);
    ShellFixture::deliver();
    // A background before the game started must not leave the runtime paused once the game starts
    // later.
    EXPECT_EQ(shell.context()->pauseCount(), 0);
}

TEST(AppLifeCycle, OrientationAndUrlAnswersAreTheAppsWhateverTheClientSays) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.client.calls.clear();
    // The delegate gives 30 here and true for the URL and the activity, while still asking the
    // client each time, as the recorded calls show.
    EXPECT_EQ(shell.delegate->supportedInterfaceOrientationsForWindow(), 30);
    EXPECT_TRUE(shell.delegate->openURL("DolvexAliPayScheme3688://safepay/?x=1"));
    bool restored = false;
    EXPECT_TRUE(shell.delegate->continueUserActivity(Value::dictionary({{"activityType", "handoff"}}),
                                                     [&](const Value&) { restored = true; }));
    EXPECT_EQ(shell.client.calls, (std::vector<std::string>{"supportedInterfaceOrientations",
                                                            "openURL DolvexAliPayScheme3688://safepay/?x=1",
                                                            "continueUserActivity handoff"}));
    // The restoration handler reaches the client as the platform gave it.
    ASSERT_EQ(shell.client.restorationHandlers.size(), 1u);
    // Calling the handler the client received, with an empty array, must reach the test's own
    // handler.
    shell.client.restorationHandlers[0](Value(oskit::ValueArray{}));
    EXPECT_TRUE(restored);
}

TEST(AppLifeCycle, TheApplicationsUrlEntryIsTheDelegatesOpenUrlWhileItLives) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    // The SDK, started later, finds the app's entry in place and leaves it.
    EXPECT_FALSE(oskit::UrlOpener::shared().setApplicationEntryUnlessSet([](const std::string&) { return false; }));
    shell.client.calls.clear();
    // The handed-back URL goes through the application entry to the delegate's openURL, and on to
    // the client once delivered.
    oskit::UrlOpener::shared().handBack("DolvexAliPayScheme3688://safepay?resultStatus=6001");
    ShellFixture::deliver();
    EXPECT_EQ(shell.client.calls,
              std::vector<std::string>{"openURL DolvexAliPayScheme3688://safepay?resultStatus=6001"});
    // Once the delegate is destroyed, the entry is free and the next set succeeds. reset then
    // clears the shared opener for later tests.
    shell.delegate.reset();
    EXPECT_TRUE(oskit::UrlOpener::shared().setApplicationEntryUnlessSet([](const std::string&) { return false; }));
    oskit::UrlOpener::shared().reset();
}

TEST(Bridge, SendToNativeComesBackAsSendToJS) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.tick();
    // A non-ASCII character and embedded quotes check that the text survives both directions of
    // the bridge unchanged.
    shell.gameSends("sendToNative", "héllo \"you\"");
    shell.tick();
    EXPECT_EQ(shell.eval("last('sendToJS')"), "Native get message: héllo \"you\"");
}

TEST(Bridge, InitLoginAndReadinessGiveTheGameItsLoginOnce) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.tick();
    shell.client.calls.clear();
    shell.gameSends("initSdk", "");
    // initSdk makes one start call. The init reply's post alone, without deliver, then leads to
    // sdkLogin.
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"start 3688"});
    post("initCallBack", kInitReply);
    EXPECT_EQ(shell.client.calls.back(), "sdkLogin");

    // A login before the game is ready waits for it.
    post("loginCallBack", kLoginReply);
    // The game has not reported readiness, so the login is held and the delegate marks it pending.
    EXPECT_TRUE(shell.delegate->needToCallTavixLogin());
    shell.tick();
    EXPECT_EQ(shell.eval("count('goToLogin')"), "0");
    // Readiness releases the held login. The JSON carries uid as a string and params built from
    // the init reply.
    shell.gameSends("tavixIsReady", "");
    shell.tick();
    EXPECT_EQ(shell.eval("last('goToLogin')"),
              R"({"uid":"42","token":"TOKEN-42","params":{"show_activity":"1","show_source":"0"}})");
    // A second readiness report does not repeat it; a later login goes out at once.
    shell.gameSends("tavixIsReady", "");
    shell.tick();
    EXPECT_EQ(shell.eval("count('goToLogin')"), "1");
    // After readiness, a login goes out on the next tick, here with code and uid already given as
    // strings.
    post("loginCallBack", Value::dictionary({{"code", "1"}, {"uid", "43"}, {"token", "T43"}}));
    shell.tick();
    EXPECT_EQ(shell.eval("count('goToLogin')"), "2");
    EXPECT_EQ(shell.eval("JSON.parse(last('goToLogin')).uid"), "43");
    // The token never reaches the log.
    EXPECT_TRUE(shell.logged("Logged in: goToLogin "));
    EXPECT_FALSE(shell.logged("TOKEN-42"));
    EXPECT_FALSE(shell.logged("T43"));
}

TEST(Bridge, AFailedLoginReachesTheGameAsAFailure) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.gameSends("tavixIsReady", "");
    shell.gameSends("initSdk", "");
    // A failure code still yields goToLogin, with an empty token and the code and message passed
    // through unchanged.
    post("loginCallBack", Value::dictionary({{"code", "1004"}, {"msg", "密码错误"}}));
    shell.tick();
    EXPECT_EQ(shell.eval("var m = JSON.parse(last('goToLogin')); m.token + '|' + m.code + '|' + m.msg"),
              "|1004|密码错误");
}

// No reply to the init request: an alert over the game says the server cannot be reached, once
// however often it fails; its button asks the client to retry now; the init reply takes it away.
TEST(Bridge, AnUnreachableServerShowsOneAlertWithARetryUntilTheInitReplyComes) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.gameSends("initSdk", "");
    // The same failure is posted twice, but one alert must be presented, with nothing stacked on
    // top of it.
    const Value failure = Value::dictionary({{"msg", "reset"}, {"retryIn", 1.0}, {"failures", 1}});
    post("initFailCallBack", failure);
    post("initFailCallBack", failure);
    auto* alert = dynamic_cast<oskit::ui::AlertController*>(shell.delegate->rootViewController()->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "无法连接服务器");
    EXPECT_EQ(alert->presentedViewController(), nullptr) << "one alert";
    shell.tick();
    // The tick lets the alert lay out before the driver finds and taps its retry button by text.
    oskit::ui::TestDriver driver(*shell.window());
    shell.client.calls.clear();
    ASSERT_TRUE(driver.tapText("重试"));
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"retryInit"});
    EXPECT_EQ(shell.delegate->rootViewController()->presentedViewController(), nullptr);

    // After a dismissal, a new failure presents the alert again. The init reply then dismisses it
    // and goes on to sdkLogin.
    post("initFailCallBack", failure);
    ASSERT_NE(shell.delegate->rootViewController()->presentedViewController(), nullptr) << "back after a new failure";
    post("initCallBack", kInitReply);
    EXPECT_EQ(shell.delegate->rootViewController()->presentedViewController(), nullptr);
    EXPECT_EQ(shell.client.calls.back(), "sdkLogin");
}

TEST(Bridge, RepeatedInitSdkStartsAgainButHearsEachResultOnce) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.gameSends("tavixIsReady", "");
    shell.gameSends("initSdk", "");
    // Two initSdk sends, yet one init reply gives one sdkLogin and one login gives one goToLogin,
    // so repeated starts must not multiply what a reply triggers.
    shell.gameSends("initSdk", "");
    shell.client.calls.clear();
    post("initCallBack", kInitReply);
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"sdkLogin"});
    post("loginCallBack", kLoginReply);
    shell.tick();
    EXPECT_EQ(shell.eval("count('goToLogin')"), "1");
}

TEST(Bridge, RepeatLoginLogsOutAndTheLogoutReloadsTheGameThenOffersANewLogin) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.gameSends("initSdk", "");
    shell.client.calls.clear();
    // The argument is ignored; repeatLogin only asks the client to log out.
    shell.gameSends("repeatLogin", "ignored");
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"sdkLoginOut"});
    post("logoutCallBack", Value::dictionary({{"code", "1"}, {"msg", "Success"}}));
    shell.tick();
    // The logout reply makes the game reload once with an empty argument, and then offers a new
    // sdkLogin.
    EXPECT_EQ(shell.eval("count('reloadWin') + ':' + last('reloadWin')"), "1:");
    EXPECT_EQ(shell.client.calls.back(), "sdkLogin");
}

// A login held for the game's readiness belongs to the account the player then logged out of:
// the game, once ready, is not logged in with it.
TEST(Bridge, ALogoutDropsALoginHeldForTheGamesReadiness) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.gameSends("initSdk", "");
    post("initCallBack", kInitReply);
    post("loginCallBack", kLoginReply);
    // The held login is dropped by the logout, so readiness sends nothing afterwards and the next
    // login is the one the game receives.
    ASSERT_TRUE(shell.delegate->needToCallTavixLogin());
    post("logoutCallBack", Value::dictionary({{"code", "1"}, {"msg", "Success"}}));
    EXPECT_FALSE(shell.delegate->needToCallTavixLogin());
    shell.gameSends("tavixIsReady", "");
    shell.tick();
    EXPECT_EQ(shell.eval("count('goToLogin')"), "0");
    // The next login is the game's.
    post("loginCallBack", Value::dictionary({{"code", "1"}, {"uid", "43"}, {"token", "T43"}}));
    shell.tick();
    EXPECT_EQ(shell.eval("JSON.parse(last('goToLogin')).uid"), "43");
}

TEST(Bridge, PayAndRoleValuesBecomeRecordsOrAreRefusedWithALogLine) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    // The order is remapped: role_vip_level becomes vip_level, goods_name becomes goods_desc and
    // cp_orderid becomes extra. game_orderid is checked in the log.
    shell.gameSends("pay", R"({"uid":"u","cp_orderid":"CP1","game_orderid":"G1","server_id":"1","role_id":"r",
        "role_vip_level":"3","amount":"6.00","goods_id":"g","goods_name":"60 stars"})");
    ASSERT_EQ(shell.client.orders.size(), 1u);
    EXPECT_EQ(shell.client.orders[0]["vip_level"], Value("3"));
    EXPECT_EQ(shell.client.orders[0]["goods_desc"], Value("60 stars"));
    EXPECT_EQ(shell.client.orders[0]["extra"], Value("CP1"));
    EXPECT_TRUE(shell.logged("game_orderid G1"));

    shell.gameSends("reportRole", R"({"type":"1","server_id":"1","role_id":"r","role_name":"Ann Lee"})");
    ASSERT_EQ(shell.client.roles.size(), 1u);
    EXPECT_EQ(shell.client.roles[0]["type"], Value("1"));
    EXPECT_EQ(shell.client.roles[0]["role_name"], Value("Ann Lee"));

    // Empty text, an array, a number, an object lacking required keys and truncated JSON are each
    // refused. None of them adds an order or a role.
    for (const char* bad : {"", "[1,2]", "7", "{\"amount\":\"6\"}", "{\"cp_orderid\":"}) {
        shell.gameSends("pay", bad);
        shell.gameSends("reportRole", bad);
    }
    EXPECT_EQ(shell.client.orders.size(), 1u);
    EXPECT_EQ(shell.client.roles.size(), 1u);
    EXPECT_TRUE(shell.logged("pay: refused, not a JSON object"));
    EXPECT_TRUE(shell.logged("reportRole: refused, no \"server_id\""));
}

TEST(Bridge, OverlayRequestsAndLoggedEventsGoWhereTheyBelong) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.client.calls.clear();
    // Each gift request maps to one overlay call on the client, in the order sent.
    shell.gameSends("turntableGift", "x");
    shell.gameSends("sponsorshipGift", "y");
    EXPECT_EQ(shell.client.calls, (std::vector<std::string>{"doResourcePavilion", "doDiscountGiftBag"}));
    // A name starting with @ is logged together with its payload.
    shell.gameSends("@onJSError", "boom");
    EXPECT_TRUE(shell.logged("Get @onJSError: boom"));
}

TEST(Bridge, ExitGameSendsTheAppToTheBackground) {
    ShellFixture shell;
    ASSERT_TRUE(shell.launch());
    shell.tick();
    shell.client.calls.clear();
    // exitGame deactivates the app itself, giving the same forwarded calls and single pause as a
    // background, with no deliver.
    shell.gameSends("exitGame", "");
    EXPECT_EQ(shell.client.calls,
              (std::vector<std::string>{"applicationWillResignActive", "applicationDidEnterBackground"}));
    EXPECT_FALSE(shell.app->isActive());
    EXPECT_EQ(shell.context()->pauseCount(), 1);
}

}  // namespace
