// The portrait pavilion's resource and privilege tabs end to end: the fake operator server on
// loopback, the window on the virtual clock, pictures under test-artifacts.

#include "overlays/resource_pavilion/ResourcePavilion.h"

#include <cmath>

#include "oskit/foundation/NotificationCenter.h"
#include "overlays/gift_pack/PopDialog.h"
#include "overlays/resource_pavilion/PizViewController.h"
#include "overlays/resource_pavilion/ZygLeftCell.h"
#include "shell/qy_sdk/ShellNotifications.h"
#include "tests/overlays/resource_pavilion/PavilionScreenFixture.h"

namespace {

using oskit::Value;
using oskit::ui::Rect;
using tavix::test::FakeOperatorServer;

// The helpers that load something check the fake server's count for a request path instead of
// waiting a fixed time. A failed ASSERT inside a helper only leaves the helper, so the calling
// test goes on with the failure recorded.
class ResourcePavilionTest : public PavilionScreenTest {
protected:
    // Opens with the demo's lists and waits for the first detail.
    void openWithDemo(oskit::ui::Size size) {
        // The demo replies are scripted before open, so the first list and detail requests find
        // them.
        scriptDemo();
        open(size);
        ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    }
    ZztqCell* row(int index) {
        // Gets the row in section 0 of the privilege table. It is null when there is no such cell
        // or the cell is not a ZztqCell, so tests check it before use.
        return dynamic_cast<ZztqCell*>(pavilion->views().zztq_tableview->cellForRow({0, index}).get());
    }
    void showPrivileges() {
        // The count is taken before the tap, so a second call waits for a fresh list instead of
        // accepting the first one again.
        const std::size_t before = server.count(FakeOperatorServer::kPrivilegeActList);
        ASSERT_TRUE(driver->tap(*pavilion->views().zyg_zztq));
        ASSERT_TRUE(answered(FakeOperatorServer::kPrivilegeActList, before + 1));
    }
    const oskit::ui::Label& countDown() { return *pavilion->views().zyg_djs_label; }
    const oskit::ui::Button& buyButton() { return *pavilion->views().zyg_btn_isbuy; }
};

TEST_F(ResourcePavilionTest, ResourceTabShowsTheFirstActivityAndCountsDownAt375x667) {
    openWithDemo({375, 667});
    const PavilionViews& v = pavilion->views();
    // The panel starts 20 down and is 577 high, ending at 597. The close mark below it at 607 is
    // 55 square and ends at 662, inside 667.
    EXPECT_EQ(v.root_view->frame(), Rect(0, 20, 375, 577));
    EXPECT_EQ(v.root_view->superview(), &pavilion->view()) << "a screen tall enough scrolls nothing";
    EXPECT_EQ(v.zyg_back_Image->frame(), Rect(0, 607, 55, 55));
    EXPECT_EQ(v.zyg_btn->frame(), Rect(0, 0, 78.25, 48));
    EXPECT_EQ(v.zyg_zztq->frame(), Rect(234.75, 0, 78.25, 40));
    // Each badge's x is its tab's right edge less 15: 78.25−15 = 63.25, 156.5−15 = 141.5,
    // 234.75−15 = 219.75 and 313−15 = 298. The last one also equals 375−77, the rule the layout
    // table test checks at every width.
    const double badges[] = {63.25, 141.5, 219.75, 298};
    const oskit::ui::ImageView* badgeViews[] = {v.zyg_zyg_hd.get(), v.zyg_flzp_hd.get(), v.zyg_cjzp_hd.get(),
                                                v.zyg_zztq_hd.get()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(badgeViews[i]->frame().origin.x, badges[i]) << "badge " << i;
    }
    // Tabs and badges are plain subviews of the bar, not arranged: eight, badges above the tabs,
    // and the bar's laying out leaves their frames alone.
    ASSERT_EQ(v.zyg_title_stack->subviews().size(), 8u);
    EXPECT_TRUE(v.zyg_title_stack->arrangedSubviews().empty());
    // Forcing a layout pass shows the frames are kept, not only set after the last pass.
    v.zyg_title_stack->setNeedsLayout();
    v.zyg_title_stack->layoutIfNeeded();
    EXPECT_EQ(v.zyg_flzp->frame(), Rect(78.25, 0, 78.25, 40));
    // The first tab is at the bottom and the last badge on top, so the badges draw over the tabs.
    EXPECT_EQ(v.zyg_title_stack->subviews()[0].get(), v.zyg_btn.get());
    EXPECT_EQ(v.zyg_title_stack->subviews()[7].get(), v.zyg_zztq_hd.get());

    // The detail asked for is the first entry's, with the id as the list gave it.
    EXPECT_EQ(server.received(FakeOperatorServer::kSourceActInfo).back().bodyJson["activity_id"], Value(301));
    EXPECT_EQ(v.zyg_left_tableview->numberOfRows(0), 3);
    auto* first = dynamic_cast<ZygLeftCell*>(v.zyg_left_tableview->cellForRow({0, 1}).get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->price_label().text(), "6.50");
    auto* third = dynamic_cast<ZygLeftCell*>(v.zyg_left_tableview->cellForRow({0, 2}).get());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->price_label().text(), "0.50");
    EXPECT_EQ(v.zyg_right_root_title->text(), "礼盒");
    EXPECT_EQ(v.zyg_right_root_goods_num->text(), "2");
    EXPECT_EQ(v.zyg_right_collection->numberOfItems(0), 3);
    // The pavilion holds the chosen ids and the amount as text, with the amount at three decimals.
    EXPECT_EQ(pavilion->zygxq_activity_id(), "301");
    EXPECT_EQ(pavilion->zygxq_goods_id(), "3011");
    EXPECT_EQ(pavilion->zygxq_amount(), "6.000");

