/*
 * Runs the payment centre (DVPayVC) end to end against the test server for each payment road. The
 * roads are app orders answered by URL hand-back, orders fully covered without a provider, refused
 * app orders, and web payments whose page is pushed as a DVWebPayVC and whose result is then
 * polled. In each test the server's replies are set first, open() shows the centre, and a tap on
 * pay sends the order. pumpUntil, settle and driver->advance then move the loop and the clock on.
 * Where a result notice appears, the game's outcome arrives only once the notice is left. The last
 * tests check which addresses the web page refuses to open and that a closed centre leaves no poll
 * behind.
 */
#include <fstream>

#include "platform_sdk/core/DVWebPayVC.h"
#include "tests/platform_sdk/core/PayScreenFixture.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using oskit::Value;

class PayRoads : public PayScreenTest {
protected:
    DVPayNoticeView* notice() {
        // The notice is found through its "支付结果" label. This returns null when that text is not
        // shown or its parent is no DVPayNoticeView.
        View* status = driver->findText("支付结果");
        return status ? dynamic_cast<DVPayNoticeView*>(status->superview()) : nullptr;
    }
    using View = oskit::ui::View;

    // Presses pay and waits for the web payment page to be pushed (null when it is not).
    DVWebPayVC* payOnTheWebPage() {
        driver->tap(screen->payBtn());
        auto top = [&] {
            return dynamic_cast<DVWebPayVC*>(screen->navigationController()->topViewController());
        };
        // Gives null when the page never reaches the top of the navigation stack within
        // pumpUntil's time.
        if (!pumpUntil([&] { return top() != nullptr; })) {
            return nullptr;
        }
        // Runs the loop and the clock on once more before returning the page, so tests start from
        // a settled push.
        settle();
        driver->advance(1);
        return top();
    }
};

TEST_F(PayRoads, AnAppOrderPaidByDiscountsOpensNoProviderAndReportsSuccess) {
    // Way 31 orders through kAppPayOtherOrder. A reply with "z" 11 makes no provider order and
    // goes straight to a success notice.
    server.reply(DVPath::kPayWays, payWays({row(31, "支付宝")}));
    server.reply(DVPath::kAppPayOtherOrder, Value::dictionary({{"z", 11}, {"b", "已全额抵扣"}}));
    open();
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return notice() != nullptr; }));
    settle();
    EXPECT_TRUE(ProviderAppPayment::defaultService().orders().empty());
    // The game hears nothing until the player leaves the notice with "返回游戏".
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(notice()->statusL().text(), "支付成功");
    ASSERT_TRUE(driver->tapText("返回游戏"));
    settle();
    driver->advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "success");
    EXPECT_EQ(outcomes[0].message, "支付成功");
    EXPECT_EQ(outcomes[0].money, "6.00");
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(PayRoads, TheProviderAppAnswersThroughTheUrlHandBack) {
    struct Case {
        const char* status;
        const char* text;
        const char* block;
        const char* code;
    } cases[] = {
        {"9000", "充值成功", "success", ""},
        {"6001", "取消充值", "failure", "1"},
        {"4000", "充值失败", "failure", "1"},
    };
    // Each case expects the notice text for its status, and that same text as the outcome message.
    // Failures carry code "1"; success carries an empty code.
    for (const Case& c : cases) {
        outcomes.clear();
        server.reply(DVPath::kPayWays, payWays({row(5, "支付宝")}));
        server.reply(DVPath::kAppPayOrder,
                     Value::dictionary({{"z", 1}, {"c", std::string("signed-") + c.status}}));
        open();
        ASSERT_TRUE(driver->tap(screen->payBtn()));
        ASSERT_TRUE(pumpUntil([&] { return !ProviderAppPayment::defaultService().orders().empty(); }));
        const auto order = ProviderAppPayment::defaultService().orders().back();
        EXPECT_EQ(order.orderString, std::string("signed-") + c.status);
        EXPECT_EQ(order.scheme, "DolvexAliPayScheme42");
        // The app order request carries "STORED-ID" under "h".
        EXPECT_EQ(lastSent(DVPath::kAppPayOrder)["h"], Value("STORED-ID"));
        // The pay button stays off while the provider order is outstanding.
        EXPECT_FALSE(screen->payBtn().isEnabled());

        // A hand-back about another order changes nothing.
        oskit::UrlOpener::shared().handBack(
            ProviderAppPayment::handBackURL({"other-order", order.scheme}, "9000", ""), loop);
        settle();
        EXPECT_EQ(notice(), nullptr);

        ASSERT_TRUE(ProviderAppPayment::defaultService().answer(c.status, "memo", loop));
        settle();
        ASSERT_NE(notice(), nullptr) << c.status << "\n" << tree();
        EXPECT_EQ(notice()->statusL().text(), c.text);
        // The outcome waits for the notice to be left, as on the discount road.
        EXPECT_TRUE(outcomes.empty());
        ASSERT_TRUE(driver->tapText("返回游戏"));
        settle();
        driver->advance(1);
        ASSERT_EQ(outcomes.size(), 1u) << c.status;
        EXPECT_EQ(outcomes[0].block, c.block);
        EXPECT_EQ(outcomes[0].message, c.text);
        EXPECT_EQ(outcomes[0].code, c.code);
        EXPECT_FALSE(isOpen());
        // Resetting drops this case's provider order, so the next orders().back() belongs to the
        // next case.
        ProviderAppPayment::defaultService().reset();
    }
}

