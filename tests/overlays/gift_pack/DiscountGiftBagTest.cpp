// The portrait gift-pack shop's tabs, chest, reward pop-up, payment results, closing and layout
// sets, on the virtual clock against the fake operator server; pictures of tabs 1 to 3 and the
// pop-up at 375 x 667 and 540 x 960 are kept under test-artifacts.

#include <gtest/gtest.h>

#include "oskit/foundation/Log.h"
#include "oskit/foundation/NotificationCenter.h"
#include "overlays/gift_pack/GiftShopFrames.h"
#include "overlays/gift_pack/PopDialog.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "tests/overlays/gift_pack/GiftShopFixture.h"

namespace {

using oskit::Value;
using Server = tavix::test::FakeOperatorServer;

// Tab 1 maps to the timed path and tab 2 to the sponsorship path. Every other number falls to the
// purchase-limit path, so callers keep tab 4 out of this function.
const char* tabPath(int tab) {
    return tab == 1 ? GiftPath::kTimeActInfo : tab == 2 ? GiftPath::kSponsorActInfo : GiftPath::kPurchaseLimitActList;
}

TEST_F(GiftShopTest, EveryTabTapShowsItsViewsAndAsksTheServerAgain) {
    openWindow({375, 667});
    auto shop = openShop();
    // Opening the shop sends one tab-1 request with only the server id and acttype 1.
    EXPECT_EQ(server.count(Server::kTimeActInfo), 1u) << "loading asks for tab 1 only";
    EXPECT_EQ(server.received(Server::kTimeActInfo)[0].bodyJson,
              Value::dictionary({{"server_id", "s1"}, {"acttype", 1}}));
    EXPECT_EQ(shop->xslbdataArray().size(), 2u);

    // Tabs are repeated on purpose: tapping the current tab must still ask the server again. The
    // acttypes are 1, 2 and 10, and "list" marks tabs shown as a table rather than a grid.
    const struct {
        int tab;
        const char* server;
        long long acttype;
        bool list;
        const char* title;
    } taps[] = {{2, Server::kSponsorActInfo, 2, false, "赞助标题"},
                {3, Server::kPurchaseLimitActList, 10, true, "限购标题"},
                {3, Server::kPurchaseLimitActList, 10, true, "限购标题"},
                {1, Server::kTimeActInfo, 1, true, "限时标题"},
                {1, Server::kTimeActInfo, 1, true, "限时标题"},
                {2, Server::kSponsorActInfo, 2, false, "赞助标题"}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.tab);
        // Each tap must bring exactly one more request on that tab's path.
        ASSERT_TRUE(oneMore(tabPath(t.tab), [&] { driver->tap(shop->tabButton(t.tab)); }));
        EXPECT_EQ(server.received(t.server).back().bodyJson["acttype"], Value(t.acttype));
        EXPECT_EQ(shop->title_itempost(), t.tab);
        // Tab 1's button is selected while another tab is current (its pictures are reversed).
        EXPECT_EQ(shop->tabButton(1).isSelected(), t.tab != 1);
        // Tabs 2 to 4 use the plain rule, selected only when current.
        for (int other = 2; other <= 4; ++other) {
            EXPECT_EQ(shop->tabButton(other).isSelected(), other == t.tab) << other;
        }
        // Tabs 1 and 3 show the table and tab 2 the collection grid, never both at once.
        EXPECT_EQ(shop->mTableview().isHidden(), !t.list);
        EXPECT_EQ(shop->mCollectionView().isHidden(), t.list);
        // The pay button appears only on tab 2. The right view and the progress bar stay hidden on
        // tabs 1 to 3.
        EXPECT_EQ(shop->zzlb_btn_pay().isHidden(), t.tab != 2);
        EXPECT_TRUE(shop->wxsc_rig_view().isHidden());
        EXPECT_TRUE(shop->progressView().isHidden());
        EXPECT_EQ(shop->zklb_title_label().text(), t.title);
    }
    // The rows follow the current tab: 110 high packs of tab 1, 140 high packs of tab 3.
    ASSERT_TRUE(oneMore(GiftPath::kPurchaseLimitActList, [&] { driver->tap(shop->tabButton(3)); }));
    // Tab 3 shows two rows, each 140 high, and its first cell is the purchase-limit row class.
    EXPECT_EQ(shop->mTableview().numberOfRows(0), 2);
    EXPECT_DOUBLE_EQ(shop->mTableview().rectForRow({0, 1}).size.height, 140);
    EXPECT_NE(dynamic_cast<XglbCellTableViewCell*>(shop->mTableview().cellForRow({0, 0}).get()), nullptr);

