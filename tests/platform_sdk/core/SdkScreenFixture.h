#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "oskit/app/AppPaths.h"
#include "oskit/app/UrlOpener.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "oskit/web/WebView.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNHelperBtn.h"
#include "tests/platform_sdk/core/BuilderTestFixture.h"
#include "tests/support/LoopWait.h"
#include "tests/support/TestArtifacts.h"

// An SDK screen on a game's window driven on the virtual clock, against the fake platform server.
// Replies come over loopback HTTP, so waits for them pump the loop in real time while timers and
// animations go by the virtual clock.
class SdkScreenTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // The SDK's pictures come from the build's resource bundle.
        oskit::AppPaths::reset();
        oskit::AppPaths::setDataDirectory(scratch / "data");
        NetWorkManager::setSharedInstance(&manager);
        QZNHelperBtn::resetShared();
        // Pages load in real time while waits race the virtual clock ahead: only the tests of the
        // load time-out make it short.
        DVSettings settings = DVSettings::current();
        settings.webPageTimeout = 1e7;
        DVSettings::setCurrent(settings);
    }
    void TearDown() override {
        QZNHelperBtn::resetShared();
        driver.reset();
        window.reset();
        NetWorkManager::setSharedInstance(nullptr);
        oskit::UrlOpener::shared().reset();
        oskit::ui::Screen::main().setSize({375, 667});
        BuilderTest::TearDown();
    }

    // The game's window (replacing the one there is) at `size` with a plain root controller;
    // `homeIndicator` gives it a bottom safe-area inset.
    void openWindow(oskit::ui::Size size, const oskit::ui::Color& background, bool homeIndicator = false) {
        driver.reset();
        window.reset();
        oskit::ui::Screen::main().setSize(size);
        window = std::make_shared<oskit::ui::Window>(size, loop);
        window->setBackgroundColor(background);
        if (homeIndicator) {
            window->setSafeAreaInsets({0, 0, 21, 0});
        }
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
    }

    // Pumps the loop in real time (replies over loopback) until `done`.
    template <typename Predicate>
    bool pumpUntil(Predicate done, double seconds = 20) {
        testsupport::runLoopUntil(loop, done, seconds);
        return done();
    }
    // The web engine is pumped by timers of the loop: lets virtual time go by with real time.
    template <typename Predicate>
    bool pumpWithTime(Predicate done, double seconds = 20) {
        return pumpUntil(
            [&] {
                loop.advance(0.02);
                return done();
            },
            seconds);
    }
    // Lets replies in flight land, then settles the window.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            loop.runOnce(0.02);
        }
        driver->settle();
    }
    std::string artifact(const std::string& name) { return testsupport::artifactPath(name); }

    // Gives the screen and the window `size` (a phone turned, a desktop window dragged) with the
    // web page `page` of the screen `root` open: the page fills the screen's view, its script sees
    // the new width, and its picture at that size is kept as `png`.
    void expectPageFollowsWindowSize(oskit::ui::WebView& page, oskit::ui::View& root, oskit::ui::Size size,
                                     const std::string& png) {
        SCOPED_TRACE(png);
        oskit::ui::Screen::main().setSize(size);
        window->setSize(size);
        driver->advance(1);
        EXPECT_EQ(page.frame(), root.bounds());
        EXPECT_EQ(page.frameInWindow().size.width, size.width);
        EXPECT_EQ(page.frameInWindow().maxY(), size.height);
        // The engine lays the page out again in its own time: asked again once it answered.
        auto width = std::make_shared<std::string>();
        auto asking = std::make_shared<bool>(false);
        EXPECT_TRUE(pumpWithTime([&] {
            if (!*asking) {
                *asking = true;
                page.evaluateJavaScript("String(window.innerWidth)",
                                        [width, asking](const oskit::ui::ScriptResult& result) {
                                            *width = result.value;
                                            *asking = false;
                                        });
            }
            return *width == std::to_string(static_cast<int>(size.width));
        })) << "the page is "
            << *width << " wide";
        bool pictured = false;
        page.refreshSnapshot([&] { pictured = true; });
        ASSERT_TRUE(pumpWithTime([&] { return pictured; }));
        driver->settle();
        ASSERT_TRUE(driver->writePng(artifact(png)));
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    NetWorkManager manager{loop};
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};
