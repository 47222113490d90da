// The shop's unlimited-recharge tab and its tap game on the virtual clock, against the fake
// operator server: the fixed request, the reload notifications, the tap router and one full game.

#include <algorithm>
#include <string>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "overlays/gift_pack/CountDownViewController.h"
#include "overlays/gift_pack/GetPropsViewController.h"
#include "overlays/gift_pack/WxscRequest.h"
#include "overlays/gift_pack/wxdcAddTimeViewController.h"
#include "tests/overlays/gift_pack/GiftShopFixture.h"

namespace {

constexpr const char* kItems = "/v1/game/infinitepayactivity";
constexpr const char* kReport = "/v1/game/useinfinitepayactivityclick";

class RechargeTabTest : public GiftShopTest {
protected:
    void SetUp() override {
        GiftShopTest::SetUp();
        server.reply(kReport, Server::envelope(1, "ok", Value::dictionary({{"display_goods_num", "12.50"}})));
    }
    // Opens the shop on tab 4 with its reply shown.
    std::shared_ptr<DiscountGiftBag> openTab4(oskit::ui::Size size = {375, 667}) {
        openWindow(size);
        auto shop = openShop();
        // Shops of earlier tests that still wait for their orders may answer too: wait for this one.
        driver->tap(shop->tabButton(4));
        EXPECT_TRUE(pumpUntil([&] { return shop->wxscdataArray().size() == 2; }));
        return shop;
    }
    // Taps grid item `item` and lets its bounce end.
    void tapItem(DiscountGiftBag& shop, int item) {
        auto cell = shop.mCollectionView().cellForItem({0, item});
        ASSERT_NE(cell, nullptr);
        driver->tap(*cell);
        driver->advance(0.25);
        driver->settle();
    }
    template <typename Controller>
    Controller* shown() const {
        return dynamic_cast<Controller*>(driver->presentedChain().back());
    }
    // Confirms the notice the first tap brings up.
    void confirm() {
        auto* notice = shown<CountDownViewController>();
        ASSERT_NE(notice, nullptr);
        driver->tap(notice->btn_determine());
        driver->settle();
    }
    bool reloaded(std::size_t before) {
        return pumpUntil([&] { return handled(GiftPath::kInfinitePayActivity) > before; });
    }
    // Advances the clock in small steps until the game is in `state` (at most 10 s); the time then.
    double until(DiscountGiftBag& shop, std::int32_t state) {
        for (int step = 0; step < 200 && shop.mWxdcPost() != state; ++step) {
            driver->advance(0.05);
        }
        EXPECT_EQ(shop.mWxdcPost(), state);
        return clock.now();
    }
    // Runs a started game to its end (the timers hold the shop until then).
    void finishGame() {
        for (int i = 0; i < 14; ++i) {
            driver->advance(1);
        }
        driver->settle();
    }
};

TEST_F(RechargeTabTest, TheTabAsksForTheCurrentActivityAndReloadsOnTheDialogsNotices) {
    auto shop = openTab4();
    EXPECT_EQ(shop->zklb_title_label().text(), "无限刷充");
    EXPECT_EQ(shop->xslb_info_label().text(), "刷充说明");
    EXPECT_EQ(shop->wxsc_t_num().text(), "0");
    EXPECT_EQ(shop->mActivity_id(), Value(77));
    EXPECT_EQ(shop->mCollectionView().numberOfItems(0), 2);
    EXPECT_FALSE(shop->mGiftRig().isHidden());

    // A reload from another tab: the notices of the two dialogs count, any other object does not.
    ASSERT_TRUE(oneMore(GiftPath::kTimeActInfo, [&] { driver->tap(shop->tabButton(1)); }));
    const struct {
        const char* sender;
        bool reloads;
    } cases[] = {{"wxdc", true}, {"wxdclqdj", true}, {"wxsc", false}, {"", false}};
    recharge(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        pumpUntil([] { return false; }, 0.3);
        const std::size_t before = handled(GiftPath::kInfinitePayActivity);
        WxscRequest::notifyShop(c.sender);
        if (c.reloads) {
            // At least: shops of earlier tests that still wait for their orders hear it too.
            ASSERT_TRUE(reloaded(before));
            ASSERT_TRUE(pumpUntil([&] { return shop->wxsc_t_num().text() == "4"; }));
        } else {
            pumpUntil([] { return false; }, 0.3);
            EXPECT_EQ(handled(GiftPath::kInfinitePayActivity), before);
        }
    }
    EXPECT_EQ(shop->title_itempost(), 1);
    EXPECT_EQ(shop->wxsc_t_num().text(), "4");

    // Every request carries the same fixed values, whatever the reply said before.
    const auto sent = server.received(kItems);
    ASSERT_GE(sent.size(), 3u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.bodyJson["act_type"], Value(11));
        EXPECT_EQ(request.bodyJson["online_time"], Value(11));
        EXPECT_EQ(request.bodyJson["activity_id"], Value(99999));
        EXPECT_EQ(request.bodyJson["server_id"], Value("s1"));
        EXPECT_EQ(request.bodyJson["role_id"], Value("r9"));
    }

