#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/ui/NavigationController.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewTreeDump.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/DVPayVC.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/ProviderAppPayment.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"

// The payment centre opened by a game on a phone-sized window driven on the virtual clock, against
// the fake platform server. Replies come over real loopback HTTP, so waits pump the loop in real
// time while timers and animations go by the virtual clock.
class PayScreenTest : public BuilderTest {
protected:
    using Value = oskit::Value;

    struct Outcome {
        std::string block;  // "success" or "failure"
        std::string message;
        std::string code;
        std::string money;
    };

    void SetUp() override {
        BuilderTest::SetUp();
        // The SDK's pictures come from the build's resource bundle.
        oskit::AppPaths::reset();
        oskit::AppPaths::setDataDirectory(scratch / "data");
        ShareVale::sharedInstance()->setGameID(Value("42"));
        NetWorkManager::setSharedInstance(&manager);
        oskit::ui::Screen::main().setSize({375, 667});
        window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        window->setBackgroundColor(oskit::ui::Color::black());
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
        oskit::UrlOpener::shared().setApplicationEntry(
            [](const std::string& url) { return DVPayPlug::handleOpenURL(url); });
        QZNHelperBtn::show();
    }
    void TearDown() override {
        screen.reset();
        driver.reset();
        window.reset();
        NetWorkManager::setSharedInstance(nullptr);
        DVPayPlug::sharedInstance().reset();
        ProviderAppPayment::defaultService().reset();
        oskit::UrlOpener::shared().reset();
        DVPayVC::pendingOrder() = DVPendingOrder();
        QZNHelperBtn::resetShared();
        BuilderTest::TearDown();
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

    // Pumps the loop in real time (replies over loopback) until `done`.
    template <typename Predicate>
    bool pumpUntil(Predicate done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            loop.runOnce(0.02);
        }
        return done();
    }
    // Lets replies in flight land, then settles the window.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            loop.runOnce(0.02);
        }
        driver->settle();
    }
    bool shows(const std::string& text) const { return driver->findText(text) != nullptr; }
    std::string tree() const { return oskit::ui::dumpViewTree(*window); }
    bool isOpen() const { return window->rootViewController()->presentedViewController() != nullptr; }
    // The parameters of the last request to `path`.
    Value lastSent(const std::string& path) {
        auto seen = server.received(path);
        return seen.empty() ? Value() : seen.back().parameters;
    }
    std::string artifact(const std::string& name) {
        const std::string directory = std::string(TAVIX_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(directory);
        return directory + "/" + name;
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    NetWorkManager manager{loop};
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
    std::shared_ptr<DVPayVC> screen;
    std::vector<Outcome> outcomes;
};
