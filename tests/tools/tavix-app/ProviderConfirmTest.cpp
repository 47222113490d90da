/*
 * Tests ProviderConfirm in two ways. Its pure helpers turn an order string into the question shown
 * and pick out a notify URL. The fixture runs the payment road end to end: DVPayPlug hands an
 * order to the provider's app, the confirm window appears on a phone-sized window run on a virtual
 * clock, and a tap answers back through the app's URL entry. Each test expects exactly one doPay
 * callback.
 */
#include "tools/tavix-app/ProviderConfirm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "oskit/app/AppPaths.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/foundation/PercentEscape.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/ProviderAppPayment.h"
#include "platform_sdk/core/ShareVale.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestArtifacts.h"
#include "tests/support/TestHttpServer.h"

using tavix::app::ProviderConfirm;

namespace {

// Amounts with up to two decimals are padded to two, e.g. "12.5" to "12.50" and a quoted
// "12345678.9" to "12345678.90". Three decimals, a sign, an exponent, a trailing dot or a bad
// escape falls back to the question without an amount.
TEST(ProviderConfirmQuestion, TheAmountIsTheOrdersOwnDecimalTextWithTwoDecimals) {
    struct Case {
        const char* order;
        const char* question;
    } cases[] = {
        {"app_id=1&total_amount=6.00&subject=x", "Pay ¥6.00 to the provider?"},
        {"total_amount=%2212345678.9%22", "Pay ¥12345678.90 to the provider?"},
        {"total_amount=648", "Pay ¥648.00 to the provider?"},
        {"total_amount=12.5", "Pay ¥12.50 to the provider?"},
        {"subject=x", "Pay the provider for this order?"},
        {"total_amount=6.005", "Pay the provider for this order?"},
        {"total_amount=-6.00", "Pay the provider for this order?"},
        {"total_amount=1e3", "Pay the provider for this order?"},
        {"total_amount=6.", "Pay the provider for this order?"},
        {"total_amount=%zz", "Pay the provider for this order?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProviderConfirm::question(c.order), c.question) << c.order;
    }
}

TEST(ProviderConfirmQuestion, OnlyAMerchantOnThisMachineIsTold) {
    struct Case {
        const char* order;
        std::optional<std::string> notify;
    } cases[] = {
        {"total_amount=6&notify_url=http%3A%2F%2F127.0.0.1%3A8080%2Fh5pay%2Fconfirm%3Forder%3Dptb1",
         "http://127.0.0.1:8080/h5pay/confirm?order=ptb1"},
        {"notify_url=https%3A%2F%2Fpay.example.com%2Fnotify", std::nullopt},
        {"notify_url=http%3A%2F%2F127.0.0.1.example.com%2Fx", std::nullopt},
        {"notify_url=http%3A%2F%2F127.0.0.1%3A80%2Fa%0D%0Ab", std::nullopt},
        {"total_amount=6", std::nullopt},
        {"xnotify_url=http%3A%2F%2F127.0.0.1%3A8080%2F", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProviderConfirm::notifyUrlOf(c.order), c.notify) << c.order;
    }
}

// The payment road to the provider's app as the payment centre takes it (DVPayPlug), answered by
// the confirm window on a phone-sized window driven on the virtual clock.
class ProviderConfirmTest : public ::testing::Test {
protected:
    // The screen size matches the window's. The URL entry sends URLs opened by the provider back
    // into DVPayPlug::handleOpenURL, which is how an answer reaches the doPay callback.
    // ProviderConfirm is installed last, once the window is key.
    void SetUp() override {
        oskit::AppPaths::setDataDirectory(scratch / "data");
        ShareVale::sharedInstance()->setGameID(oskit::Value("3688"));
        oskit::ui::Screen::main().setSize({375, 667});
        window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        window->setBackgroundColor(oskit::ui::Color(0.1, 0.2, 0.35, 1));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
        oskit::UrlOpener::shared().setApplicationEntry([](const std::string& url) { return DVPayPlug::handleOpenURL(url); });
        ProviderConfirm::install(loop);
    }
    void TearDown() override {
        // Uninstalls first, then resets each shared singleton and the data directory, so the next
        // test starts from a fresh plug, payment service and URL entry.
        ProviderConfirm::uninstall();
        ProviderAppPayment::defaultService().reset();
        DVPayPlug::sharedInstance().reset();
        oskit::UrlOpener::shared().reset();
        driver.reset();
        window.reset();
        ShareVale::distroyInstance();
        oskit::AppPaths::reset();
    }

    // One per doPay callback; error is empty when the order was paid.
    struct Result {
        std::string status;
        std::optional<DVPayError> error;
    };

    // Hands an order of `amount` to the provider's app, as the payment centre does.
    void pay(const std::string& amount, const std::string& extra = "") {
        AlipayInfo info;
        // The extra text lands before "&sign=", e.g. a notify_url parameter.
        info.signStr = oskit::Value("app_id=1001&total_amount=" + amount + "&out_trade_no=T1" + extra + "&sign=abc");
        DVPayPlug& plug = DVPayPlug::sharedInstance();
        plug.setAlipayInfo(info);
        plug.setPayWay(0);
        plug.doPay([this](std::uint64_t, const std::string& status, const std::optional<DVPayError>& error) {
            results.push_back({status, error});
        });
        // Runs the queued work that presents the confirm window.
        loop.runUntilIdle();
        // driver is null in the test that removes the window first.
        if (driver) {
            // The window's presentation animation.
            driver->advance(1);
        }
    }

    // Members are built in declaration order, so the clock exists before the loop that takes it.
    testsupport::ScratchDirectory scratch{"tavix-provider"};
    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
    std::vector<Result> results;
};

TEST_F(ProviderConfirmTest, PayAndCancelAnswerTheOrderThroughTheProvidersUrl) {
    struct Case {
        const char* button;
        const char* status;
        std::int64_t code;  // 0: paid
    } cases[] = {
        {ProviderConfirm::kPay, "充值成功", 0},
        {ProviderConfirm::kCancel, "取消充值", 6001},
    };
    // Cases share the fixture, so results is cleared each time and the window must have gone
    // before the next pay().
    for (const Case& c : cases) {
        results.clear();
        pay("6.00");
        ASSERT_TRUE(driver->findText("Pay ¥6.00 to the provider?")) << c.button;
        if (c.code == 0) {
            // Kept for people to look at: the provider's confirm window over the app.
            EXPECT_TRUE(driver->writePng(testsupport::artifactPath("provider-confirm.png")));
        }
        EXPECT_TRUE(results.empty()) << "nothing is answered before the player chooses";
        ASSERT_TRUE(driver->tapText(c.button)) << c.button;
        // One virtual second for the dismissal, then the idle run delivers the answer.
        driver->advance(1);
        loop.runUntilIdle();
        ASSERT_EQ(results.size(), 1u) << c.button;
        EXPECT_EQ(results[0].status, c.status);
        EXPECT_EQ(results[0].error.has_value(), c.code != 0);
        if (results[0].error) {
            EXPECT_EQ(results[0].error->code, c.code);
        }
        EXPECT_FALSE(driver->findText("Pay ¥6.00 to the provider?")) << "the window has gone";
        EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
    }
}

// An order that names where the merchant hears of it (a top-up of platform coins): Pay tells the
// merchant's server before the answer goes back to the app, so the balance it then asks for has the
// coins; Cancel tells it nothing.
TEST_F(ProviderConfirmTest, PayTellsTheMerchantFirstAndCancelDoesNot) {
    tavix::test::TestHttpServer merchant;
    std::atomic<int> told{0};
    // A notice for the right order adds 1 and any other adds 100, so a total of 1 means exactly
    // one correct notice.
    merchant.server().Post("/h5pay/confirm", [&](const httplib::Request& request, httplib::Response& response) {
        told += request.get_param_value("order") == "ptb7" ? 1 : 100;
        response.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(merchant.start());
    const std::string notify =
        "&notify_url=" + oskit::percentEscaped(merchant.url("/h5pay/confirm?order=ptb7"), "-._~");
    // Cancel runs first, so a count of 0 after it is checked before Pay adds its notice.
    for (const char* button : {ProviderConfirm::kCancel, ProviderConfirm::kPay}) {
        results.clear();
        pay("15.0", notify);
        ASSERT_TRUE(driver->tapText(button)) << button;
        driver->advance(1);
        // The merchant answers on a real server, so the loop is pumped against a real-time
        // deadline of 10 s instead of run until idle.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (results.empty() && std::chrono::steady_clock::now() < end) {
            loop.runOnce(0.01);
        }
        ASSERT_EQ(results.size(), 1u) << button;
        EXPECT_EQ(told.load(), button == ProviderConfirm::kPay ? 1 : 0) << button;
    }
    // results holds only the last run's answer, which is Pay's.
    EXPECT_EQ(results[0].status, "充值成功");
}

// With no window to present on, pay() still yields one answer: "充值失败" with error code 4000.
TEST_F(ProviderConfirmTest, WithoutAWindowToAskInTheOrderStillEndsWithOneFailure) {
    driver.reset();
    window.reset();
    pay("1.00");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, "充值失败");
    ASSERT_TRUE(results[0].error);
    EXPECT_EQ(results[0].error->code, 4000);
}

}  // namespace