    // One day, hour, minute and second ahead: the first tick has already taken its second.
    EXPECT_EQ(countDown().text(), "倒计时:01天01小时01分00秒");
    EXPECT_FALSE(countDown().isHidden());
    EXPECT_EQ(buyButton().currentTitle(), "购买领取");
    // One virtual second later, 90059 seconds read 01天01小时00分59秒.
    driver->advance(1);
    EXPECT_EQ(countDown().text(), "倒计时:01天01小时00分59秒");
    ASSERT_TRUE(driver->writePng(artifact("pavilion_resources_375x667.png")));

    showPrivileges();
    EXPECT_FALSE(pavilion->countingDown()) << "leaving tab 1 stops its count-down";
    EXPECT_TRUE(v.zyg_view->isHidden());
    EXPECT_FALSE(v.zztq_view->isHidden());
    // The selected tab is drawn taller: tab 4 is now 48 high and tab 1 is down to 38.
    EXPECT_EQ(v.zyg_zztq->bounds().size.height, 48);
    EXPECT_EQ(v.zyg_btn->bounds().size.height, 38);
    ASSERT_EQ(v.zztq_tableview->numberOfRows(0), 2);
    ZztqCell* silver = row(0);
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ(silver->title_label().text(), "白银赞助");
    EXPECT_EQ(silver->root_goodsname_label().text(), "称号x  1 ");
    EXPECT_EQ(silver->sublist_goodsname_label().text(), "钻石x  100 \n");
    EXPECT_EQ(silver->djs_label().text(), "03天00时00分03秒") << "a second has gone by";
    EXPECT_EQ(silver->btn_isbug().currentTitle(), "购买领取");
    // The second row's state gives the claim title, and its count-down is hidden.
    EXPECT_EQ(row(1)->btn_isbug().currentTitle(), "一键领取");
    EXPECT_TRUE(row(1)->djs_label().isHidden());
    ASSERT_TRUE(driver->writePng(artifact("pavilion_privileges_375x667.png")));
}