// A refused app order, or one accepted without its signed text, ends the order: nothing goes to the
// provider, the failure result says the server could not be told, and the centre closes.
TEST_F(PayRoads, ARefusedAppOrderReportsThatTheServerCouldNotBeToldAndEndsTheOrder) {
    // The second reply accepts the order but carries an array where the signed text goes, and that
    // toasts "服务器错误".
    struct Case {
        Value reply;
        const char* toast;
    } cases[] = {{Value::dictionary({{"z", 0}, {"b", "商品已下架"}}), "商品已下架"},
                 {Value::dictionary({{"z", 1}, {"c", Value::array({1})}}), "服务器错误"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        outcomes.clear();
        server.reply(DVPath::kPayWays, payWays({row(5, "支付宝")}));
        server.reply(DVPath::kAppPayOrder, c.reply);
        open();
        ASSERT_TRUE(driver->tap(screen->payBtn()));
        // A refusal reports at once, with no notice to leave first.
        ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
        settle();
        EXPECT_TRUE(shows(c.toast));
        ASSERT_EQ(outcomes.size(), 1u);
        // Both replies give the result "无法通知服务器" with code "3", and no provider order is made.
        EXPECT_EQ(outcomes[0].message, "无法通知服务器");
        EXPECT_EQ(outcomes[0].code, "3");
        EXPECT_TRUE(ProviderAppPayment::defaultService().orders().empty());
        driver->advance(1);
        EXPECT_FALSE(isOpen());
        driver->advance(3);
    }
}

// The web payment: the page is pushed; leaving it starts the poll under a "支付中..." notice, which
// turns to the failure once the poll gives up.
TEST_F(PayRoads, AWebPaymentNeverConfirmedPollsThirtyOneTimesAndReportsFailure) {
    // Way 32 uses kWebPayOtherOrder, as way 31 uses kAppPayOtherOrder. The result poll always
    // answers "z" 0, so the payment is never confirmed.
    server.reply(DVPath::kPayWays, payWays({row(32, "微信支付")}));
    server.reply(DVPath::kWebPayOtherOrder,
                 Value::dictionary({{"code", 1}, {"data", server.paymentPageURL()}}));
    server.reply(DVPath::kWebPayResult, Value::dictionary({{"z", 0}}));
    open();
    DVWebPayVC* page = payOnTheWebPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isGFWXH5());
    EXPECT_EQ(page->request().timeoutSeconds, 60);
    EXPECT_EQ(page->request().headers,
              (std::vector<std::pair<std::string, std::string>>{{"Referer", "127.0.0.1://"}}));
    EXPECT_TRUE(shows("微信支付"));

    page->popAction();  // the page's back button
    settle();
    driver->advance(1);
    EXPECT_EQ(screen->navigationController()->topViewController(), screen.get());
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->statusL().text(), "支付中...");
    // Each step waits up to a second for poll number second/2 + 1, then moves the clock on 2 s.
    // The steps run from 0 to 64, which would allow 33 polls, so the count of 31 below shows that
    // the poll stops on its own, not for want of time.
    for (int second = 0; second <= 64; second += 2) {
        pumpUntil(
            [&] { return server.count(DVPath::kWebPayResult) >= static_cast<std::size_t>(second / 2 + 1); },
            1);
        settle();
        driver->advance(2);
    }
    settle();
    EXPECT_EQ(server.count(DVPath::kWebPayResult), 31u);
    // The poll body carries "alice" under "z".
    EXPECT_EQ(lastSent(DVPath::kWebPayResult), Value::dictionary({{"z", "alice"}}));
    EXPECT_FALSE(screen->isPolling());
    // Once the poll gives up, the notice shows the failure its buttons report, not "paying" for good.
    EXPECT_EQ(notice()->statusL().text(), "支付失败");
    driver->settle();
    // The timed-out notice is saved as a picture at scale 2 among the test artifacts.
    ASSERT_TRUE(driver->writePng(artifact("sdk-pay-notice-timed-out.png"), 2.0));
    ASSERT_TRUE(driver->tapText("返回游戏"));
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "failure");
    EXPECT_EQ(outcomes[0].message, "支付失败");
    EXPECT_EQ(outcomes[0].code, "1");
}

