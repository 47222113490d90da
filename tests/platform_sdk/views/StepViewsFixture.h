#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "oskit/app/AppPaths.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/ViewController.h"
#include "oskit/ui/ViewTreeDump.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNSdpNetTool.h"
#include "platform_sdk/core/UIViewExtension.h"
#include "platform_sdk/views/DVStepViews.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"

// The login steps on a phone-sized window driven on the virtual clock, against the fake platform
// server with a logged-in session: a white 300-point card in the middle of the root view holds
// the step under test, as the login window's card does. Replies come over real loopback HTTP, so
// waits pump the loop in real time while timers and animations go by the virtual clock.
class StepViewsTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // The SDK's pictures come from the build's resource bundle.
        oskit::AppPaths::reset();
        oskit::AppPaths::setDataDirectory(scratch / "data");
        NetWorkManager::setSharedInstance(&manager);
        QZNSdpNetTool::setSharedTool(&tool);
        registerStepViews();
        oskit::ui::Screen::main().setSize({375, 667});
        window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
        window->setBackgroundColor(oskit::ui::Color::black());
        root = std::make_shared<oskit::ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The game below the login card.
        root->view().setBackgroundColor(oskit::ui::Color::hex(0x3A4A5E));
        card = std::make_shared<oskit::ui::View>(oskit::ui::Rect(37.5, 150, 300, 310));
        card->setBackgroundColor(oskit::ui::Color::white());
        card->setCornerRadius(8);
        card->setClipsToBounds(true);
        root->view().addSubview(card);
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
        driver->settle();
    }
    void TearDown() override {
        driver.reset();
        card.reset();
        root.reset();
        window.reset();
        NetWorkManager::setSharedInstance(nullptr);
        QZNSdpNetTool::setSharedTool(nullptr);
        oskit::UrlOpener::shared().reset();
        BuilderTest::TearDown();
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
    // Waits until `path` was asked `count` times, lets its reply land and settles the window.
    void answered(const std::string& path, std::size_t count = 1) {
        EXPECT_TRUE(pumpUntil([&] { return server.count(path) >= count; })) << path;
        for (int i = 0; i < 15; ++i) {
            loop.runOnce(0.02);
        }
        driver->settle();
    }
    bool shows(const std::string& text) const { return driver->findText(text) != nullptr; }
    std::string tree() const { return oskit::ui::dumpViewTree(*window); }
    std::string artifact(const std::string& name) {
        const std::string directory = std::string(TAVIX_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(directory);
        return directory + "/" + name;
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    NetWorkManager manager{loop};
    QZNSdpNetTool tool{loop};
    std::shared_ptr<oskit::ui::Window> window;
    std::shared_ptr<oskit::ui::ViewController> root;
    std::shared_ptr<oskit::ui::View> card;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};
