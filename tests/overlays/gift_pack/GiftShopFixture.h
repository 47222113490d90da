#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oskit/app/AppPaths.h"
#include "oskit/app/Png.h"
#include "oskit/dispatch/Clock.h"
#include "oskit/dispatch/RunLoop.h"
#include "oskit/ui/Screen.h"
#include "oskit/ui/TestDriver.h"
#include "oskit/ui/Window.h"
#include "overlays/gift_pack/Biz.h"
#include "overlays/gift_pack/DiscountGiftBag.h"
#include "overlays/gift_pack/GiftPaths.h"
#include "overlays/gift_pack/XglbCellTableViewCell.h"
#include "shell/qy_sdk/PreservationData.h"
#include "shell/qy_sdk/QYNetWorkManager.h"
#include "tests/shell/qy_sdk/GameServiceFixture.h"
#include "tests/overlays/gift_pack/SteadySources.h"
#include "tests/shell/qy_sdk/OperatorServerTest.h"
#include "tests/support/LoopWait.h"
#include "tests/support/TestArtifacts.h"

// The portrait gift-pack shop over a game's window driven on the virtual clock, against the fake
// operator server on loopback (replies pump the loop in real time) and the recording channel; the
// wall clock follows the virtual one and the random source is pinned.
// The server's tabs are small: two time-limited packs (11 at 6.50 with four candidates, 12 at 9.9
// with three), the sponsorship pack and two purchase-limited packs (3 days 4 hours 5 minutes left,
// given in seconds, and 40 days, given in milliseconds; each with half a minute to spare).
class GiftShopTest : public OperatorServerTest {
protected:
    using Value = oskit::Value;
    using Server = tavix::test::FakeOperatorServer;

    void SetUp() override {
        OperatorServerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The app bundle's pictures, as the build makes them.
        oskit::AppPaths::setResourceDirectory(TAVIX_BINARY_DIR "/resources");
        QYNetWorkManager::setSharedManager(&manager);
        Biz::sharedInstance().setChannel(&channel);
        giftsupport::restartSources(clock);
        PreservationData::saveNSStringValueWith("100777", PreservationData::kUid);
        PreservationData::saveNSStringValueWith("s1", PreservationData::kServerId);
        PreservationData::saveNSStringValueWith("One", PreservationData::kServerName);
        PreservationData::saveNSStringValueWith("r9", PreservationData::kRoleId);
        PreservationData::saveNSStringValueWith("Wang", PreservationData::kRoleName);
        server.reply(Server::kTimeActInfo, Server::envelope(1, "ok", timeLimited(2)));
        sponsorship(0, 0);
        server.reply(Server::kPurchaseLimitActList, Server::envelope(1, "ok", purchaseLimited()));
        server.reply(Server::kReceiveFreeGift, Server::envelope(1, "ok", goodsList(2)));
        server.reply(Server::kReceiveGift, Server::envelope(1, "ok", goodsList(3)));
        recharge(0);
    }
    void TearDown() override {
        driver.reset();
        window.reset();
        Biz::sharedInstance().setChannel(nullptr);
        QYNetWorkManager::setSharedManager(nullptr);
        oskit::ui::Screen::main().setSize({375, 667});
        giftsupport::resetSources();
        OperatorServerTest::TearDown();
    }

