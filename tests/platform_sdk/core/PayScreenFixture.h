#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oskit/app/UrlOpener.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/ViewTreeDump.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/DVPayVC.h"
#include "platform_sdk/core/ProviderAppPayment.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "tests/platform_sdk/core/SdkScreenFixture.h"

// The payment centre opened by a game on a phone-sized window driven on the virtual clock, against
// the fake platform server. Replies come over real loopback HTTP, so waits pump the loop in real
// time while timers and animations go by the virtual clock.
class PayScreenTest : public SdkScreenTest {
protected:
    using Value = oskit::Value;

    struct Outcome {
        std::string block;  // "success" or "failure"
        std::string message;
        std::string code;
        std::string money;
    };

    void SetUp() override {
        SdkScreenTest::SetUp();
        ShareVale::sharedInstance()->setGameID(Value("42"));
        openWindow({375, 667}, oskit::ui::Color::black());
        oskit::UrlOpener::shared().setApplicationEntry(
            [](const std::string& url) { return DVPayPlug::handleOpenURL(url); });
        QZNHelperBtn::show();
    }
    void TearDown() override {
        screen.reset();
        DVPayPlug::sharedInstance().reset();
        ProviderAppPayment::defaultService().reset();
        DVPayVC::pendingOrder() = DVPendingOrder();
        SdkScreenTest::TearDown();
    }

    static Value payWays(std::initializer_list<Value> rows, bool billion = false, bool coupon = true,
                         double discount = 0.95) {
        return Value::dictionary({{"code", 1},
                                  {"data", Value::array(rows)},
                                  {"djq", 30},
                                  {"ttb", 120},
                                  {"starcoin", 8},
                                  {"discount", discount},
                                  {"billion", billion},
                                  {"b_discount", 0.9},
                                  {"coupon", coupon}});
    }
    static Value row(int style, const char* name, int subsidy = 1) {
        return Value::dictionary({{"z", style}, {"b", name}, {"c", subsidy}});
    }

    // Opens the payment centre for `money` and waits for its pay ways.
    void open(const std::string& money = "6.00") {
        screen = DVPayVC::loadToPayVCWithroleid(
            "r1", "s2", money, "cp-9", "60元宝", "元宝x60",
            [this](const std::string& message, const std::string& amount) {
                outcomes.push_back({"success", message, "", amount});
            },
            [this](const std::string& message, const std::string& code, const std::string& amount) {
                outcomes.push_back({"failure", message, code, amount});
            });
        ASSERT_TRUE(screen);
        // Until the reply is applied (the first row is chosen in the turn after).
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoadingPayWays(); }));
        settle();
    }

    bool shows(const std::string& text) const { return driver->findText(text) != nullptr; }
    std::string tree() const { return oskit::ui::dumpViewTree(*window); }
    bool isOpen() const { return window->rootViewController()->presentedViewController() != nullptr; }
    // The parameters of the last request to `path`.
    Value lastSent(const std::string& path) {
        auto seen = server.received(path);
        return seen.empty() ? Value() : seen.back().parameters;
    }

    std::shared_ptr<DVPayVC> screen;
    std::vector<Outcome> outcomes;
};