    // A refused reply hides the chest.
    server.reply(kItems, Server::envelope(0, "no"));
    driver->tap(shop->tabButton(4));
    EXPECT_TRUE(pumpUntil([&] { return shop->mGiftRig().isHidden(); }));
}

TEST_F(RechargeTabTest, WithoutChancesATapOrAConfirmOpensTheTiersInstead) {
    auto shop = openTab4();
    // The item that does not start the game does nothing.
    tapItem(*shop, 1);
    EXPECT_EQ(driver->presentedChain().back(), shop.get());

    // The counter's "+" opens the tiers.
    ASSERT_TRUE(driver->tap(shop->wxsc_rig_right_img()));
    animate();
    ASSERT_NE(shown<wxdcAddTimeViewController>(), nullptr);
    shown<wxdcAddTimeViewController>()->chose_item_Image();
    animate();

    // Counter at 0: the tiers, no notice.
    tapItem(*shop, 0);
    animate();
    EXPECT_NE(shown<wxdcAddTimeViewController>(), nullptr);
    EXPECT_EQ(shop->click_id(), "501");
    shown<wxdcAddTimeViewController>()->chose_item_Image();
    animate();
    ASSERT_EQ(driver->presentedChain().back(), shop.get());

    // A chance brings the notice; the chances are gone by the confirm: the tiers, no count-down.
    recharge(1);
    WxscRequest::notifyShop("wxdc");
    ASSERT_TRUE(pumpUntil([&] { return shop->wxsc_t_num().text() == "1"; }));
    tapItem(*shop, 0);
    animate();
    ASSERT_NE(shown<CountDownViewController>(), nullptr);
    recharge(0);
    WxscRequest::notifyShop("wxdclqdj");
    ASSERT_TRUE(pumpUntil([&] { return shop->wxsc_t_num().text() == "0"; }));
    oskit::setVerboseLog(true);
    confirm();
    oskit::setVerboseLog(false);
    animate();
    const auto lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1"), 1)
        << "the confirm's debug line: the chances plus one";
    EXPECT_NE(shown<wxdcAddTimeViewController>(), nullptr);
    EXPECT_EQ(shop->mWxdcPost(), DiscountGiftBag::kGameIdle);
    EXPECT_TRUE(shop->djs_img().isHidden());
}

TEST_F(RechargeTabTest, OneGameCountsDownCountsTapsInItsWindowAndReportsThem) {
    recharge("3");
    auto shop = openTab4();
    tapItem(*shop, 0);
    animate();
    const double started = clock.now();
    confirm();
    EXPECT_EQ(shop->mWxdcPost(), DiscountGiftBag::kGameBusy);
    EXPECT_FALSE(shop->djs_img().isHidden());
    EXPECT_FALSE(shop->progressView().isHidden());

    // Taps during the count-down are ignored.
    driver->advance(1.5);
    for (int i = 0; i < 3; ++i) {
        tapItem(*shop, 0);
    }
    EXPECT_EQ(shop->monclikc_num(), 0);
    EXPECT_EQ(shop->mWxdcPost(), DiscountGiftBag::kGameBusy);
    EXPECT_EQ(driver->presentedChain().back(), shop.get());

    // The seventh step, six seconds on, opens the tap window.
    const double opened = until(*shop, DiscountGiftBag::kTapWindow);
    EXPECT_NEAR(opened - started, 6, 0.3);
    EXPECT_TRUE(shop->djs_img().isHidden());

    for (int i = 0; i < 12; ++i) {
        tapItem(*shop, 0);
    }
    // The last tap counts once the badge's bounce ends.
    driver->advance(0.3);
    EXPECT_EQ(shop->monclikc_num(), 12);
    EXPECT_NEAR(shop->progressView().progress(), 0.24, 1e-9);
    EXPECT_FALSE(shop->djs_bj_img().isHidden());

    // About five seconds after it opened the window ends and the result dialog reports the count.
    EXPECT_NEAR(until(*shop, DiscountGiftBag::kGameBusy) - opened, 5, 0.3);
    driver->settle();
    EXPECT_EQ(shop->progressView().progress(), 0);
    EXPECT_TRUE(shop->progressView().isHidden());
    EXPECT_EQ(shop->monclikc_num(), 0);
    ASSERT_NE(shown<GetPropsViewController>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server.count(kReport) == 1; }));
    const Value report = server.received(kReport).back().bodyJson;
    EXPECT_EQ(report["click_num"].description(), "12");
    EXPECT_EQ(report["click_id"].description(), "501");
    EXPECT_EQ(report["activity_id"].description(), "77");

    // One game per shop: later taps are ignored while chances are left.
    shown<GetPropsViewController>()->chose_item_Image();
    animate();
    tapItem(*shop, 0);
    animate();
    EXPECT_EQ(driver->presentedChain().back(), shop.get());
    EXPECT_EQ(shop->monclikc_num(), 0);
}