TEST_F(PayRoads, AConfirmedWebPaymentTurnsTheNoticeToSuccessAndClosingStopsThePoll) {
    server.reply(DVPath::kPayWays, payWays({row(6, "微信支付")}));
    server.reply(DVPath::kWebPayOrder, Value::dictionary({{"code", 1}, {"data", server.paymentPageURL()}}));
    // The reply is worked out at each poll, so the first poll after the player confirms answers
    // "z" 1.
    server.replyWith(DVPath::kWebPayResult, [this](const auto&) {
        tavix::test::FakePlatformServer::Reply reply;
        reply.value = Value::dictionary({{"z", server.webPaymentConfirmed() ? 1 : 0}});
        return reply;
    });
    open();
    DVWebPayVC* page = payOnTheWebPage();
    ASSERT_NE(page, nullptr);
    // With a browser engine, the page's confirm button is clicked by script; without one, the
    // server is marked confirmed directly.
    if (oskit::ui::WebView::isAvailable()) {
        // The player confirms on the page itself.
        ASSERT_TRUE(
            pumpWithTime([&] { return !page->webView().isLoading() && page->webView().title() == "支付"; }));
        bool done = false;
        page->webView().evaluateJavaScript("document.getElementById('confirm').click(); 'ok'",
                                           [&](const oskit::ui::ScriptResult&) { done = true; });
        ASSERT_TRUE(pumpWithTime([&] { return done && server.webPaymentConfirmed(); }));
        // The page's own request carried the Referer set on the load.
        EXPECT_EQ(server.received("/h5pay/page").at(0).header("Referer"), "127.0.0.1://");
        bool pictured = false;
        // The snapshot is refreshed first so the picture shows the loaded page.
        page->webView().refreshSnapshot([&] { pictured = true; });
        ASSERT_TRUE(pumpWithTime([&] { return pictured; }));
        driver->settle();
        ASSERT_TRUE(driver->writePng(artifact("sdk-web-pay.png"), 2.0));
    } else {
        server.confirmWebPayment();
    }
    // Leaving the page is what starts the poll.
    page->popAction();
    settle();
    driver->advance(1);
    ASSERT_TRUE(pumpUntil([&] { return notice() && notice()->statusL().text() == "支付成功"; }));
    driver->settle();
    ASSERT_TRUE(driver->writePng(artifact("sdk-pay-notice.png"), 2.0));
    EXPECT_FALSE(screen->isPolling());
    // The payment was confirmed before the page was left, so the very first poll succeeds and ends
    // polling.
    EXPECT_EQ(server.count(DVPath::kWebPayResult), 1u);
    // Leaving by "申请返利" also reports success and then opens the box page.
    ASSERT_TRUE(driver->tapText("申请返利"));
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "success");
    EXPECT_EQ(outcomes[0].message, "支付成功");
    // No box app here: the box page opens in the browser with the channel.
    EXPECT_EQ(oskit::UrlOpener::shared().openedURLs().back(), DVEndpoints::boxPage() + "?ag=ch3");
}