    // Tab 4 is tapped without oneMore: the expectations only check its right view shows, the table
    // hides and the count reads "0".
    driver->tap(shop->tabButton(4));
    EXPECT_EQ(shop->title_itempost(), 4);
    EXPECT_FALSE(shop->wxsc_rig_view().isHidden());
    EXPECT_TRUE(shop->mTableview().isHidden());
    EXPECT_EQ(shop->wxsc_t_num().text(), "0");
}

TEST_F(GiftShopTest, TheSponsorshipButtonFollowsTheFirstPacksState) {
    openWindow({375, 667});
    auto shop = openShop();
    // Neither flag set gives state 1, both set gives 2, and exactly one set gives 3. The {2, 0}
    // case relies on the row before it having left state 2, so the order of rows matters.
    const struct {
        Value isbuy, isreceive;
        const char* title;
        bool enabled;
        int state;
    } cases[] = {
        {0, 0, "购买", true, 1},
        {1, 1, "已领取", false, 2},
        {1, 0, "一键领取", true, 3},
        {0, 1, "一键领取", true, 3},
        {"1", "1", "已领取", false, 2},     // decimal text reads as its number
        {2, 0, "已领取", false, 2},         // no row matches: unchanged
        {Value::null(), Value::null(), "购买", true, 1},  // null reads as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isbuy.description() + "/" + c.isreceive.description());
        // The flags take effect through the tab-2 request that follows.
        sponsorship(c.isbuy, c.isreceive);
        ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
        EXPECT_EQ(shop->zzlb_btn_pay().currentTitle(), c.title);
        EXPECT_EQ(shop->zzlb_btn_pay().isEnabled(), c.enabled);
        EXPECT_EQ(shop->zzlb_is_pay(), c.state);
    }
    // The claimed button, to look at: disabled, its picture drawn lighter.
    sponsorship(1, 1);
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
    screenshot("gift-shop-tab2-claimed-375x667.png");
    // The grid shows four items for the claimed state.
    EXPECT_EQ(shop->mCollectionView().numberOfItems(0), 4);

    // No pack in "rootlist": nothing to buy or claim.
    sponsorship(0, 0, false);
    ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
    EXPECT_FALSE(shop->zzlb_btn_pay().isEnabled());
    // Neither a tap on the disabled button nor a direct call to its handler sends an order or a
    // claim.
    driver->tap(shop->zzlb_btn_pay());
    shop->zzlbOnclick();
    animate();
    EXPECT_EQ(server.count(Server::kOrderGift), 0u);
    EXPECT_EQ(server.count(Server::kReceiveGift), 0u);
}

TEST_F(GiftShopTest, TheChestClaimsTheCurrentTabsGiftAndThePopUpsCloseReloadsTheTab) {
    openWindow({375, 667});
    auto shop = openShop();
    for (int tab : {1, 2, 3}) {
        SCOPED_TRACE(tab);
        if (tab != 1) {
            ASSERT_TRUE(oneMore(tabPath(tab), [&] { driver->tap(shop->tabButton(tab)); }));
        }
        ASSERT_TRUE(oneMore(GiftPath::kReceiveFreeGift, [&] { driver->tap(shop->mGiftRig()); }));
        const Value body = server.received(Server::kReceiveFreeGift).back().bodyJson;
        // The acttype matches the current tab: 1, 2 or 10.
        EXPECT_EQ(body, Value::dictionary({{"server_id", "s1"},
                                           {"server_name", "One"},
                                           {"acttype", tab == 1 ? 1 : tab == 2 ? 2 : 10},
                                           {"role_id", "r9"},
                                           {"role_name", "Wang"}}))
            << "role fields never stored stay out";
        animate();
        auto* pop = dynamic_cast<PopDialog*>(driver->presentedChain().back());
        ASSERT_NE(pop, nullptr);
        // The pop-up is type 1 and lists the two goods from the claim.
        EXPECT_EQ(pop->ItemdataArray().size(), 2u);
        EXPECT_EQ(pop->type(), 1);
        // Closing the pop-up must send one more request for the tab that was current.
        ASSERT_TRUE(oneMore(tabPath(tab), [&] { tapPanel(*pop); }));
        animate();
        EXPECT_EQ(driver->presentedChain().back(), shop.get());
    }
    driver->tap(shop->tabButton(4));
    const std::size_t claims = server.count(Server::kReceiveFreeGift);
    ASSERT_TRUE(oneMore(GiftPath::kReceiveFreeGift, [&] { driver->tap(shop->mGiftRig()); }));
    // The index claims is the position of the new request, and tab 4's chest sends acttype 11.
    EXPECT_EQ(server.received(Server::kReceiveFreeGift)[claims].bodyJson["acttype"], Value(11));
    animate();
    tapPanel(*dynamic_cast<PopDialog*>(driver->presentedChain().back()));
    animate();

    // A refused claim (a chest already claimed) shows the server's reason, and no goods.
    server.reply(Server::kReceiveFreeGift, Server::envelope(0, "已领取"));
    ASSERT_TRUE(oneMore(GiftPath::kReceiveFreeGift, [&] { driver->tap(shop->mGiftRig()); }));
    animate();
    // When the claim is refused, no PopDialog is on top; only the server's message text is found.
    EXPECT_EQ(dynamic_cast<PopDialog*>(driver->presentedChain().back()), nullptr);
    EXPECT_NE(driver->findText("已领取"), nullptr);
    EXPECT_TRUE(driver->writePng(testsupport::artifactPath("gift_shop_chest_claimed_375x667.png")));
}

