// The sample game's start page in the app: its bridge script and buttons against the app's
// handlers (the game-service client records what reaches it).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "oskit/app/Png.h"
#include "oskit/foundation/NotificationCenter.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/ValuePrinter.h"

using namespace shelltest;
using oskit::Value;

namespace {

class SampleGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pages.server().set_mount_point("/vorat5_bt6", std::string(TAVIX_BINARY_DIR) +
                                                                         "/sample-games/sample-game"));
        ASSERT_TRUE(pages.start());
        ShellSettings::shared().startPage = pages.url("/vorat5_bt6/qyios.html");
        ASSERT_TRUE(shell.launch());
        ASSERT_TRUE(frameUntil([this] { return shell.delegate->isTavixOk(); })) << "the page said it is ready";
        ASSERT_TRUE(frameUntil([this] { return shell.eval("typeof starCatcher") == "object"; })) << "the game runs";
    }

    // Frame steps in real time (the page and its files come over loopback) until `done`.
    template <typename Predicate>
    bool frameUntil(Predicate done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            shell.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // A finger down and up on the window (320 x 480 points, one pixel each).
    void tap(double x, double y) {
        for (oskit::TouchPhase phase : {oskit::TouchPhase::Began, oskit::TouchPhase::Ended}) {
            oskit::TouchEvent event;
            event.phase = phase;
            event.touches.push_back(oskit::Touch{1, static_cast<float>(x), static_cast<float>(y)});
            shell.app->injectTouch(event);
        }
        shell.tick(2);
    }
    // The page's buttons along the bottom: "Log in", "Pay 6.00", "Report role", "Gift packs",
    // "Pavilion", sharing the 320 points 10 apart.
    void tapButton(int index) {
        const double count = std::stod(shell.eval("String(hostButtons.length)"));
        const double width = (320 - 10 * (count + 1)) / count;
        tap(10 + width / 2 + index * (width + 10), 480 - 10 - 18);
    }
    std::string status() { return shell.eval("hostStatus()"); }

    tavix::test::TestHttpServer pages;
    ShellFixture shell;
};

TEST_F(SampleGame, ThePageStartsTheSdkAndItsButtonsSendTheGamesMessages) {
    EXPECT_NE(std::find(shell.client.calls.begin(), shell.client.calls.end(), "start 3688"), shell.client.calls.end())
        << "initSdk at load";
    EXPECT_EQ(status(), "Waiting for the login");
    tapButton(1);
    EXPECT_EQ(status(), "Log in first");
    EXPECT_TRUE(shell.client.orders.empty());

    oskit::NotificationCenter::defaultCenter().post(
        "loginCallBack", nullptr,
        Value::dictionary({{"code", "1"}, {"uid", 42}, {"token", "T-42"}, {"msg", "ok"}}));
    ASSERT_TRUE(frameUntil([this] { return status() == "Logged in, user 42"; })) << status();

    tapButton(2);
    ASSERT_EQ(shell.client.roles.size(), 1u);
    EXPECT_EQ(shell.client.roles[0]["role_id"], Value("r42"));
    EXPECT_EQ(shell.client.roles[0]["type"], Value("1"));
    // The app answers no role report: the page claims no acceptance.
    EXPECT_EQ(status(), "Role report sent");
    tapButton(1);
    ASSERT_EQ(shell.client.orders.size(), 1u);
    EXPECT_EQ(shell.client.orders[0]["amount"], Value("6.00"));
    EXPECT_EQ(shell.client.orders[0]["chl_uid"], Value("42"));
    EXPECT_EQ(shell.client.orders[0]["goods_desc"], Value("60 stars"));
    EXPECT_EQ(status(), "Paying 6.00 (order 1)");
    // The order's result reaches the page, paid or not.
    const Value cpOrderid = shell.client.orders[0]["cp_orderid"];
    oskit::NotificationCenter::defaultCenter().post(
        "creatOrderCallBack", nullptr,
        Value::dictionary({{"code", 0}, {"orderID", "CH1"}, {"amount", "6.00"}, {"cp_orderid", cpOrderid}}));
    ASSERT_TRUE(frameUntil([this] { return status() == "Paid 6.00"; })) << status();
    // Kept for people to look at: the page's status line after the order was paid.
    EXPECT_TRUE(oskit::writePng(testsupport::artifactPath("shell-sample-game-paid.png"), shell.app->captureFrame()));
    tapButton(1);
    oskit::NotificationCenter::defaultCenter().post(
        "creatOrderCallBack", nullptr,
        Value::dictionary({{"code", 1}, {"msg", "sold out"}, {"cp_orderid", shell.client.orders[1]["cp_orderid"]}}));
    ASSERT_TRUE(frameUntil([this] { return status() == "Payment failed"; })) << status();

    // "Pavilion" asks for the turntable overlay.
    shell.client.calls.clear();
    tapButton(4);
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"doResourcePavilion"});

    shell.client.calls.clear();
    tapButton(3);
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"doDiscountGiftBag"}) << "sponsorshipGift";

    shell.client.calls.clear();
    tapButton(0);
    EXPECT_EQ(shell.client.calls, std::vector<std::string>{"sdkLoginOut"});
    oskit::NotificationCenter::defaultCenter().post("logoutCallBack", nullptr, Value::dictionary({}));
    ASSERT_TRUE(frameUntil([this] { return status() == "Logged out"; })) << status();
}

// A window turned (or resized by hand) while the game runs: the game fills the new size and its
// buttons sit along the new bottom, where taps reach them.
TEST_F(SampleGame, ATurnedWindowMovesTheButtonsToItsNewBottom) {
    shell.app->window().resize(480, 320);
    ASSERT_TRUE(frameUntil([this] { return shell.eval("String(starCatcher.width)") == "480"; }))
        << shell.eval("String(innerWidth)");
    EXPECT_EQ(shell.eval("String(starCatcher.height)"), "320");
    shell.tick(3);
    EXPECT_TRUE(oskit::writePng(testsupport::artifactPath("shell-sample-game-turned.png"), shell.app->captureFrame()));
    const double count = std::stod(shell.eval("String(hostButtons.length)"));
    const double width = (480 - 10 * (count + 1)) / count;
    tap(10 + width / 2 + 1 * (width + 10), 320 - 10 - 18);  // "Pay 6.00"
    EXPECT_EQ(status(), "Log in first");
}

TEST_F(SampleGame, WithoutTheAppsBridgeTheButtonsSayNothingWasSent) {
    // Without the bridge the page stands for one opened outside the app.
    ASSERT_EQ(shell.eval("globalThis.tavix_native = null; String(globalThis.tavix_native)"), "null");
    for (int button : {1, 2}) {  // "Pay 6.00", "Report role"
        SCOPED_TRACE(button);
        oskit::NotificationCenter::defaultCenter().post(
            "loginCallBack", nullptr,
            Value::dictionary({{"code", "1"}, {"uid", 42}, {"token", "T-42"}, {"msg", "ok"}}));
        ASSERT_TRUE(frameUntil([this] { return status() == "Logged in, user 42"; })) << status();
        tapButton(button);
        EXPECT_EQ(status(), "No app around this page");
    }
    EXPECT_TRUE(shell.client.orders.empty());
    EXPECT_TRUE(shell.client.roles.empty());
}

}  // namespace