// 540x960 has no layout of its own: it shows the 375x667 phone's layout 1.44 times larger, so the
// wheel and the winners panel keep the places they have on that phone, and taps still reach the
// scaled views.
TEST_F(ResourcePavilionTest, TallScreenWithoutItsOwnLayoutShowsAPhoneLayoutScaledUpAndCloses) {
    openWithDemo({540, 960});
    EXPECT_TRUE(logged("FOURSCREENt1"));
    const PavilionViews& v = pavilion->views();
    ASSERT_NE(v.stage, nullptr);
    EXPECT_EQ(v.root_view->frame(), Rect(0, 20, 375, 577)) << "the 667 layout";
    // The height ratio is 960/667 ≈ 1.4393 and the width ratio 540/375 = 1.44, so the height
    // decides. The panel is then 375×1.4393 ≈ 539.7 wide, about 0.15 short on each side, and
    // centred at 270.
    const double scale = 960.0 / 667;
    // These values are in screen points after the stage's scaling. The view's own frame, checked
    // above, stays at the 667 layout's 20 and 577.
    const Rect panel = frame(*v.root_view);
    EXPECT_NEAR(panel.midX(), 270, 0.5) << "centred";
    EXPECT_NEAR(panel.size.width, 375 * scale, 0.5);
    // 20 × 1.4393 ≈ 28.8 points down.
    EXPECT_NEAR(panel.origin.y, 20 * scale, 0.5);
    EXPECT_EQ(countDown().text(), "倒计时:01天01小时01分00秒");
    ASSERT_TRUE(driver->writePng(artifact("pavilion_resources_540x960.png")));

    // On the phone the wheel's middle is at 170 of 375 and the winners panel starts 235 below the
    // page's top, 45 above the wheel's bottom: the same, scaled.
    ASSERT_TRUE(driver->tap(*v.zyg_flzp));
    ASSERT_FALSE(v.flzp.view->isHidden());
    const Rect wheel = frame(*v.flzp.bs_d);
    const Rect winners = frame(*v.flzp.botome_xx_bj);
    // 170 × 1.4393 ≈ 244.7 past the panel's left edge.
    EXPECT_NEAR(wheel.midX(), panel.origin.x + 170 * scale, 0.5);
    EXPECT_NEAR(wheel.size.width, 300 * scale, 0.5);
    EXPECT_NEAR(wheel.maxY() - winners.origin.y, 45 * scale, 0.5);
    ASSERT_TRUE(driver->writePng(artifact("pavilion_welfare_wheel_540x960.png")));
    showPrivileges();
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("pavilion_privileges_540x960.png")));
    ZztqCell* silver = row(0);
    ASSERT_NE(silver, nullptr);
    // This is checked on the scaled screen: the button's right edge stays inside the table's.
    EXPECT_LE(frame(silver->btn_isbug()).maxX(), frame(*v.zztq_tableview).maxX())
        << "the row's button on the row";

    // Closing must also stop the count-down, the rows' timers and the observer, as the checks
    // after one settling second show.
    EXPECT_TRUE(driver->tap(*v.zyg_back_Image));
    driver->advance(1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(pavilion->countingDown());
    EXPECT_EQ(pavilion->rowsCounting(), 0u);
    EXPECT_FALSE(pavilion->observing());
}

TEST(PavilionLayout, ScreensWithoutALayoutShowTheNearestPhoneScaledUp) {
    const struct {
        double width, height;
        std::optional<int> layout;
        double scale;
    } cases[] = {
        {540, 960, 667, 960.0 / 667},
        {1080, 1920, 667, 1920.0 / 667},
        {600, 800, 667, 800.0 / 667},   // wider than the phones: blank sides
        {428, 1000, 844, 428.0 / 390},  // a tall phone, as wide as the screen
        {375, 667, std::nullopt, 0},    // a layout of its own
        {414, 896, std::nullopt, 0},
        {375, 500, std::nullopt, 0},  // smaller than every phone: nearest layout, scrolled
        {320, 480, std::nullopt, 0},
    };
    // In every scaled case here the scale is the smaller of the two ratios. 540x960 takes 960/667
    // ≈ 1.439 over 540/375 = 1.44. 600x800 takes 800/667 ≈ 1.199 over 1.6. 428x1000 takes 428/390
    // ≈ 1.097 over 1000/844 ≈ 1.185.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto fit = PavilionLayout::scaledFit(c.width, c.height);
        // A screen with a layout of its own, or one smaller than every phone, gets no fit. So both
        // sides must agree on emptiness before the values are compared.
        ASSERT_EQ(fit.has_value(), c.layout.has_value());
        if (fit) {
            EXPECT_EQ(fit->height, *c.layout);
            // DOUBLE_EQ allows only four ulps, so the scale must come out as this single division
            // does, not as a rounded value.
            EXPECT_DOUBLE_EQ(fit->scale, c.scale);
        }
    }
}