TEST_F(GiftShopTest, APaymentResultToastsAndReloadsByTheCurrentTab) {
    openWindow({375, 667});
    auto shop = openShop();
    const struct {
        int tab;
        Value code;
        bool toast;
        bool reload;
    } cases[] = {{1, 0, true, true},  {1, 1, false, false}, {1, "1", false, false}, {1, Value(), true, true},
                 {2, 0, false, true}, {2, 1, false, false}, {3, 0, true, true},     {3, 1, false, false},
                 {4, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " code " + c.code.description());
        if (shop->title_itempost() != c.tab) {
            if (c.tab == 4) {
                driver->tap(shop->tabButton(4));
            } else {
                ASSERT_TRUE(oneMore(tabPath(c.tab), [&] { driver->tap(shop->tabButton(c.tab)); }));
            }
        }
        // Tab 4 is skipped because tabPath(4) would name tab 3's path.
        const std::size_t before = c.tab == 4 ? 0 : handled(tabPath(c.tab));
        Value result = Value::dictionary({{"orderID", "CH1"}, {"cpOrderID", "GF1"}, {"amount", "6.50"}});
        // The absent-code case leaves "code" out entirely rather than sending null.
        if (!c.code.isAbsent()) {
            result.set("code", c.code);
        }
        oskit::NotificationCenter::defaultCenter().post(ShellNotification::kCreatOrderCallBack, nullptr, result);
        driver->settle();
        EXPECT_EQ(toasts(DiscountGiftBag::kBought), c.toast ? 1u : 0u);
        if (c.tab != 4) {
            EXPECT_EQ(requested(tabPath(c.tab), before + (c.reload ? 1 : 0)), true);
        }
        // A case expecting no toast can follow one that showed a toast. So after these two ticks,
        // the earlier toast is no longer counted.
        driver->advance(2);
    }
}

TEST_F(GiftShopTest, ClosedShopsStopListeningButTheOneThatOrderedHearsItsResultOnce) {
    openWindow({375, 667});
    std::weak_ptr<DiscountGiftBag> first = openShop();
    driver->tap(first.lock()->zklb_back_Image());
    animate();
    EXPECT_FALSE(somethingShown());
    // With no order pending, the closed shop is released at once.
    EXPECT_TRUE(first.expired()) << "a closed shop without an order lets go";

    std::weak_ptr<DiscountGiftBag> buyer = openShop();
    ASSERT_TRUE(oneMore(GiftPath::kPurchaseLimitActList, [&] { driver->tap(buyer.lock()->tabButton(3)); }));
    auto* row = dynamic_cast<XglbCellTableViewCell*>(buyer.lock()->mTableview().cellForRow({0, 0}).get());
    ASSERT_NE(row, nullptr);
    // Paying from the first tab-3 row closes the shop right away, but it stays alive until its
    // result arrives.
    driver->tap(row->Btnpay());
    EXPECT_FALSE(somethingShown())
        << "the shop closes as soon as the order is sent";
    ASSERT_TRUE(pumpUntil([&] { return channel.payments.size() == 1; }));
    animate();
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "30.00");
    ASSERT_FALSE(buyer.expired()) << "it waits for its order's result";

    std::weak_ptr<DiscountGiftBag> third = openShop();
    driver->tap(third.lock()->zklb_back_Image());
    animate();

    // Posts a successful result for the given game order id.
    auto post = [](const std::string& cpOrderID) {
        oskit::NotificationCenter::defaultCenter().post(
            ShellNotification::kCreatOrderCallBack, nullptr,
            Value::dictionary({{"code", 0}, {"orderID", "CH9"}, {"cpOrderID", cpOrderID}, {"amount", "30.00"}}));
    };
    // A result for another order is ignored, by both the waiting buyer and the third shop that has
    // already closed.
    post("somebody-else");
    driver->settle();
    EXPECT_EQ(toasts(DiscountGiftBag::kBought), 0u);
    // Its own result reloads its tab; being closed, it leaves telling the player to the app.
    ASSERT_TRUE(
        oneMore(GiftPath::kPurchaseLimitActList, [&] { post(channel.payments[0].payment.gameOrderId); }));
    driver->settle();
    EXPECT_EQ(toasts(DiscountGiftBag::kBought), 0u);
    driver->advance(2);
    driver->settle();
    EXPECT_TRUE(buyer.expired()) << "then it lets go";
    // Once released, the buyer no longer reacts to a repeat of its own result.
    post(channel.payments[0].payment.gameOrderId);
    driver->settle();
    EXPECT_EQ(toasts(DiscountGiftBag::kBought), 0u);
}

