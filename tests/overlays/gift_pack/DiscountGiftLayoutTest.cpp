// The landscape gift-pack shop on the virtual clock against the fake operator server: where it
// differs from the portrait shop, the sponsorship button's table, payment results reaching only
// the shop that ordered once it is closed, and pictures of its three tabs on three screens.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "oskit/foundation/NotificationCenter.h"
#include "overlays/gift_pack/DiscountGiftLayout.h"
#include "overlays/gift_pack/PopLandesDialog.h"
#include "overlays/gift_pack/XglbCellTableViewCell.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "tests/overlays/gift_pack/GiftShopFixture.h"

namespace {

using oskit::Value;
using Server = tavix::test::FakeOperatorServer;
using Tab = DiscountGiftLayoutViews::Tab;

// Fixture for the landscape shop built on GiftShopTest. It adds helpers that open the shop, switch
// tabs, reach rows and pickers and post payment results. `orders` is shared with ordersNotFree so
// each order reply gets its own number.
class DiscountGiftLayoutTest : public GiftShopTest {
protected:
    // Presents a new landscape shop as the shell does and waits for tab 1's reply.
    std::shared_ptr<DiscountGiftLayout> openLandscape() {
        auto shop = std::make_shared<DiscountGiftLayout>();
        // The half-transparent grey background and the over-current-context style are the same
        // settings GiftShopFailureTest::present uses for both shops.
        shop->view().setBackgroundColor(oskit::ui::Color::gray(0, 0.5));
        shop->setModalPresentationStyle(oskit::ui::ModalPresentationStyle::OverCurrentContext);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the shop.
        EXPECT_TRUE(oneMore(GiftPath::kTimeActInfo, [&] { window->rootViewController()->present(shop, false); }));
        // Settling after the reply lets tab 1's rows be laid out before callers ask for their
        // cells.
        driver->settle();
        return shop;
    }
    static const char* tabPath(int tab) {
        // Tabs are numbered 1 to 3; any other number, 0 included, falls through to the
        // purchase-limited path.
        return tab == 1 ? GiftPath::kTimeActInfo : tab == 2 ? GiftPath::kSponsorActInfo : GiftPath::kPurchaseLimitActList;
    }
    void showTab(DiscountGiftLayout& shop, int tab) {
        // Tab numbers are 1-based and the Tab enum is not, so tab 2 taps Tab value 1; the tap must
        // produce exactly one more request for that tab's path.
        ASSERT_TRUE(oneMore(tabPath(tab), [&] { driver->tap(shop.views().tabButton(static_cast<Tab>(tab - 1))); }));
    }
    GroupCell& row(DiscountGiftLayout& shop, int index) {
        // Only rows currently on screen have a cell, which is why the second test scrolls before
        // touching row 1.
        auto* cell = dynamic_cast<GroupCell*>(shop.views().xslbTableView().cellForRow({0, index}).get());
        EXPECT_NE(cell, nullptr) << "row " << index << " is on screen";
        return *cell;
    }
    // Fills slot `slot` of row `index` with the picker's first candidate; false when no picker came.
    bool fill(DiscountGiftLayout& shop, int index, int slot) {
        // The slot tap either presents the picker or only toasts; animate lets a presentation
        // finish before the chain is read.
        driver->tap(row(shop, index).xslb_item_img(slot));
        animate();
        // When the slot only toasted, the top of the chain is still the shop, the cast fails and
        // fill reports false.
        auto* picker = dynamic_cast<XslbAdditemLandes*>(driver->presentedChain().back());
        if (!picker) {
            return false;
        }
        // Always takes the tile at item 0, section 0, the picker's first candidate.
        auto tile = picker->collectionView().cellForItem({0, 0});
        EXPECT_NE(tile, nullptr);
        driver->tap(*tile);
        animate();
        return true;
    }
    // Imitates the shell's order callback. cpOrderID must match the paying shop's order, as the
    // fourth test shows with "somebody-else" being ignored. An absent `code` leaves the key out
    // entirely.
    static void postResult(const Value& code, const std::string& cpOrderID = "GF1") {
        Value result = Value::dictionary({{"orderID", "CH1"}, {"cpOrderID", cpOrderID}, {"amount", "0.50"}});
        if (!code.isAbsent()) {
            result.set("code", code);
        }
        oskit::NotificationCenter::defaultCenter().post(ShellNotification::kCreatOrderCallBack, nullptr, result);
    }
    void ordersNotFree() {
        // Each order reply carries a fresh order number GF1, GF2, … taken from `orders`; the
        // fourth test relies on this to see one payment reach `channel`.
        server.replyWith(Server::kOrderGift, [this](const Server::Received& received) {
            return tavix::test::valueReply(
                Server::orderGiftReply(received.bodyJson, "GF" + std::to_string(++orders), "0"));
        });
    }
    int orders = 0;
};

TEST_F(DiscountGiftLayoutTest, PaymentResultsToastFailuresAndClaimAPaidSponsorship) {
    openWindow({812, 375});
    auto shop = openLandscape();
    // Unlike portrait: code 1 tells the player, and a success on tab 2 claims instead of reloading.
    const struct {
        int tab;
        // Value, so the table can cover an integer code, the text "1" and an absent code, which
        // tab 1 treats as a success.
        Value code;
        const char* toast;
        // The path expected to be requested after the result; nullptr means none. kReceiveGift
        // marks a claim rather than a tab reload.
        const char* sent;
    } cases[] = {{1, 0, DiscountGiftLayout::kBought, GiftPath::kTimeActInfo},
                 {1, 1, DiscountGiftLayout::kPaymentFailed, nullptr},
                 {1, "1", DiscountGiftLayout::kPaymentFailed, nullptr},
                 {1, Value(), DiscountGiftLayout::kBought, GiftPath::kTimeActInfo},
                 {2, 0, nullptr, GiftPath::kReceiveGift},
                 {2, 1, DiscountGiftLayout::kPaymentFailed, nullptr},
                 {3, 0, DiscountGiftLayout::kBought, GiftPath::kPurchaseLimitActList},
                 {3, 1, DiscountGiftLayout::kPaymentFailed, nullptr}};
    // The tab is switched only when needed, since showTab asserts that exactly one more request is
    // sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " code " + c.code.description());
        if (shop->title_itempost() != c.tab) {
            showTab(*shop, c.tab);
        }
        // Counts taken before posting, so each case checks only the requests it caused itself.
        const std::size_t tabBefore = handled(tabPath(c.tab));
        const std::size_t claimsBefore = handled(GiftPath::kReceiveGift);
        postResult(c.code);
        driver->settle();
        // Null-safe comparison: a nullptr expectation matches neither toast text nor any path.
        auto same = [](const char* a, const char* b) { return a && b && std::string(a) == b; };
        for (const char* text : {DiscountGiftLayout::kBought, DiscountGiftLayout::kPaymentFailed}) {
            EXPECT_EQ(toasts(text), same(c.toast, text) ? 1u : 0u) << text;
        }
        // Trace for {2, 0, nullptr, kReceiveGift}: claims is true and reloads is false, so tab 2's
        // count must stay the same while receive-gift rises by one.
        const bool claims = same(c.sent, GiftPath::kReceiveGift);
        const bool reloads = c.sent && !claims;
        EXPECT_TRUE(requested(GiftPath::kReceiveGift, claimsBefore + (claims ? 1 : 0)));
        EXPECT_TRUE(requested(tabPath(c.tab), tabBefore + (reloads ? 1 : 0)));
        if (claims) {
            // A claim presents the goods dialog; tapping its panel must reload tab 2 once.
            auto* pop = dynamic_cast<PopLandesDialog*>(driver->presentedChain().back());
            ASSERT_NE(pop, nullptr) << "the claimed goods are shown";
            ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { tapPanel(*pop); }));
        }
        // Advancing two seconds lets this case's one-second toast end, so the next case counts
        // only its own.
        driver->advance(2);
        driver->settle();
    }
    // Posting results directly never goes through the payment channel.
    EXPECT_EQ(channel.payments.size(), 0u);
}