    // A goods icon (a gold disc) as a file URL: the loader reads it at once, so the pictures can
    // show it without a download.
    static const std::string& iconUrl() {
        static const std::string url = [] {
            oskit::gl::Image disc;
            disc.width = disc.height = 42;
            disc.rgba.assign(42 * 42 * 4, 0);
            for (int y = 0; y < 42; ++y) {
                for (int x = 0; x < 42; ++x) {
                    if (std::hypot(x - 20.5, y - 20.5) <= 18) {
                        const std::size_t at =
                            (static_cast<std::size_t>(y) * 42 + static_cast<std::size_t>(x)) * 4;
                        disc.rgba[at] = 240;
                        disc.rgba[at + 1] = static_cast<std::uint8_t>(150 + 2 * y);
                        disc.rgba[at + 2] = 40;
                        disc.rgba[at + 3] = 255;
                    }
                }
            }
            const std::string path =
                std::filesystem::absolute(testsupport::artifactPath("gift-goods-icon.png"));
            EXPECT_TRUE(oskit::writePng(path, disc));
            return "file://" + path;
        }();
        return url;
    }
    static Value item(int id, int parent, const std::string& name) {
        return Value::dictionary({{"goodsid", std::to_string(id)},
                                  {"parentid", parent},
                                  {"goodsname", name},
                                  {"goodsnum", 5},
                                  {"icon", iconUrl()}});
    }
    // `packs` time-limited packs: 11 (6.50), 12 (9.9), then 13, 14 ... at 30.
    static Value timeLimited(int packs) {
        Value rootlist{oskit::ValueArray()};
        for (int i = 0; i < packs; ++i) {
            const char* price = i == 0 ? "6.50" : i == 1 ? "9.9" : "30";
            rootlist.append(Value::dictionary({{"goodsid", std::to_string(11 + i)},
                                               {"goodsname", "礼包" + std::to_string(i + 1)},
                                               {"goodsnum", 1},
                                               {"icon", iconUrl()},
                                               {"price", price}}));
        }
        Value sublist = Value::array({item(101, 11, "体力"), item(102, 11, "经验"), item(103, 11, "金币"),
                                      item(104, 11, "钻石"), item(201, 12, "宝石"), item(202, 12, "卷轴"),
                                      item(203, 12, "碎片")});
        return Value::dictionary({{"headtitle", "限时标题"},
                                  {"intro", "限时说明"},
                                  {"hasgift", "1"},
                                  {"activityid", "301"},
                                  {"rootlist", rootlist},
                                  {"sublist", sublist},
                                  {"unknown", "ignored"}});
    }
    void sponsorship(const Value& isbuy, const Value& isreceive, bool withPack = true) {
        Value rootlist{oskit::ValueArray()};
        if (withPack) {
            rootlist.append(Value::dictionary(
                {{"isbuy", isbuy}, {"isreceive", isreceive}, {"goodsid", "61"}, {"price", "0.50"}}));
        }
        server.reply(Server::kSponsorActInfo,
                     Server::envelope(1, "ok",
                                      Value::dictionary({{"headtitle", "赞助标题"},
                                                         {"intro", "赞助说明"},
                                                         {"hasgift", 0},
                                                         {"activityid", "302"},
                                                         {"rootlist", rootlist},
                                                         {"sublist", goodsList(4)["goodslist"]}})));
    }
    static constexpr long long kPackOneEnds =
        static_cast<long long>(giftsupport::kNow) + 3 * 86400 + 4 * 3600 + 5 * 60 + 30;
    static constexpr long long kPackTwoEnds = static_cast<long long>(giftsupport::kNow) + 40 * 86400 + 30;
    static Value purchaseLimited() {
        Value packs = Value::array({Value::dictionary({{"activity_id", 401},
                                                       {"headtitle", "限购一"},
                                                       {"price", "30"},
                                                       {"root_goods_id", "71"},
                                                       {"endtime", kPackOneEnds},
                                                       {"goods_list", goodsList(5)["goodslist"]}}),
                                    Value::dictionary({{"activity_id", 402},
                                                       {"headtitle", "限购二"},
                                                       {"price", "12.5"},
                                                       {"root_goods_id", "72"},
                                                       {"endtime", kPackTwoEnds * 1000},
                                                       {"goods_list", goodsList(2)["goodslist"]}})});
        return Value::dictionary(
            {{"name", "限购标题"}, {"intro", "限购说明"}, {"is_receive", 0}, {"activity_list", packs}});
    }
    // The unlimited-recharge tab: item 501 starts the tap game, 502 does not; `chances` left.
    void recharge(const Value& chances) {
        Value show = Value::array({Value::dictionary({{"id", 501}, {"price", 6}, {"click", 1}, {"num", 1}}),
                                   Value::dictionary({{"id", 502}, {"price", 30}, {"click", 0}, {"num", 1}})});
        server.reply("/v1/game/infinitepayactivity",
                     Server::envelope(1, "ok",
                                      Value::dictionary({{"activity_id", 77},
                                                         {"hasgift", 1},
                                                         {"show", show},
                                                         {"intro", "刷充说明"},
                                                         {"click_num", chances}})));
    }
    static Value goodsList(int count) {
        Value goods{oskit::ValueArray()};
        for (int i = 1; i <= count; ++i) {
            goods.append(Value::dictionary({{"goodsid", 900 + i},
                                            {"goodsname", "奖励" + std::to_string(i)},
                                            {"goodsnum", i * 10},
                                            {"icon", iconUrl()}}));
        }
        return Value::dictionary({{"goodslist", goods}});
    }