TEST_F(GiftShopTest, AClosedShopGivesUpWaitingForAResultThatNeverComes) {
    openWindow({375, 667});
    std::weak_ptr<DiscountGiftBag> buyer = orderAndClose();
    ASSERT_FALSE(buyer.expired());
    // One tick past the timeout ends the wait and releases the shop.
    driver->advance(DiscountGiftBag::kOrderResultTimeout + 1);
    driver->settle();
    EXPECT_TRUE(buyer.expired());
}

TEST_F(GiftShopTest, AShopWaitingForItsResultGoesWithItsWindowsLoop) {
    // The window's loop ends (its window closed) while the shop that ordered waits for the result.
    auto windowLoop = std::make_unique<oskit::RunLoop>(clock);
    openWindow({375, 667}, windowLoop.get());
    std::weak_ptr<DiscountGiftBag> buyer = orderAndClose();
    ASSERT_FALSE(buyer.expired());
    driver.reset();
    window.reset();
    // Destroying the window's loop releases the waiting shop even though no result has come.
    windowLoop.reset();
    ASSERT_TRUE(buyer.expired()) << "nothing is left to end its wait";

    const std::size_t lists = handled(GiftPath::kPurchaseLimitActList);
    oskit::NotificationCenter::defaultCenter().post(
        ShellNotification::kCreatOrderCallBack, nullptr,
        Value::dictionary({{"code", 0}, {"orderID", "CH9"}, {"cpOrderID", channel.payments[0].payment.gameOrderId},
                           {"amount", "30.00"}}));
    // The fixture's own loop delivers the late result. Nothing is left to handle it, so both
    // request counts stay the same.
    loop.runUntilIdle();
    EXPECT_EQ(handled(GiftPath::kPurchaseLimitActList), lists);
    EXPECT_EQ(server.count(Server::kPurchaseLimitActList), lists);
}

TEST(GiftShopFrames, EachHeightTakesItsSetOrTheNearestOne) {
    const struct {
        double height, set, container, table, collection, buyY, barD, title;
    } rows[] = {
        {568, 568, 50, 190, 190, 130, 155, 17},  {667, 667, 60, 200, 190, 130, 155, 17},
        {736, 736, 50, 205, 205, 145, 145, 17},  {812, 812, 100, 255, 255, 195, 135, 20},
        {844, 844, 50, 220, 220, 160, 155, 17},  {896, 896, 90, 260, 260, 200, 195, 17},
        {926, 926, 50, 220, 220, 160, 155, 17},  {960, 926, 50, 220, 220, 160, 155, 17},
        {480, 568, 50, 190, 190, 130, 155, 17},  {1920, 926, 50, 220, 220, 160, 155, 17},
        {700, 667, 60, 200, 190, 130, 155, 17},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.height);
        const GiftShopFrames f = GiftShopFrames::forScreen(375, r.height);
        EXPECT_EQ(f.set, r.set);
        EXPECT_EQ(f.containerView.origin.y, r.container);
        EXPECT_EQ(f.mTableview.origin.y, r.table);
        EXPECT_EQ(f.mCollectionView.origin.y, r.collection);
        EXPECT_EQ(f.zzlb_btn_pay.origin.y, r.buyY);
        // The bar's y uses the real height, not the set's. For 960 it is 960 - 155 = 805.
        EXPECT_EQ(f.progressView.origin.y, r.height - r.barD);
        EXPECT_EQ(f.titleFontSize, r.title);
        // The buy button sits above the grid and the bar inside its track on every set.
        EXPECT_LT(f.zzlb_btn_pay.maxY(), f.mCollectionView.origin.y);
        EXPECT_GE(f.progressView.origin.y, f.progress_bj_view.origin.y);
        EXPECT_LE(f.progressView.maxY(), f.progress_bj_view.maxY());
    }
}