TEST_F(DiscountGiftLayoutTest, IncompletePacksEmptyPickersAndRefusedRepliesDifferFromPortrait) {
    openWindow({812, 375});
    auto shop = openLandscape();
    // At load, only tab 1 is fetched, and the other two tab containers stay hidden.
    EXPECT_EQ(server.count(Server::kTimeActInfo), 1u) << "loading sends tab 1's request only";
    EXPECT_EQ(server.count(Server::kSponsorActInfo), 0u);
    EXPECT_TRUE(shop->views().tab(Tab::kSponsorship).container->isHidden());
    EXPECT_TRUE(shop->views().tab(Tab::kPurchaseLimited).container->isHidden());
    EXPECT_EQ(server.received(Server::kTimeActInfo)[0].bodyJson, Value::dictionary({{"server_id", "s1"}, {"acttype", 1}}));

    // Pack 12 (row 1) has three candidates: two slots filled, the pay tap toasts and orders nothing.
    shop->views().xslbTableView().setContentOffset({0, 110});
    // Scrolling by 110 brings row 1 (pack 12) on screen so that row() can return its cell.
    driver->settle();
    // Slots 1 and 3 are filled and slot 2 is left empty, so the pack is incomplete.
    ASSERT_TRUE(fill(*shop, 1, 1));
    ASSERT_TRUE(fill(*shop, 1, 3));
    driver->tap(row(*shop, 1).xslb_item_button());
    driver->settle();
    EXPECT_EQ(toasts(DiscountGiftLayout::kChooseThree), 1u);
    // An incomplete pack is rejected with a toast alone; no alert is presented over the shop.
    EXPECT_EQ(driver->presentedChain().back(), shop.get()) << "no alert, the shop stays open";
    ASSERT_TRUE(fill(*shop, 1, 2));
    // Advancing lets the choose-three toast end before the no-more-items toast is counted.
    driver->advance(2);
    // All three sit in the slots: a slot tap toasts instead of opening an empty picker.
    driver->tap(row(*shop, 1).xslb_item_img(2));
    driver->settle();
    EXPECT_EQ(toasts(DiscountGiftLayout::kNoMoreItems), 1u);
    EXPECT_EQ(driver->presentedChain().back(), shop.get()) << "no picker";
    EXPECT_EQ(shop->itempost(), 2);
    // Neither the refused pay tap nor the slot taps sent an order.
    EXPECT_EQ(server.count(Server::kOrderGift), 0u);

    // The buy state's title, then a refused reply leaves the tab, the button and the chest alone.
    showTab(*shop, 2);
    EXPECT_EQ(shop->views().ZzlbLqBtn().currentTitle(), "购买领取");
    EXPECT_FALSE(shop->views().ZzzlbCollectionView().isHidden());
    // The image pointer is kept so that identity can be compared after the refused reply.
    const oskit::ui::ImagePtr chest = shop->views().rootGiftImge().image();
    // The next tab-2 reply has status 0 and a changed heading; none of it may reach the screen.
    server.reply(Server::kSponsorActInfo, Server::envelope(0, "closed", Value::dictionary({{"headtitle", "变了"}})));
    showTab(*shop, 2);
    EXPECT_EQ(shop->views().tab(Tab::kSponsorship).title->text(), "赞助标题");
    EXPECT_EQ(shop->views().ZzlbLqBtn().currentTitle(), "购买领取");
    EXPECT_FALSE(shop->views().rootGiftImge().isHidden());
    EXPECT_EQ(shop->views().rootGiftImge().image(), chest);

    // The chest claims the current tab's gift whatever it shows.
    showTab(*shop, 3);
    ASSERT_TRUE(oneMore(GiftPath::kReceiveFreeGift, [&] { driver->tap(shop->views().rootGiftImge()); }));
    // Tab 1's load body carried acttype 1; the chest tap on tab 3 sends 10, so the claim follows
    // the current tab.
    EXPECT_EQ(server.received(Server::kReceiveFreeGift)[0].bodyJson["acttype"], Value(10));
}