// A screen shorter than the smallest layout takes that layout and scrolls it above the close mark,
// so the buy button can be reached and pressed.
TEST_F(ResourcePavilionTest, ShortScreenScrollsThePanelToTheBuyButton) {
    openWithDemo({375, 500});
    EXPECT_TRUE(logged("FOURSCREEN10"));
    const PavilionViews& v = pavilion->views();
    ASSERT_NE(v.root_scroll, nullptr);
    EXPECT_EQ(v.root_view->frame(), Rect(0, 20, 375, 478)) << "the 568 layout at its own height";
    // The scroll area is the 440 points above the close mark. 440 + 55 = 495 keeps the mark on a
    // 500-high screen.
    EXPECT_EQ(frame(*v.root_scroll), Rect(0, 0, 375, 440));
    EXPECT_EQ(frame(*v.zyg_back_Image), Rect(0, 440, 55, 55))
        << "the close mark keeps to the screen's bottom";
    EXPECT_GT(frame(buyButton()).maxY(), 440) << "the button starts below the visible part";
    ASSERT_TRUE(driver->writePng(artifact("pavilion_resources_375x500.png")));

    // A finger moves the panel up (beside the pages, on the panel itself) until the end.
    driver->drag({360, 420}, {360, 250}, 8);
    driver->advance(1);
    EXPECT_EQ(v.root_scroll->contentOffset().y, 68);
    EXPECT_LE(frame(buyButton()).maxY(), 440);
    ASSERT_TRUE(driver->writePng(artifact("pavilion_resources_375x500_scrolled.png")));
    // The tap lands only because the scroll brought the button into the visible 440.
    ASSERT_TRUE(driver->tap(buyButton()));
    ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, 1));
    // A priced order goes to the channel for payment, so there is exactly one payment record.
    ASSERT_EQ(channel.payments.size(), 1u);
    driver->advance(1);
    EXPECT_FALSE(shown()) << "paying closes the pavilion";
}

TEST_F(ResourcePavilionTest, CountDownReadsTheClockAtEachTick) {
    openWithDemo({375, 667});
    // The loop was busy for ten seconds: the next tick shows what the clock says.
    clock.advanceBy(10);
    driver->advance(0.01);
    EXPECT_EQ(countDown().text(), "倒计时:01天01小时00分50秒");

    const struct {
        const char* name;
        double endsIn;
        Value isBuy, isReceive;
        const char* line;  // empty: hidden
        const char* title;
        bool touchable;
        bool counting;
    } cases[] = {
        {"passed, to buy", -5, 0, 0, "", "一键领取", true, false},
        {"running, claimed", 600, 1, 1, "", "已领取", false, true},
        // A pair the tables do not list starts from the first look, not the claimed one before.
        {"running, (0,1) after a claimed one", 600, 0, 1, "倒计时:00天00小时09分59秒", "购买", true, true},
        {"running, bought", 600, "1", "0", "", "一键领取", true, true},
        {"passed, claimed", -1, 1, 1, "", "已领取", false, false},
        {"one second ahead", 1, 0, 0, "", "一键领取", true, false},
        {"a hundred days", 100 * 86400 + 1, 0, 0, "倒计时:100天00小时00分00秒", "购买领取", true, true},
    };
    // Counted once and raised for each case, so each case waits for its own detail reply.
    std::size_t details = server.count(FakeOperatorServer::kSourceActInfo);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        script(FakeOperatorServer::kSourceActInfo,
               detail(301, std::floor(clock.now()) + row.endsIn, row.isBuy, row.isReceive));
        // Called directly with the same id, to load the scripted detail without a tap.
        pavilion->getZygInfoData(301, 0);
        ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, ++details));
        // An empty expected line stands for a hidden label, so the text is compared only when the
        // label is shown.
        EXPECT_EQ(countDown().isHidden(), std::string(row.line).empty());
        if (!std::string(row.line).empty()) {
            EXPECT_EQ(countDown().text(), row.line);
        }
        EXPECT_EQ(buyButton().currentTitle(), row.title);
        EXPECT_EQ(buyButton().isUserInteractionEnabled(), row.touchable);
        EXPECT_EQ(pavilion->countingDown(), row.counting);
    }
}