// The player taps on as the window ends; the report used the last chance and its reload shows 0
// before the last tap's bounce is over. That tap was part of the game: it must not open the tiers
// over the result, nor count after the result took the count.
TEST_F(RechargeTabTest, ATapStillBouncingWhenTheWindowEndsStaysBehindTheResult) {
    recharge(1);
    auto shop = openTab4();
    tapItem(*shop, 0);
    animate();
    confirm();
    const double opened = until(*shop, DiscountGiftBag::kTapWindow);
    recharge(0);
    tapItem(*shop, 0);
    driver->advance(opened + 4.9 - clock.now());
    ASSERT_EQ(shop->mWxdcPost(), DiscountGiftBag::kTapWindow);
    driver->tap(*shop->mCollectionView().cellForItem({0, 0}));
    driver->advance(0.15);
    ASSERT_EQ(shop->mWxdcPost(), DiscountGiftBag::kGameBusy);
    ASSERT_TRUE(pumpUntil([&] { return shop->wxsc_t_num().text() == "0"; }));
    animate();
    EXPECT_NE(shown<GetPropsViewController>(), nullptr);
    EXPECT_EQ(server.received(kReport).back().bodyJson["click_num"].description(), "1");
    EXPECT_EQ(shop->monclikc_num(), 0);

    // A tap after the game, with no chances left, still opens the tiers.
    shown<GetPropsViewController>()->chose_item_Image();
    animate();
    tapItem(*shop, 0);
    animate();
    EXPECT_NE(shown<wxdcAddTimeViewController>(), nullptr);
}

TEST_F(RechargeTabTest, AGameGoesOnAfterTheShopClosesAndStillReports) {
    recharge(2);
    auto shop = openTab4();
    tapItem(*shop, 0);
    animate();
    confirm();
    std::weak_ptr<DiscountGiftBag> weak = shop;
    shop->choseImage();
    shop.reset();
    animate();
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->mWxdcPost(), DiscountGiftBag::kGameBusy);
    finishGame();
    ASSERT_NE(shown<GetPropsViewController>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server.count(kReport) == 1; }));
    EXPECT_EQ(server.received(kReport).back().bodyJson["click_num"].description(), "0");
    animate();
    EXPECT_TRUE(weak.expired());
}

// The counter box sits on the intro's line: on this tab the intro wraps before it instead of
// running under it, and gets its whole width back on the other tabs.
TEST_F(RechargeTabTest, TheIntroEndsBeforeTheCounterBox) {
    // The last size goes back to tab 1 (a tab 1 reply still on its way would upset a next shop).
    for (const oskit::ui::Size size : {oskit::ui::Size{375, 667}, oskit::ui::Size{320, 568}, oskit::ui::Size{540, 960}}) {
        SCOPED_TRACE(size.width);
        auto shop = openTab4(size);
        shop->xslb_info_label().setText("倒计时结束后5秒内连续点击，点得越多返得越多");
        driver->settle();
        const oskit::ui::Rect intro = shop->xslb_info_label().frameInWindow();
        const oskit::ui::Rect box = shop->wxsc_rig_view().frameInWindow();
        EXPECT_TRUE(intro.maxX() <= box.minX() || intro.maxY() <= box.minY() || box.maxY() <= intro.minY());
        if (size.width == 375) {
            screenshot("gift_shop_recharge_intro_375x667.png");
        }
        if (size.width == 540) {
            driver->tap(shop->tabButton(1));
            driver->settle();
            EXPECT_EQ(shop->xslb_info_label().frame().size.width, size.width - 45);
        }
    }
}

TEST_F(RechargeTabTest, ScreenshotsMidCountDown) {
    for (const oskit::ui::Size size : {oskit::ui::Size{375, 667}, oskit::ui::Size{540, 960}}) {
        SCOPED_TRACE(size.width);
        recharge(3);
        auto shop = openTab4(size);
        tapItem(*shop, 0);
        animate();
        confirm();
        driver->advance(2);
        const std::string name = "gift_shop_recharge_countdown_" + std::to_string(int(size.width)) + "x" +
                                 std::to_string(int(size.height)) + ".png";
        screenshot(name);
        EXPECT_FALSE(shop->djs_img().isHidden());
        const std::size_t loads = handled(GiftPath::kInfinitePayActivity);
        finishGame();
        // The game's report reloads the tab when its reply comes: that lands here, not at some point
        // in the next shop's steps, where it would restart the next pictures' glow.
        ASSERT_TRUE(reloaded(loads));
    }
}

}  // namespace