TEST_F(DiscountGiftLayoutTest, TheSponsorshipButtonFollowsItsTable) {
    openWindow({812, 375});
    auto shop = openLandscape();
    const struct {
        // Both flags are Values, so the rows mix integers with text such as "1".
        Value isbuy, isreceive;
        const char* title;
        bool enabled;
        int state;
        bool tapClaims;
    } cases[] = {
        {0, 0, "购买领取", true, 1, false},   {1, 1, "已领取", false, 2, false},
        {1, 0, "一键领取", true, 3, true},    {0, 1, "已领取", false, 3, false},
        {"1", "0", "一键领取", true, 3, true}, {2, 1, "已领取", false, 3, false},
        // Not in the table: the button stays as the row before left it.
        {2, 0, "已领取", false, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isbuy.description() + "," + c.isreceive.description());
        // The flags go to the server before showTab fetches tab 2, so the button is drawn from
        // them.
        sponsorship(c.isbuy, c.isreceive);
        showTab(*shop, 2);
        oskit::ui::Button& button = shop->views().ZzlbLqBtn();
        EXPECT_EQ(button.currentTitle(), c.title);
        EXPECT_EQ(button.isEnabled(), c.enabled);
        EXPECT_EQ(shop->zzlb_is_pay(), c.state);
        // State 1 is the buy state; tapping it would start an order, so it is not tapped here.
        if (c.state != 1) {
            const std::size_t claims = handled(GiftPath::kReceiveGift);
            driver->tap(button);
            // Only state 3 with the button enabled claims. Trace: {1, 0} gives one claim, while
            // {0, 1} is disabled and the tap sends nothing.
            EXPECT_TRUE(requested(GiftPath::kReceiveGift, claims + (c.tapClaims ? 1 : 0)));
            if (c.tapClaims) {
                animate();
                auto* pop = dynamic_cast<PopLandesDialog*>(driver->presentedChain().back());
                ASSERT_NE(pop, nullptr);
                ASSERT_TRUE(oneMore(GiftPath::kSponsorActInfo, [&] { tapPanel(*pop); }));
            }
        }
    }
    EXPECT_EQ(server.count(Server::kOrderGift), 0u) << "no state here orders";
}