TEST_F(ResourcePavilionTest, BuyingPaysAndClosesOrClaimsAFreeOrderAndShowsTheGoods) {
    openWithDemo({375, 667});
    // A free order: claimed at once, the goods shown, the list reloaded.
    server.replyWith(FakeOperatorServer::kOrderGift, [](const FakeOperatorServer::Received& request) {
        return tavix::test::valueReply(FakeOperatorServer::orderGiftReply(request.bodyJson, "F1", "1"));
    });
    script(
        FakeOperatorServer::kReceiveSourceGift,
        Value::dictionary(
            {{"goodslist", Value::array({Value::dictionary({{"goodsname", "金币"}, {"goodsnum", 500}})})}}));
    // Taken before the tap, because a free claim also reloads the activity list; this is checked
    // as lists + 1.
    const std::size_t lists = server.count(FakeOperatorServer::kSourceActList);
    ASSERT_TRUE(driver->tap(buyButton()));
    ASSERT_TRUE(answered(FakeOperatorServer::kReceiveSourceGift, 1));
    const Value body = server.received(FakeOperatorServer::kOrderGift).back().bodyJson;
    // Every field of a resource order is a string, with the amount at three decimals. The
    // privilege order below sends activityid as a number instead.
    EXPECT_EQ(body["amount"], Value("6.000"));
    EXPECT_EQ(body["goods_id"], Value("3011"));
    EXPECT_EQ(body["activityid"], Value("301"));
    EXPECT_EQ(server.received(FakeOperatorServer::kReceiveSourceGift).back().bodyJson["activityid"],
              Value("301"));
    EXPECT_TRUE(channel.payments.empty());
    // The reward pop-up is presented from the pavilion and lists the one scripted good.
    auto* popup = dynamic_cast<PopDialog*>(pavilion->presentedViewController());
    ASSERT_NE(popup, nullptr) << "the reward pop-up over the pavilion";
    EXPECT_EQ(popup->ItemdataArray().size(), 1u);
    EXPECT_TRUE(answered(FakeOperatorServer::kSourceActList, lists + 1));
    // Dismissed without animation and settled, so tab 4 can be tapped next.
    popup->dismiss(false);
    driver->settle();

    // A privilege bought with its price as the server sent it; paying closes everything.
    showPrivileges();
    // This time the reply leads to a payment, as the single channel record below shows.
    server.replyWith(FakeOperatorServer::kOrderGift, [](const FakeOperatorServer::Received& request) {
        return tavix::test::valueReply(FakeOperatorServer::orderGiftReply(request.bodyJson, "P1", "0"));
    });
    const std::size_t orders = server.count(FakeOperatorServer::kOrderGift);
    ASSERT_TRUE(driver->tap(row(0)->btn_isbug()));
    ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, orders + 1));
    const Value privilegeBody = server.received(FakeOperatorServer::kOrderGift).back().bodyJson;
    // 68.00 is the price text as the server sent it, kept as is rather than written with three
    // decimals.
    EXPECT_EQ(privilegeBody["amount"], Value("68.00"));
    EXPECT_EQ(privilegeBody["goods_id"], Value("4011"));
    EXPECT_EQ(privilegeBody["activityid"], Value(401));
    ASSERT_EQ(channel.payments.size(), 1u);
    driver->advance(1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(pavilion->rowsCounting(), 0u) << "no row ticks on after the close";
    EXPECT_FALSE(pavilion->observing());

    // The order result no longer reaches the closed pavilion, and nothing ticks.
    const std::size_t privilegeLists = server.count(FakeOperatorServer::kPrivilegeActList);
    // Posted after the close. Over 0.2 s of loop runs, no privilege list is asked for.
    oskit::NotificationCenter::defaultCenter().post(ShellNotification::kCreatOrderCallBack);
    for (int i = 0; i < 10; ++i) {
        loop.runOnce(0.02);
    }
    EXPECT_EQ(server.count(FakeOperatorServer::kPrivilegeActList), privilegeLists);
    // The row may be gone after the close, and an empty text then stands for it on both sides.
    // Five seconds on, the text must be unchanged.
    const std::string before = row(0) ? row(0)->djs_label().text() : "";
    driver->advance(5);
    EXPECT_EQ(row(0) ? row(0)->djs_label().text() : "", before);
}