// The build names the screen's height in the debug log only (the default log keeps one line per
// event), before or after the set's views as each height has it.
TEST_F(GiftShopTest, TheBuildNamesTheScreensHeightInTheDebugLogOnly) {
    const struct {
        double height;
        // 568 and 926 have no marker. Only 896 and 736 log theirs before the set's views.
        const char* marker;  // none: a set of its own and no line
        bool beforeSet;
    } rows[] = {
        {480, "ONESCREEN", false},    {568, nullptr, false},        {667, "THREESCREEN", false},
        {1104, "FOURSCREEN", false},  {960, "FOURSCREENt1", false}, {1136, "FOURSCREENt2", false},
        {1134, "FOURSCREEN3", false}, {1920, "FOURSCREEN4", false}, {926, nullptr, false},
        {844, "FOURSCREEN6", false},  {812, "FOURSCREEN7", false},  {896, "FOURSCREEN8", true},
        {736, "FOURSCREEN9", true},   {700, "FOURSCREEN10", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.height);
        const auto marker = GiftShopFrames::marker(row.height);
        ASSERT_EQ(marker.has_value(), row.marker != nullptr);
        if (marker) {
            EXPECT_STREQ(marker->text, row.marker);
            EXPECT_EQ(marker->beforeSet, row.beforeSet);
        }
    }

    // The 844 marker and the "kd= 375" width line both appear only when verbose logging is on.
    for (bool verbose : {false, true}) {
        oskit::setVerboseLog(verbose);
        openWindow({375, 844});
        auto shop = openShop();
        EXPECT_EQ(logged("FOURSCREEN6"), verbose);
        EXPECT_EQ(logged("kd= 375"), verbose);
        driver->tap(shop->zklb_back_Image());
        animate();
    }
    // Verbose logging is turned back off so later tests see the default log.
    oskit::setVerboseLog(false);
}

TEST_F(GiftShopTest, TheShopBuildsAndClosesOnEverySetAndOn960) {
    for (double height : {568.0, 667.0, 736.0, 812.0, 844.0, 896.0, 926.0, 960.0}) {
        SCOPED_TRACE(height);
        // Only 960 is paired with width 540; every other height uses 375.
        const double width = height == 960 ? 540 : 375;
        openWindow({width, height});
        auto shop = openShop();
        const GiftShopFrames f = GiftShopFrames::forScreen(width, height);
        EXPECT_EQ(shop->mTableview().frame(), f.mTableview);
        EXPECT_EQ(shop->zzlb_btn_pay().frame(), f.zzlb_btn_pay);
        EXPECT_EQ(shop->progressView().frame(), f.progressView);
        // The back button is 55 square at the left, 60 points above the bottom edge; at 667 that
        // puts it at y 607.
        EXPECT_EQ(shop->zklb_back_Image().frame(), oskit::ui::Rect(0, height - 60, 55, 55));
        EXPECT_EQ(shop->mTableview().numberOfRows(0), 2);
        driver->tap(shop->zklb_back_Image());
        animate();
        EXPECT_FALSE(somethingShown());
    }
}

TEST_F(GiftShopTest, PicturesOfTabsOneToThreeAndThePopUp) {
    for (oskit::ui::Size size : {oskit::ui::Size{375, 667}, oskit::ui::Size{540, 960}}) {
        const std::string suffix =
            std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
        openWindow(size);
        auto shop = openShop();
        screenshot("gift-shop-tab1-" + suffix + ".png");
        ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { driver->tap(shop->tabButton(2)); }));
        screenshot("gift-shop-tab2-" + suffix + ".png");
        ASSERT_TRUE(oneMore(GiftPath::kPurchaseLimitActList, [&] { driver->tap(shop->tabButton(3)); }));
        screenshot("gift-shop-tab3-" + suffix + ".png");
        ASSERT_TRUE(oneMore(GiftPath::kReceiveFreeGift, [&] { driver->tap(shop->mGiftRig()); }));
        screenshot("gift-shop-popup-" + suffix + ".png");
        tapPanel(*dynamic_cast<PopDialog*>(driver->presentedChain().back()));
        // Closing the pop-up reloads tab 3. The count is cumulative across sizes: the tab tap and
        // the close give 2 at 375, and 4 by the end at 540.
        ASSERT_TRUE(requested(GiftPath::kPurchaseLimitActList, 2 * (size.width == 540 ? 2 : 1)));
        driver->tap(shop->zklb_back_Image());
        animate();
    }
}

}  // namespace