TEST_F(DiscountGiftLayoutTest, OnlyTheClosedShopThatPaidHearsItsResultOnce) {
    openWindow({812, 375});
    ordersNotFree();
    // weak_ptr lets the test see when the shop is released once it leaves the window.
    std::weak_ptr<DiscountGiftLayout> idle = openLandscape();
    driver->tap(idle.lock()->views().rootColse());
    animate();
    EXPECT_FALSE(somethingShown());
    EXPECT_TRUE(idle.expired()) << "a closed shop without an order lets go";

    std::weak_ptr<DiscountGiftLayout> buyer = openLandscape();
    showTab(*buyer.lock(), 2);
    // With ordersNotFree active, the buy tap on tab 2 orders and starts a payment through
    // `channel`.
    driver->tap(buyer.lock()->views().ZzlbLqBtn());
    ASSERT_TRUE(pumpUntil([&] { return channel.payments.size() == 1; }));
    animate();
    EXPECT_FALSE(somethingShown()) << "a paid sponsorship closes the shop";
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "0.50");
    // The closed buyer is kept alive until its order's result arrives.
    ASSERT_FALSE(buyer.expired()) << "it waits for its order's result";

    // Another shop on the sponsorship tab, closed: it must not claim on the buyer's result.
    std::weak_ptr<DiscountGiftLayout> other = openLandscape();
    showTab(*other.lock(), 2);
    driver->tap(other.lock()->views().rootColse());
    animate();

    // A result for another order is ignored; the buyer claims only on its own gameOrderId.
    postResult(0, "somebody-else");
    driver->settle();
    postResult(0, channel.payments[0].payment.gameOrderId);
    // The second shop, also closed on tab 2, must not add a claim of its own.
    ASSERT_TRUE(requested(GiftPath::kReceiveGift, 1)) << "one result, one claim";
    animate();
    auto* pop = dynamic_cast<PopLandesDialog*>(driver->presentedChain().back());
    ASSERT_NE(pop, nullptr) << "the claimed goods are shown";
    tapPanel(*pop);
    driver->advance(2);
    driver->settle();
    // A repeated result: pumping for half a second with a never-true condition just gives a second
    // claim time to show up.
    postResult(0, channel.payments[0].payment.gameOrderId);
    pumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(handled(GiftPath::kReceiveGift), 1u);
    EXPECT_EQ(server.count(Server::kReceiveGift), 1u);
    EXPECT_TRUE(buyer.expired()) << "then it lets go";
    EXPECT_TRUE(other.expired());
}