// A payment page that cannot be loaded (an error status here) shows why, and loading again asks
// the server again.
TEST_F(PayRoads, AFailedPaymentPageShowsWhyWithARetry) {
    // This test and the next need a browser engine and are skipped without one.
    if (!oskit::ui::WebView::isAvailable()) {
        GTEST_SKIP() << "no display for the browser engine";
    }
    server.reply(DVPath::kPayWays, payWays({row(6, "微信支付")}));
    // The order points at "/h5pay/later", which has no page yet, so the first load fails; the page
    // is added just before the retry.
    server.reply(DVPath::kWebPayOrder,
                 Value::dictionary({{"code", 1}, {"data", server.origin() + "/h5pay/later"}}));
    server.reply(DVPath::kWebPayResult, Value::dictionary({{"z", 0}}));
    open();
    DVWebPayVC* page = payOnTheWebPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pumpWithTime([&] { return page->failView().isShown(); }));
    driver->settle();
    EXPECT_NE(driver->findText(DVWebFailView::kFailedText), nullptr);
    EXPECT_FALSE(page->failView().retryBtn().isHidden());
    ASSERT_TRUE(driver->writePng(artifact("sdk-web-pay-failed.png"), 2.0));
    server.page("/h5pay/later", "<html><head><title>支付</title></head><body>支付</body></html>");
    ASSERT_TRUE(driver->tap(page->failView().retryBtn()));
    ASSERT_TRUE(
        pumpWithTime([&] { return !page->webView().isLoading() && page->webView().title() == "支付"; }));
    EXPECT_FALSE(page->failView().isShown());
    // There are two requests to the address: the failed load and the retry.
    EXPECT_EQ(server.count("/h5pay/later"), 2u);
}

// A window resized or turned while the payment page is open: the page fills the window at each
// size.
TEST_F(PayRoads, TheWebPaymentPageFollowsAResizedWindow) {
    if (!oskit::ui::WebView::isAvailable()) {
        GTEST_SKIP() << "no display for the browser engine";
    }
    server.reply(DVPath::kPayWays, payWays({row(6, "微信支付")}));
    server.reply(DVPath::kWebPayOrder, Value::dictionary({{"code", 1}, {"data", server.paymentPageURL()}}));
    server.reply(DVPath::kWebPayResult, Value::dictionary({{"z", 0}}));
    open();
    DVWebPayVC* page = payOnTheWebPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        pumpWithTime([&] { return !page->webView().isLoading() && page->webView().title() == "支付"; }));
    // build/test-artifacts/sdk-web-pay-upright.png, sdk-web-pay-turned.png
    expectPageFollowsWindowSize(page->webView(), page->view(), {375, 667}, "sdk-web-pay-upright.png");
    expectPageFollowsWindowSize(page->webView(), page->view(), {667, 375}, "sdk-web-pay-turned.png");
}

// The payment page's address comes from the server: a local file, a data page or a script is never
// opened, nor is a move of the server's page to one. The page says it cannot be opened here (with
// no retry, which could not help), and leaving it checks the payment, which nobody made.
enum class HostilePage { LocalFile, DataPage, Script, MovesToDataPage };

// Parameterised over the four addresses, while keeping PayRoads' helpers.
class PayRoadsHostilePage : public PayRoads, public ::testing::WithParamInterface<HostilePage> {};