    // The window runs on `windowLoop` (the fixture's loop unless given).
    void openWindow(oskit::ui::Size size, oskit::RunLoop* windowLoop = nullptr) {
        driver.reset();
        oskit::ui::Screen::main().setSize(size);
        window = std::make_shared<oskit::ui::Window>(size, windowLoop ? *windowLoop : loop);
        window->setBackgroundColor(oskit::ui::Color::hex(0x3A6EA5));
        window->setRootViewController(std::make_shared<oskit::ui::ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<oskit::ui::TestDriver>(*window);
    }
    // Presents a new shop as the shell does and waits for tab 1's reply.
    std::shared_ptr<DiscountGiftBag> openShop() {
        auto shop = std::make_shared<DiscountGiftBag>();
        shop->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
        shop->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        EXPECT_TRUE(
            oneMore(GiftPath::kTimeActInfo, [&] { window->rootViewController()->present(shop, false); }));
        return shop;
    }

    // Opens a shop and orders tab 3's first pack, which closes the shop; returns once the payment
    // started (the shop then waits for its result).
    std::weak_ptr<DiscountGiftBag> orderAndClose() {
        std::shared_ptr<DiscountGiftBag> buyer = openShop();
        EXPECT_TRUE(oneMore(GiftPath::kPurchaseLimitActList, [&] { driver->tap(buyer->tabButton(3)); }));
        auto* row = dynamic_cast<XglbCellTableViewCell*>(buyer->mTableview().cellForRow({0, 0}).get());
        if (row == nullptr) {
            ADD_FAILURE() << "no first pack on tab 3";
            return buyer;
        }
        driver->tap(row->Btnpay());
        EXPECT_TRUE(pumpUntil([&] { return channel.payments.size() == 1; }));
        animate();
        return buyer;
    }

    // Pumps the loop in real time (replies over loopback) until `done`.
    template <typename Predicate>
    bool pumpUntil(Predicate done, double seconds = 20) {
        testsupport::runLoopUntil(loop, done, seconds);
        driver->settle();
        return done();
    }
    // How many replies of `path` (a QYPath, with its "?") the shops have handled.
    std::size_t handled(const std::string& path) {
        std::size_t lines = 0;
        for (const std::string& line : logLines()) {
            lines += line.rfind("gift shop reply " + path + " ", 0) == 0;
        }
        return lines;
    }
    // Waits until `count` replies of `path` were handled in all.
    bool requested(const std::string& path, std::size_t count) {
        return pumpUntil([&] { return handled(path) >= count; }) && handled(path) == count;
    }
    // Waits for one more reply of `path` after `action`.
    template <typename Action>
    bool oneMore(const std::string& path, Action action) {
        const std::size_t before = handled(path);
        action();
        return requested(path, before + 1);
    }
    // Lets animations end (virtual time).
    void animate() {
        driver->advance(1);
        driver->settle();
    }
    std::size_t toasts(const std::string& text) const {
        std::size_t count = 0;
        for (const std::string& shown : driver->texts()) {
            count += shown == text;
        }
        return count;
    }
    // Whether a shop (or anything) is shown over the root and not on its way out.
    bool somethingShown() const {
        const auto chain = driver->presentedChain();
        return chain.size() > 1 && !chain.back()->isBeingDismissed();
    }
    // A tap on a pop-up's panel off its grid, which closes it.
    template <typename Panel>
    void tapPanel(Panel& panel) {
        const oskit::ui::Rect frame = panel.root_view().frameInWindow();
        driver->tap(oskit::ui::Point{frame.minX() + 10, frame.maxY() - 10});
    }
    void screenshot(const std::string& name) {
        animate();
        // Icons arrive on the main loop, not the window's: deliver them, then draw again.
        oskit::RunLoop::main().runUntilIdle();
        driver->settle();
        EXPECT_TRUE(driver->writePng(testsupport::artifactPath(name)));
    }

    oskit::VirtualClock clock;
    oskit::RunLoop loop{clock};
    QYNetWorkManager manager{loop};
    gameservice_test::RecordingChannel channel;
    std::shared_ptr<oskit::ui::Window> window;
    std::unique_ptr<oskit::ui::TestDriver> driver;
};