TEST_F(ResourcePavilionTest, ResourceOrderWithThreeDecimalsIsPaidForItsExactAmount) {
    openWithDemo({375, 667});
    script(FakeOperatorServer::kSourceActInfo, detail(302, 600, 0, 0, "12345678.99"));
    pavilion->getZygInfoData(302, 1);
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 2));
    EXPECT_EQ(pavilion->zygxq_amount(), "12345678.990") << "a float would have written 12345679.000";
    ASSERT_TRUE(driver->tap(buyButton()));
    ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, 1));
    EXPECT_EQ(server.received(FakeOperatorServer::kOrderGift).back().bodyJson["amount"],
              Value("12345678.990"));
    ASSERT_EQ(channel.payments.size(), 1u) << "the server's echo of the amount is the same money";
    // The payment carries the server's two-decimal echo, while the order body carried three
    // decimals. The single payment shows both are taken as the same sum.
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "12345678.99");
    driver->advance(1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(pavilion->countingDown());
}

TEST_F(ResourcePavilionTest, AChainClosedFromItsRootLeavesNothingTickingOrListening) {
    openWithDemo({375, 667});
    showPrivileges();
    // Going back to tab 1 reloads the detail and restarts its count-down while the privilege rows
    // still tick. So both kinds of timer are running before the close.
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_btn));
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 2));
    ASSERT_TRUE(pavilion->countingDown());
    ASSERT_GT(pavilion->rowsCounting(), 0u);
    // As a pop-up over the pavilion does when it closes everything.
    window->rootViewController()->dismiss(true);
    driver->advance(1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(pavilion->countingDown());
    EXPECT_EQ(pavilion->rowsCounting(), 0u);
    EXPECT_FALSE(pavilion->observing());
    // Only this test holds it now; dropping it ends it.
    std::weak_ptr<ResourcePavilion> gone = pavilion;
    pavilion.reset();
    EXPECT_TRUE(gone.expired());
}

TEST_F(ResourcePavilionTest, OrderResultReloadsTheTabShown) {
    openWithDemo({375, 667});
    const std::size_t lists = server.count(FakeOperatorServer::kSourceActList);
    // An order result while tab 1 shows reloads the resource list. After the switch, the same post
    // reloads the privilege list.
    oskit::NotificationCenter::defaultCenter().post(ShellNotification::kCreatOrderCallBack);
    EXPECT_TRUE(answered(FakeOperatorServer::kSourceActList, lists + 1));
    showPrivileges();
    const std::size_t privileges = server.count(FakeOperatorServer::kPrivilegeActList);
    oskit::NotificationCenter::defaultCenter().post(ShellNotification::kCreatOrderCallBack);
    EXPECT_TRUE(answered(FakeOperatorServer::kPrivilegeActList, privileges + 1));
}