TEST_P(PayRoadsHostilePage, IsNeverOpened) {
    // A real file titled "secret" is written so that the file address would load something if it
    // were opened.
    testsupport::ScratchDirectory scratch;
    const std::string secret = scratch.path() + "/secret.html";
    std::ofstream(secret) << "<html><head><title>secret</title></head><body>keychain</body></html>";
    std::string url;
    switch (GetParam()) {
        case HostilePage::LocalFile:
            url = "file://" + secret;
            break;
        case HostilePage::DataPage:
            url = "data:text/html,<title>secret</title>";
            break;
        case HostilePage::Script:
            url = "javascript:document.title='secret'";
            break;
        case HostilePage::MovesToDataPage:
            // server.page serves the given HTML and returns its address on the server; that page
            // then moves itself to a data page.
            url = server.page("/h5pay/moves",
                              "<html><head><title>moving</title></head><body><script>"
                              "location.href = 'data:text/html,<title>secret</title>';"
                              "</script></body></html>");
            break;
    }
    server.reply(DVPath::kPayWays, payWays({row(6, "微信支付")}));
    server.reply(DVPath::kWebPayOrder, Value::dictionary({{"code", 1}, {"data", url}}));
    server.reply(DVPath::kWebPayResult, Value::dictionary({{"z", 0}}));
    open();
    DVWebPayVC* page = payOnTheWebPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->url(), url);
    if (oskit::ui::WebView::isAvailable()) {
        // Long enough for a page and its script to load.
        pumpWithTime([] { return false; }, 1.5);
        EXPECT_NE(page->webView().title(), "secret");
        const std::string shown = page->webView().url();
        // The web view may only be blank or on the server's own origin.
        EXPECT_TRUE(shown.empty() || shown == "about:blank" || shown.rfind(server.origin(), 0) == 0) << shown;
    }
    // The moving page starts on the server's origin, so only the three addresses refused before
    // loading are checked for the fail view.
    if (GetParam() != HostilePage::MovesToDataPage) {
        EXPECT_TRUE(page->failView().isShown());
        EXPECT_TRUE(page->failView().retryBtn().isHidden());
        EXPECT_EQ(page->failView().hintL().text(), DVWebFailView::kRefusedHintText);
    }
    // Leaving the page still polls the result, and its "z" 0 must yield no success.
    page->popAction();
    settle();
    driver->advance(1);
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kWebPayResult) > 0; }));
    settle();
    for (const Outcome& outcome : outcomes) {
        EXPECT_NE(outcome.block, "success");
    }
}

std::string hostilePageName(const ::testing::TestParamInfo<HostilePage>& info) {
    // The array is indexed by the enum's value, so its order must match HostilePage's.
    static const char* const kNames[] = {"LocalFile", "DataPage", "Script", "MovesToDataPage"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(ServerAddresses, PayRoadsHostilePage,
                         ::testing::Values(HostilePage::LocalFile, HostilePage::DataPage, HostilePage::Script,
                                           HostilePage::MovesToDataPage),
                         hostilePageName);

TEST_F(PayRoads, AClosedScreenKeepsNoTimerAndNoReplyReachesIt) {
    server.reply(DVPath::kPayWays, payWays({row(6, "微信支付")}));
    server.reply(DVPath::kWebPayResult, Value::dictionary({{"z", 0}}));
    open();
    // loadTimer starts the result poll directly, without any web page.
    screen->loadTimer();
    settle();
    EXPECT_TRUE(screen->isPolling());
    std::weak_ptr<DVPayVC> watch = screen;
    screen->popAction();
    settle();
    driver->advance(1);
    EXPECT_FALSE(screen->isPolling());
    screen.reset();
    settle();
    // The weak pointer shows whether timers or pending replies still own the centre after it is
    // closed and released.
    EXPECT_TRUE(watch.expired()) << "nothing keeps a closed payment centre alive";
    const std::size_t polls = server.count(DVPath::kWebPayResult);
    // Ten more seconds on the clock send no further poll.
    driver->advance(10);
    settle();
    EXPECT_EQ(server.count(DVPath::kWebPayResult), polls);
}

}  // namespace
