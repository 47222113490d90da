// Both overlays on the demo's data, screen by screen, at the phone sizes a person runs the app at:
// every text a screen shows reads against what lies under it (contrast 4.5:1 or more, its glyphs
// on screen). A picture of each screen is kept.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/Biz.h"
#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "overlays/gift_pack/GroupCell.h"
#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "overlays/resource_pavilion/ResourcePavilionView.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "tests/overlays/ReadableText.h"
#include "tests/shell/qy_sdk/GameServiceFixture.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"
#include "tests/support/TestArtifacts.h"
#include "tools/tavix-demo-servers/DemoOperator.h"

namespace {

using Server = tavix::test::FakeOperatorServer;
using oskit::ui::Size;

// One screen: what a person does to reach it from the one before, and the request whose reply
// fills it (none: the screen is there at once).
struct Step {
    std::string name;
    std::function<void()> action;
    std::string reply;
};

std::string sizeName(Size size) {
    return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

const Size kPortrait[] = {{540, 960}, {375, 667}};
const Size kLandscape[] = {{960, 540}, {812, 375}, {667, 375}};

class DemoOverlayScreensTest : public OperatorServerTest {
protected:
    void SetUp() override {
        OperatorServerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(pictures.start());
        oskit::AppPaths::setResourceDirectory(TAVIX_BINARY_DIR "/resources");
        QYNetWorkManager::setSharedManager(&manager);
        Biz::sharedInstance().setChannel(&channel);
        // The landscape sponsorship button's colour is drawn at random: the lightest draw, which
        // its white title must still read on.
        oskit::RandomSource::setSource([] { return 255u; });
    }
    void TearDown() override {
        driver.reset();
        window.reset();
        Biz::sharedInstance().setChannel(nullptr);
        QYNetWorkManager::setSharedManager(nullptr);
        oskit::RandomSource::reset();
        oskit::ui::Screen::main().setSize({375, 667});
        OperatorServerTest::TearDown();
    }

    // The game's window at `size` with `overlay` presented over it as the shell presents overlays.
    void present(Size size, const std::shared_ptr<oskit::ui::ViewController>& overlay) {
        driver.reset();
        window.reset();
        oskit::ui::Screen::main().setSize(size);
        window = std::make_shared<oskit::ui::Window>(size, loop);
        window->setBackgroundColor(oskit::ui::Color::hex(0x3A6EA5));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
        overlay->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
        overlay->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        window->rootViewController()->present(overlay, false);
        driver->settle();
    }
    template <typename Controller>
    std::shared_ptr<Controller> make() {
        if constexpr (std::is_constructible_v<Controller, oskit::RunLoop&>) {
            return std::make_shared<Controller>(loop);
        } else {
            return std::make_shared<Controller>();
        }
    }

    // Runs both loops in real time for `seconds` (replies and goods pictures come over loopback),
    // or until `done`.
    void pump(
        double seconds, const std::function<bool()>& done = [] { return false; }) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            loop.runOnce(0.005);
            oskit::RunLoop::main().runOnce(0.005);
        }
    }

    // Walks `steps` and checks every screen's texts; `form` names the pictures.
    void walk(const std::string& form, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(form + " " + step.name);
            const std::size_t before = step.reply.empty() ? 0 : server.count(step.reply);
            step.action();
            if (!step.reply.empty()) {
                pump(20, [&] { return server.count(step.reply) > before; });
                EXPECT_GT(server.count(step.reply), before) << "no reply of " << step.reply;
            }
            // The reply's handlers, the goods pictures, then the animations' ends.
            pump(0.4);
            driver->advance(1);
            driver->settle();
            EXPECT_TRUE(
                driver->writePng(testsupport::artifactPath("demo_" + form + "_" + step.name + ".png")));
            // The front controller's texts: a dialog dims what lies behind it.
            const std::vector<readabletext::Reading> readings =
                readabletext::readTexts(*window, &driver->presentedChain().back()->view());
            EXPECT_FALSE(readings.empty());
            EXPECT_EQ(readabletext::unreadable(readings), "");
        }
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    QYNetWorkManager manager{loop};
    gameservice_test::RecordingChannel channel;
    tavix::test::FakePlatformServer pictures;
    tavix::demo::DemoOperator demo{server, pictures};
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};

TEST_F(DemoOverlayScreensTest, GiftShopTextsReadOnEveryScreen) {
    for (Size size : kPortrait) {
        auto shop = make<DiscountGiftBag>();
        walk("gift_shop_" + sizeName(size),
             {{"tab1", [&] { present(size, shop); }, Server::kTimeActInfo},
              {"tab1_picker",
               [&] {
                   auto* row = dynamic_cast<GroupCell*>(shop->mTableview().cellForRow({0, 0}).get());
                   ASSERT_NE(row, nullptr);
                   driver->tap(row->xslb_item_img(1));
               },
               ""},
              {"tab2",
               [&] {
                   if (shop->presentedViewController()) {
                       shop->presentedViewController()->dismiss(false);
                       driver->settle();
                   }
                   driver->tap(shop->tabButton(2));
               },
               Server::kSponsorActInfo},
              {"tab3", [&] { driver->tap(shop->tabButton(3)); }, Server::kPurchaseLimitActList},
              {"tab4", [&] { driver->tap(shop->tabButton(4)); }, "/v1/game/infinitepayactivity"}});
    }
    for (Size size : kLandscape) {
        auto shop = make<DiscountGiftLayout>();
        const DiscountGiftLayoutViews& v = shop->views();
        walk("gift_shop_" + sizeName(size),
             {{"tab1", [&] { present(size, shop); }, Server::kTimeActInfo},
              {"tab2", [&] { driver->tap(v.tabButton(DiscountGiftLayoutViews::kSponsorship)); },
               Server::kSponsorActInfo},
              {"tab3", [&] { driver->tap(v.tabButton(DiscountGiftLayoutViews::kPurchaseLimited)); },
               Server::kPurchaseLimitActList}});
    }
}

TEST_F(DemoOverlayScreensTest, PavilionTextsReadOnEveryScreen) {
    for (Size size : kPortrait) {
        auto pavilion = make<ResourcePavilion>();
        const PavilionViews& v = pavilion->views();
        walk("pavilion_" + sizeName(size),
             {{"tab1", [&] { present(size, pavilion); }, Server::kSourceActInfo},
              {"tab2", [&] { driver->tap(*v.tab(2)); }, Server::kWelfareTurntableActInfo},
              {"tab3", [&] { driver->tap(*v.tab(3)); }, Server::kSuperTurntableActInfo},
              {"tab4", [&] { driver->tap(*v.tab(4)); }, Server::kPrivilegeActList}});
    }
    for (Size size : kLandscape) {
        auto pavilion = make<ResourcePavilionView>();
        walk("pavilion_" + sizeName(size),
             {{"tab1", [&] { present(size, pavilion); }, Server::kSourceActInfo},
              {"tab2", [&] { driver->tap(*pavilion->views().FlzpBtn); }, Server::kWelfareTurntableActInfo},
              {"tab3", [&] { driver->tap(*pavilion->views().CjzpBtn); }, Server::kSuperTurntableActInfo},
              {"tab4", [&] { driver->tap(*pavilion->views().ZztqpBtn); }, Server::kPrivilegeActList}});
    }
}

}  // namespace