TEST_F(ResourcePavilionTest, LateListAfterSwitchingAndEmptyListsDoNotBreakTheScreen) {
    scriptDemo();
    // The first list reply is held 0.3 s and carries a single entry. Its late arrival can then be
    // told by table 1 having one row.
    server.stall(FakeOperatorServer::kSourceActList, 0.3,
                 FakeOperatorServer::envelope(
                     1, "ok", Value::dictionary({{"list", Value::array({activity(301, "甲", 6)})}})));
    open({375, 667});
    // Tab 4 before the list has come: the late list fills table 1 only, from its own list.
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_zztq));
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    ASSERT_TRUE(answered(FakeOperatorServer::kPrivilegeActList, 1));
    // The late list fills only table 1, with its single row, and the privilege table keeps its
    // two.
    EXPECT_EQ(pavilion->views().zyg_left_tableview->numberOfRows(0), 1);
    EXPECT_EQ(pavilion->views().zztq_tableview->numberOfRows(0), 2);
    EXPECT_NE(row(0), nullptr);

    // An empty list: an empty detail, no detail request, a button that takes no touch.
    script(FakeOperatorServer::kSourceActList, Value::dictionary({{"list", Value::array({})}}));
    const std::size_t details = server.count(FakeOperatorServer::kSourceActInfo);
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_btn));
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActList, 2));
    // An empty list leaves the detail request unsent.
    EXPECT_EQ(server.count(FakeOperatorServer::kSourceActInfo), details);
    EXPECT_EQ(pavilion->views().zyg_right_root_title->text(), "");
    EXPECT_FALSE(buyButton().isUserInteractionEnabled());

    // A detail without main goods cannot be ordered; neither can a privilege row without one.
    Value bare = detail(301, 600, 0, 0);
    // With the root goods removed there is nothing to order. The button stays untouchable, and
    // calling the buy handler directly sends no order either.
    bare.set("rootlist", Value::array({}));
    script(FakeOperatorServer::kSourceActInfo, bare);
    pavilion->getZygInfoData(301, 0);
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, details + 1));
    EXPECT_FALSE(buyButton().isUserInteractionEnabled());
    pavilion->zyglqOnclick();
    // A privilege row whose activity has an empty goods array.
    script(
        FakeOperatorServer::kPrivilegeActList,
        Value::dictionary({{"list", Value::array({privilege(405, "空", 600, "0", "0", Value::array({}))})}}));
    showPrivileges();
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->goodsname_label().text(), "");
    // Called directly with the row's own data, then 0.2 s of loop. The order count stays at 0 for
    // the whole test.
    pavilion->zztqItemImageClick(row(0)->mZztqdate());
    for (int i = 0; i < 10; ++i) {
        loop.runOnce(0.02);
    }
    EXPECT_EQ(server.count(FakeOperatorServer::kOrderGift), 0u);
}

TEST_F(ResourcePavilionTest, TheTappedActivityStaysSelectedWhenRowsAreConfiguredAgain) {
    openWithDemo({375, 667});
    oskit::ui::TableView& list = *pavilion->views().zyg_left_tableview;
    // Tapping row 2 asks for activity 303.
    ASSERT_TRUE(driver->tap(*list.cellForRow({0, 2})));
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 2));
    EXPECT_EQ(server.received(FakeOperatorServer::kSourceActInfo).back().bodyJson["activity_id"], Value(303));
    // Configuring other rows again must not move the selection off row 2.
    list.reloadRows({{0, 0}, {0, 1}});
    driver->settle();
    ASSERT_TRUE(list.indexPathForSelectedRow());
    EXPECT_EQ(list.indexPathForSelectedRow()->row, 2);
    EXPECT_TRUE(list.cellForRow({0, 2})->isSelected());
    EXPECT_FALSE(list.cellForRow({0, 0})->isSelected());
}