TEST_F(DiscountGiftLayoutTest, PicturesOfTheThreeTabsOnThreeScreens) {
    // Every opening in the loop gets the same tab-1 reply built with timeLimited(4).
    server.reply(Server::kTimeActInfo, Server::envelope(1, "ok", timeLimited(4)));
    for (oskit::ui::Size size : {oskit::ui::Size{812, 375}, oskit::ui::Size{667, 375}, oskit::ui::Size{960, 540}}) {
        const std::string suffix =
            std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
        SCOPED_TRACE(suffix);
        openWindow(size);
        auto shop = openLandscape();
        // Filling slot 2 of row 0 puts a filled slot into the tab-1 picture.
        ASSERT_TRUE(fill(*shop, 0, 2));
        EXPECT_GT(shop->views().xslbTableView().numberOfRows(0), 0);
        screenshot("gift-landscape-tab1-" + suffix + ".png");
        showTab(*shop, 2);
        EXPECT_EQ(shop->views().ZzzlbCollectionView().numberOfItems(0), 4);
        screenshot("gift-landscape-tab2-" + suffix + ".png");
        showTab(*shop, 3);
        EXPECT_EQ(shop->views().XglbTableView().numberOfRows(0), 2);
        screenshot("gift-landscape-tab3-" + suffix + ".png");
        // Closing the shop leaves nothing shown before the next openWindow.
        driver->tap(shop->views().rootColse());
        animate();
        EXPECT_FALSE(somethingShown());
    }
}

// Shown twice by the same steps, the shop draws the same pictures, the sponsorship button's random
// colour and the packs' time left included; the time left follows the virtual clock.
TEST_F(DiscountGiftLayoutTest, TheSameStepsDrawTheSamePicturesAndTimeLeftFollowsTheVirtualClock) {
    auto bytes = [](const std::string& name) {
        std::ifstream file(testsupport::artifactPath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::shared_ptr<DiscountGiftLayout> shop;
    for (const char* run : {"a", "b"}) {
        // Restarting the pinned sources on the same clock makes run "b" repeat run "a" step for
        // step.
        giftsupport::restartSources(clock);
        openWindow({812, 375});
        // Reassigned on each run, so the timeLeft checks use run "b"'s shop.
        shop = openLandscape();
        showTab(*shop, 2);
        screenshot(std::string("gift-landscape-steady-tab2-") + run + ".png");
        showTab(*shop, 3);
        screenshot(std::string("gift-landscape-steady-tab3-") + run + ".png");
    }
    for (const char* tab : {"tab2", "tab3"}) {
        const std::string first = bytes(std::string("gift-landscape-steady-") + tab + "-a.png");
        EXPECT_FALSE(first.empty()) << tab;
        EXPECT_TRUE(first == bytes(std::string("gift-landscape-steady-") + tab + "-b.png")) << tab;
    }

    auto timeLeft = [&](int index) {
        auto* cell = dynamic_cast<XglbCellTableViewCell*>(shop->views().XglbTableView().cellForRow({0, index}).get());
        // "no row" stands in for a missing cell, so a failed check prints that instead of
        // crashing.
        return cell ? cell->end_time().text() : std::string("no row");
    };
    EXPECT_EQ(timeLeft(0), "3天4小时5分");
    EXPECT_EQ(timeLeft(1), "40天0小时0分") << "an end in milliseconds";
    // 7260 seconds is 2 hours 1 minute. It turns 3 days 4 h 5 min into 3 days 2 h 4 min, and 40
    // days 0 h 0 min into 39 days 21 h 59 min.
    driver->advance(2 * 3600 + 60);
    // Refetching tab 3 rewrites the cells with the time left on the advanced clock.
    showTab(*shop, 3);
    EXPECT_EQ(timeLeft(0), "3天2小时4分");
    EXPECT_EQ(timeLeft(1), "39天21小时59分");
}

}  // namespace
