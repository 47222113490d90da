#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "oskit/app/AppPaths.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/foundation/RandomSource.h"
#include "oskit/foundation/TimeZone.h"
#include "oskit/foundation/WallClock.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/Biz.h"
#include "overlays/resource_pavilion/ResourcePavilion.h"
#include "overlays/resource_pavilion/ResourcePavilionView.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "tests/shell/qy_sdk/GameServiceFixture.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"
#include "tests/overlays/resource_pavilion/LoopbackReplies.h"
#include "tests/support/LoopWait.h"
#include "tests/support/TestArtifacts.h"

// A pavilion `Form` (the portrait ResourcePavilion or the landscape ResourcePavilionView) on a window
// driven on the virtual clock, against the fake operator server on loopback, paying through the
// recording channel. The wall clock follows the virtual one from a fixed moment, in UTC+8, and the
// random source always gives 30, so the same test draws the same pictures; replies come in real
// time, so waits for them pump the loop while timers go by the virtual clock.
template <typename Form>
class PavilionScreen : public OperatorServerTest {
protected:
    static constexpr double kNow = 1800000000;

    void SetUp() override {
        OperatorServerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The app's pictures and fonts from the build's bundle.
        oskit::AppPaths::reset();
        oskit::AppPaths::setDataDirectory(scratch / "data");
        QYNetWorkManager::setSharedManager(&manager);
        Biz::sharedInstance().setChannel(&channel);
        oskit::TimeZone::setCurrent(oskit::TimeZone::fixed(8 * 3600));
        oskit::WallClock::setSource([this] { return kNow + clock.now(); });
        oskit::RandomSource::setSource([] { return 30u; });
    }
    void TearDown() override {
        pavilion.reset();
        driver.reset();
        window.reset();
        Biz::sharedInstance().setChannel(nullptr);
        QYNetWorkManager::setSharedManager(nullptr);
        oskit::TimeZone::setCurrent(std::nullopt);
        oskit::RandomSource::reset();
        OperatorServerTest::TearDown();
    }

    using Value = oskit::Value;

    static Value activity(int id, const char* title, Value price) {
        return Value::dictionary({{"activity_id", id}, {"title", title}, {"price", std::move(price)}, {"logo", ""}});
    }
    static Value goods(int id, const std::string& name, Value count, Value price) {
        return Value::dictionary(
            {{"goodsid", id}, {"goodsname", name}, {"goodsnum", std::move(count)}, {"price", std::move(price)}});
    }
    // A detail ending `endsIn` seconds after the wall clock's start.
    static Value detail(int id, double endsIn, Value isBuy, Value isReceive, Value price = 6) {
        return Value::dictionary({{"activity_id", id},
                                  {"end_time", kNow + endsIn},
                                  {"is_buy", std::move(isBuy)},
                                  {"is_receive", std::move(isReceive)},
                                  {"rootlist", Value::array({goods(id * 10 + 1, "礼盒", 2, std::move(price))})},
                                  {"sublist", Value::array({goods(1, "金币", 500, 0), goods(2, "体力", "1.9", 0),
                                                            goods(3, "强化石", "x", 0)})}});
    }
    static Value privilege(int id, const char* title, double endsIn, const char* isBuy, const char* isReceive,
                           Value rootlist) {
        const Value info = Value::dictionary({{"activity_id", id},
                                              {"title", title},
                                              {"end_time", std::to_string(static_cast<long long>(kNow + endsIn))},
                                              {"is_buy", isBuy},
                                              {"is_receive", isReceive},
                                              {"rootlist", std::move(rootlist)},
                                              {"sublist", Value::array({goods(9, "钻石", 100, 0)})}});
        return Value::dictionary({{"activity_id", id}, {"title", title}, {"logo", ""}, {"activity_info", info}});
    }
    void script(const std::string& path, Value data) {
        server.reply(path, tavix::test::FakeOperatorServer::envelope(1, "success", std::move(data)));
    }
    void scriptDemo() {
        script(tavix::test::FakeOperatorServer::kSourceActList,
               Value::dictionary({{"list", Value::array({activity(301, "成长资源包", 6), activity(302, "每日礼", "6.50"),
                                                          activity(303, "限时补给", "0.5")})}}));
        script(tavix::test::FakeOperatorServer::kSourceActInfo, detail(301, 90061, 0, 0));
        script(tavix::test::FakeOperatorServer::kPrivilegeActList,
               Value::dictionary(
                   {{"list", Value::array({privilege(401, "白银赞助", 3 * 86400 + 5, "0", "0",
                                                     Value::array({goods(4011, "称号", 1, "68.00")})),
                                           privilege(402, "黄金赞助", 3600, "1", "0",
                                                     Value::array({goods(4021, "称号", 1, 128)}))})}}));
    }

    // The game's window at `size` and the pavilion presented over it as the shell presents it.
    void open(oskit::ui::Size size) {
        if constexpr (std::is_constructible_v<Form, oskit::RunLoop&>) {
            pavilion = std::make_shared<Form>(loop);
        } else {
            pavilion = std::make_shared<Form>();
        }
        presentOverGame(size, pavilion);
    }
    // The game's window at `size` and `overlay` presented over it as the shell presents overlays.
    void presentOverGame(oskit::ui::Size size, const std::shared_ptr<oskit::ui::ViewController>& overlay) {
        driver.reset();
        oskit::ui::Screen::main().setSize(size);
        window = std::make_shared<oskit::ui::Window>(size, loop);
        window->setBackgroundColor(oskit::ui::Color::hex(0x2E7D5B));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
        overlay->view().setBackgroundColor(oskit::ui::Color::black().withAlpha(0.5));
        overlay->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        window->rootViewController()->present(overlay, false);
        driver->settle();
    }
    // Pumps the loop in real time (replies over loopback) until `done`.
    template <typename Predicate>
    bool pumpUntil(Predicate done, double seconds = 20) {
        testsupport::runLoopUntil(loop, done, seconds);
        driver->settle();
        return done();
    }
    // Waits until the server has answered `count` requests of `path` and their replies are handled.
    bool answered(const std::string& path, std::size_t count) {
        const bool arrived = answeredOver(loop, server, path, count);
        driver->settle();
        return arrived;
    }
    bool shown() const { return window->rootViewController()->presentedViewController() == pavilion.get(); }
    oskit::ui::Rect frame(const oskit::ui::View& view) const { return driver->frameOf(view); }
    std::string artifact(const std::string& name) { return testsupport::artifactPath(name); }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    QYNetWorkManager manager{loop};
    gameservice_test::RecordingChannel channel;
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
    std::shared_ptr<Form> pavilion;
};

using PavilionScreenTest = PavilionScreen<ResourcePavilion>;