TEST(PavilionLayout, TabsAndBadgesComeFromTheScreenWidthInSinglePrecision) {
    const struct {
        double width, height;
        int layout;
        double tabWidth;
        double tabX[4];
    } cases[] = {
        {375, 667, 667, 78.25, {0, 78.25, 156.5, 234.75}},
        {320, 568, 568, 66.5, {0, 64.5, 129, 193.5}},  // two points wider, overlapping
        {375, 812, 812, 78.25, {0, 78.25, 156.5, 234.75}},
        {414, 812, 812, 88, {0, 88, 176, 264}},
        {540, 960, 926, 119.5, {0, 119.5, 239, 358.5}},
        {1080, 1920, 926, 254.5, {0, 254.5, 509, 763.5}},
        {320, 480, 568, 66.5, {0, 64.5, 129, 193.5}},
    };
    // The 320 rows put the tabs 64.5 apart but make them 66.5 wide, so each overlaps the next by
    // 2. forScreen alone picks 926 for 540x960 and 1080x1920, while the pavilion on 540x960 uses
    // the scaled 667 fit.
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const PavilionLayout layout = PavilionLayout::forScreen(row.width, row.height);
        EXPECT_EQ(layout.height(), row.layout);
        const char* tabs[] = {"zyg_btn", "zyg_flzp", "zyg_cjzp", "zyg_zztq"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(layout[tabs[i]].origin.x, row.tabX[i]) << tabs[i];
            EXPECT_DOUBLE_EQ(layout[tabs[i]].size.width, row.tabWidth) << tabs[i];
        }
        // The last badge is always at width − 77: 298 at 375, 243 at 320, 1003 at 1080.
        EXPECT_EQ(layout["zyg_zztq_hd"].origin.x, row.width - 77);
    }
    // Same height, other widths: the same constants, only the W formulas differ.
    EXPECT_EQ(PavilionLayout::forScreen(375, 812)["zyg_view"], Rect(40, 130, 295, 400));
    EXPECT_EQ(PavilionLayout::forScreen(414, 812)["zyg_view"], Rect(40, 130, 334, 400));
    EXPECT_EQ(PavilionLayout::forScreen(414, 896)["zztq_view"], Rect(40, 145, 334, 450));
    EXPECT_EQ(PavilionLayout::forScreen(320, 568)["zyg_btn_isbuy"], Rect(110, 310, 140, 30));
    EXPECT_EQ(PavilionLayout::marker(812), "FOURSCREEN7");
    EXPECT_EQ(PavilionLayout::marker(667), std::nullopt);
    // A height of 700 gives the same marker the 375x500 screen logs.
    EXPECT_EQ(PavilionLayout::marker(700), "FOURSCREEN10");
}

TEST_F(ResourcePavilionTest, MarkerComesAfterTheBuildAndTheWheelMarksTakeTapsUnderThePictures) {
    openWithDemo({375, 812});
    EXPECT_TRUE(logged("FOURSCREEN7"));
    const PavilionViews& v = pavilion->views();
    EXPECT_EQ(v.root_view->frame(), Rect(0, 80, 375, 582));
    ASSERT_TRUE(driver->tap(*v.zyg_flzp));
    EXPECT_FALSE(v.flzp.view->isHidden());
    EXPECT_FALSE(pavilion->countingDown());
    // The mark lies under the wheel picture, which takes no touches.
    EXPECT_EQ(v.flzp.view->subviews().front().get(), v.flzp.wenhao.get());
    EXPECT_EQ(v.flzp.wenhao->frame(), Rect(2, 2, 30, 30));
    // The centre of the 30×30 mark, converted to window coordinates for the hit test.
    const oskit::ui::Point mark = v.flzp.wenhao->convertPoint({15, 15}, nullptr);
    EXPECT_EQ(window->hitTest(mark), v.flzp.wenhao.get());
    EXPECT_TRUE(driver->tap(mark));
    driver->advance(0.5);
    const auto chain = driver->presentedChain();
    ASSERT_EQ(chain.size(), 3u) << "the mark opens the odds pop-up";
    EXPECT_NE(dynamic_cast<PizViewController*>(chain.back()), nullptr);
    // The super wheel's track label is turned along the track.
    EXPECT_EQ(v.cjzp.bx_label->frame().size, (oskit::ui::Size{15, 160}));
}

}  // namespace
