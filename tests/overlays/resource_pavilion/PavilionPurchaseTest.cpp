// Buying and claiming in the pavilion, mostly in its landscape form: the fake operator server on
// loopback, the recording channel as the payment, the window on the virtual clock.

#include "overlays/resource_pavilion/PavilionPurchase.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "oskit/ui/AlertController.h"
#include "overlays/gift_pack/PopLandesDialog.h"
#include "overlays/resource_pavilion/ResourcePavilionView.h"
#include "tests/overlays/resource_pavilion/PavilionScreenFixture.h"

namespace {

using oskit::Value;
using tavix::test::FakeOperatorServer;

class PavilionPurchaseTest : public PavilionScreenTest {
protected:
    // The landscape form is dropped before the base teardown runs.
    void TearDown() override {
        landscape.reset();
        PavilionScreenTest::TearDown();
    }

    // The landscape detail of activity 301 whose main goods cost `price`.
    static Value landscapeDetail(Value price, int isBuy = 0, int isReceive = 0) {
        return Value::dictionary(
            {{"activity_id", 301},
             {"activity_intro", "每日登录可领取"},
             {"is_buy", isBuy},
             {"is_receive", isReceive},
             {"turntable_num", 3},
             {"rootlist", Value::array({Value::dictionary({{"title", "资源礼盒"},
                                                           {"goodsnum", 100},
                                                           {"goodsid", 3011},
                                                           {"price", std::move(price)}})})},
             {"sublist", Value::array({Value::dictionary({{"goodsname", "金币"}, {"goodsnum", 500}})})}});
    }
    // Opens the landscape form at 960x540 on a list of activity 301 at `price` and waits for its
    // detail, or, with `detailLate`, only for the list (the detail reply takes three seconds).
    void openLandscape(const Value& price, bool detailLate = false) {
        // The list carries the same price, so the pay button's title can show it before the detail
        // arrives.
        script(FakeOperatorServer::kSourceActList,
               Value::dictionary({{"list", Value::array({activity(301, "成长资源包", price)})}}));
        if (detailLate) {
            server.stall(FakeOperatorServer::kSourceActInfo, 3);
        } else {
            script(FakeOperatorServer::kSourceActInfo, landscapeDetail(price));
        }
        // The server's counts accumulate over a test, so each wait targets the count plus one
        // taken just before presenting. This keeps replies from earlier loop iterations from
        // satisfying it.
        const std::size_t lists = server.count(FakeOperatorServer::kSourceActList);
        const std::size_t details = server.count(FakeOperatorServer::kSourceActInfo);
        landscape = std::make_shared<ResourcePavilionView>();
        presentOverGame({960, 540}, landscape);
        ASSERT_TRUE(detailLate ? answered(FakeOperatorServer::kSourceActList, lists + 1)
                               : answered(FakeOperatorServer::kSourceActInfo, details + 1));
    }
    // Asks for activity 301's detail again, answered with `detail`.
    void reloadDetail(Value detail) {
        script(FakeOperatorServer::kSourceActInfo, std::move(detail));
        const std::size_t details = server.count(FakeOperatorServer::kSourceActInfo);
        // Asks for the detail again and waits for the reply that follows, measured from the count
        // taken just before.
        landscape->getZygInfoData(301);
        ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, details + 1));
    }
    bool landscapeShown() const {
        // The landscape form counts as shown only while it is the window root's presented
        // controller. Handing over to payment makes this false.
        return window->rootViewController()->presentedViewController() == landscape.get();
    }
    // Order replies echo the order, free or not.
    void answerOrders(const char* isFree) {
        // The reply echoes the posted order body with order number PV7. In these tests, "1" leads
        // to a claim without payment, and "0" leads to a payment through the channel.
        server.replyWith(FakeOperatorServer::kOrderGift,
                         [isFree](const FakeOperatorServer::Received& request) {
                             return tavix::test::valueReply(
                                 FakeOperatorServer::orderGiftReply(request.bodyJson, "PV7", isFree));
                         });
    }
    static Value goodslist(const char* name) {
        // A claim reply listing five of one named goods.
        return Value::dictionary(
            {{"goodslist", Value::array({Value::dictionary({{"goodsname", name}, {"goodsnum", 5}})})}});
    }

    std::shared_ptr<ResourcePavilionView> landscape;
};

TEST_F(PavilionPurchaseTest, LandscapeResourcesButtonOrdersTheExactAmountOnceAndHandsOverToPayment) {
    const struct {
        Value price;
        const char* title;
        const char* sent;
        const char* paid;
    } cases[] = {
        {"12.50", "12.50元购买", "12.500", "12.50"},
        {30, "30.00元购买", "30.000", "30.00"},
        {"12345678.99", "12345678.99元购买", "12345678.990", "12345678.99"},
    };
    std::size_t orders = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        openLandscape(c.price, true);
        // Until the detail arrives, the title comes from the list's price.
        EXPECT_EQ(landscape->views().ZygBtnPay->title(oskit::ui::Normal), c.title)
            << "until the detail comes";
        // A tap before the detail orders nothing: the price it would order is not known yet.
        landscape->zyglqOnclick();
        // Once the detail arrives, the title switches and zygxq_amount holds the three-decimal
        // amount to send.
        reloadDetail(landscapeDetail(c.price));
        EXPECT_EQ(landscape->views().ZygBtnPay->title(oskit::ui::Normal), "购买领取");
        EXPECT_EQ(landscape->zygxq_amount(), c.sent);

        // The reply takes a while: a second tap meanwhile orders nothing more.
        server.stall(
            FakeOperatorServer::kOrderGift, 1,
            FakeOperatorServer::orderGiftReply(Value::dictionary({{"goods_id", "3011"}, {"amount", c.sent}}),
                                               "PV" + std::to_string(orders)));
        // Cleared so the single-payment check refers to this case only.
        channel.payments.clear();
        ASSERT_TRUE(driver->tap(*landscape->views().ZygBtnPay));
        EXPECT_TRUE(landscape->orderPending());
        ASSERT_TRUE(driver->tap(*landscape->views().ZygBtnPay));
        // `orders` runs across cases because the server's count never resets within the test.
        ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, ++orders));
        EXPECT_TRUE(pumpUntil([&] { return !channel.payments.empty(); }));
        EXPECT_EQ(server.count(FakeOperatorServer::kOrderGift), orders)
            << "one order per tap while it is on its way";
        const Value body = server.received(FakeOperatorServer::kOrderGift).back().bodyJson;
        EXPECT_EQ(body["amount"], Value(c.sent));
        EXPECT_EQ(body["goods_id"], Value("3011"));
        EXPECT_EQ(body["activityid"], Value(301)) << "the id as the list gave it";
        ASSERT_EQ(channel.payments.size(), 1u);
        EXPECT_EQ(channel.payments[0].payment.amount.text(), c.paid);
        // One second lets the close after hand-over finish.
        driver->advance(1);
        EXPECT_FALSE(landscapeShown()) << "handing over to payment closes the pavilion";
        EXPECT_FALSE(landscape->orderPending());
        // A paid order never posts a claim.
        EXPECT_EQ(server.count(FakeOperatorServer::kReceiveSourceGift), 0u);
    }
}

TEST_F(PavilionPurchaseTest, LandscapeFreeOrderIsClaimedShownAndTheTabReloads) {
    openLandscape("6");
    // The order comes back free, so no payment is expected. Instead a claim is posted, then the
    // list and detail reload.
    answerOrders("1");
    script(FakeOperatorServer::kReceiveSourceGift, goodslist("金币"));
    const std::size_t lists = server.count(FakeOperatorServer::kSourceActList);
    // What the server says once the gift is claimed.
    script(FakeOperatorServer::kSourceActInfo, landscapeDetail("6", 1, 1));
    const std::size_t details = server.count(FakeOperatorServer::kSourceActInfo);
    ASSERT_TRUE(driver->tap(*landscape->views().ZygBtnPay));
    ASSERT_TRUE(answered(FakeOperatorServer::kReceiveSourceGift, 1));
    EXPECT_EQ(server.received(FakeOperatorServer::kReceiveSourceGift)[0].bodyJson["activityid"], Value(301));
    EXPECT_TRUE(channel.payments.empty());
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActList, lists + 1));
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, details + 1));
    driver->advance(0.5);
    // The claimed goods appear in a dialog presented over the pavilion.
    auto* popup = dynamic_cast<PopLandesDialog*>(landscape->presentedViewController());
    ASSERT_NE(popup, nullptr) << "the claimed goods over the pavilion";
    EXPECT_TRUE(driver->writePng(artifact("landscape_pavilion_960x540_claimed_popup.png")));
    // Dismissed without animation; the half-second lets the dismissal finish before the pavilion
    // is checked again.
    popup->dismiss(false);
    driver->advance(0.5);
    EXPECT_TRUE(landscapeShown());
    EXPECT_EQ(landscape->views().ZygBtnPay->title(oskit::ui::Normal), "已领取");
    EXPECT_FALSE(landscape->views().ZygBtnPay->isUserInteractionEnabled());
    EXPECT_TRUE(driver->writePng(artifact("landscape_pavilion_960x540_after_purchase.png")));

    // A bought, unclaimed activity claims without an order.
    reloadDetail(landscapeDetail("6", 1, 0));
    EXPECT_EQ(landscape->views().ZygBtnPay->title(oskit::ui::Normal), "一键领取");
    ASSERT_TRUE(driver->tap(*landscape->views().ZygBtnPay));
    ASSERT_TRUE(answered(FakeOperatorServer::kReceiveSourceGift, 2));
    EXPECT_EQ(server.count(FakeOperatorServer::kOrderGift), 1u);
}

// The landscape form counts nothing down, but an activity whose end has passed reads as the
// portrait form and the privilege rows read it once theirs ended: a claim, not a purchase.
TEST_F(PavilionPurchaseTest, LandscapeResourcesButtonReadsAClaimOnceTheActivityEnded) {
    // Each end time is set relative to the current time. An end of 0 s already counts as ended, an
    // absent end reads as running, and a claimed activity reads claimed whether or not it has
    // ended.
    const struct {
        const char* name;
        Value endsIn;  // seconds from now; absent: the detail names no end
        int isBuy, isReceive;
        const char* title;
    } cases[] = {
        {"running, to buy", 600, 0, 0, "购买领取"}, {"ended, to buy", -5, 0, 0, "一键领取"},
        {"ending now", 0, 0, 0, "一键领取"},        {"no end given", Value(), 0, 0, "购买领取"},
        {"ended, bought", -5, 1, 0, "一键领取"},    {"ended, claimed", -5, 1, 1, "已领取"},
    };
    openLandscape("6");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value detail = landscapeDetail("6", c.isBuy, c.isReceive);
        if (!c.endsIn.isAbsent()) {
            // Written as kNow + clock.now() + endsIn seconds, relative to the test's current time.
            detail.set("end_time", kNow + clock.now() + c.endsIn.doubleValue());
        }
        reloadDetail(std::move(detail));
        EXPECT_EQ(landscape->views().ZygBtnPay->title(oskit::ui::Normal), c.title);
    }
}

TEST_F(PavilionPurchaseTest, LandscapePrivilegeRowsClaimWhenBoughtAndOrderThePriceAsSent) {
    scriptDemo();
    openLandscape("6");
    ASSERT_TRUE(driver->tap(*landscape->views().ZztqpBtn));
    ASSERT_TRUE(answered(FakeOperatorServer::kPrivilegeActList, 1));
    // Fetches a landscape privilege row by index; it is null when the row is missing or of another
    // type.
    auto row = [&](int i) {
        return std::dynamic_pointer_cast<ZztqLandsCell>(
            landscape->views().zztq_tableview->cellForRow({0, i}));
    };
    ASSERT_NE(row(1), nullptr);

    // 黄金赞助 is bought: its button claims it.
    script(FakeOperatorServer::kReceivePrivilegeGift, goodslist("称号"));
    // The row for activity 402 is bought, so its tap posts a claim with that id and orders
    // nothing.
    ASSERT_TRUE(driver->tap(row(1)->btn_isbug()));
    ASSERT_TRUE(answered(FakeOperatorServer::kReceivePrivilegeGift, 1));
    EXPECT_EQ(server.received(FakeOperatorServer::kReceivePrivilegeGift)[0].bodyJson["activityid"],
              Value(402));
    EXPECT_EQ(server.count(FakeOperatorServer::kOrderGift), 0u);
    // The second list request shows the tab reloaded after the claim.
    ASSERT_TRUE(answered(FakeOperatorServer::kPrivilegeActList, 2)) << "the tab reloads after the claim";
    driver->advance(0.5);
    ASSERT_NE(landscape->presentedViewController(), nullptr);
    // Closes the claim popup so the next tap reaches the rows.
    landscape->presentedViewController()->dismiss(false);
    driver->advance(0.5);

    // 白银赞助 is not: its button orders it with the main goods' price as the server wrote it.
    answerOrders("0");
    ASSERT_TRUE(driver->tap(row(0)->btn_isbug()));
    ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, 1));
    const Value body = server.received(FakeOperatorServer::kOrderGift).back().bodyJson;
    EXPECT_EQ(body["amount"], Value("68.00"));
    EXPECT_EQ(body["goods_id"], Value("4011"));
    EXPECT_EQ(body["activityid"], Value(401));
    ASSERT_TRUE(pumpUntil([&] { return !channel.payments.empty(); }));
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "68.00");
    driver->advance(1);
    // Handing over to payment closes the landscape form here as well.
    EXPECT_FALSE(landscapeShown());
}

// Every failure shows its message, leaves no order pending and keeps the pavilion open. Each order
// still sends "6.500", the three-decimal form of "6.50", and the next tap orders again.
TEST_F(PavilionPurchaseTest, AFailedOrderShowsWhyAndLeavesNothingPending) {
    openLandscape("6.50");
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    } cases[] = {
        {"refused with a reason",
         [&] { server.reply(FakeOperatorServer::kOrderGift, FakeOperatorServer::envelope(0, "活动已结束")); },
         "活动已结束"},
        {"refused without one",
         [&] { server.reply(FakeOperatorServer::kOrderGift, FakeOperatorServer::envelope(-1, "")); },
         PavilionPurchase::kServerError},
        {"no reply", [&] { server.closeConnection(FakeOperatorServer::kOrderGift); },
         PavilionPurchase::kServerError},
        {"the created order is another amount",
         [&] {
             // The server accepts the order but writes a different amount, 0.01. This is reported
             // as a server error and starts no payment.
             server.reply(FakeOperatorServer::kOrderGift,
                          FakeOperatorServer::orderGiftReply(
                              Value::dictionary({{"goods_id", "3011"}, {"amount", "0.01"}}), "PV9"));
         },
         PavilionPurchase::kServerError},
        {"the payment did not start",
         [&] {
             answerOrders("0");
             // The order is accepted and reaches the channel, which answers -1. This is the one
             // payment the channel holds at the end.
             channel.payAnswer = -1;
         },
         PavilionPurchase::kPaymentNotStarted},
    };
    std::size_t orders = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        driver->advance(3);  // the toast before has gone
        ASSERT_TRUE(driver->tap(*landscape->views().ZygBtnPay));
        ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, ++orders))
            << "each tap after a failure orders again";
        EXPECT_NE(driver->findText(c.message), nullptr);
        EXPECT_FALSE(landscape->orderPending());
        EXPECT_TRUE(landscapeShown());
        EXPECT_EQ(server.received(FakeOperatorServer::kOrderGift).back().bodyJson["amount"], Value("6.500"));
    }
    // Only the final case's order was accepted, so the channel holds exactly one payment.
    EXPECT_EQ(channel.payments.size(), 1u) << "only the accepted order reached the channel";
    EXPECT_EQ(server.count(FakeOperatorServer::kReceiveSourceGift), 0u);
}

TEST_F(PavilionPurchaseTest, PortraitRefusalShowsTheReasonInAnAlertAndTheNextTapOrdersAgain) {
    scriptDemo();
    open({375, 667});
    ASSERT_TRUE(answered(FakeOperatorServer::kSourceActInfo, 1));
    // A refusal with a reason, which the portrait form shows in an alert.
    server.reply(FakeOperatorServer::kOrderGift, FakeOperatorServer::envelope(0, "库存不足"));
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_btn_isbuy));
    ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, 1));
    driver->advance(0.5);
    auto* alert = dynamic_cast<oskit::ui::AlertController*>(pavilion->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(driver->findText("库存不足"), nullptr);
    alert->dismiss(false);
    driver->advance(0.5);
    EXPECT_TRUE(shown());
    // After the alert is closed, a payable reply makes the next tap reach the channel with the
    // portrait price.
    answerOrders("0");
    ASSERT_TRUE(driver->tap(*pavilion->views().zyg_btn_isbuy));
    ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, 2));
    ASSERT_TRUE(pumpUntil([&] { return !channel.payments.empty(); }));
    EXPECT_EQ(channel.payments[0].payment.amount.text(), "6.00");
}

TEST_F(PavilionPurchaseTest, AnOrderAnsweredAfterThePavilionWentStartsNoPayment) {
    openLandscape("6");
    // The reply is held until the pavilion has gone (a fixed delay raced the close on a loaded
    // machine); shared, as the server's thread may outlive a failed test body.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The flag is captured by value, so the handler keeps its own reference. It polls every 10 ms,
    // at most 3000 times, so the server thread gives up after about 30 s even if the test body
    // stops early.
    server.replyWith(FakeOperatorServer::kOrderGift, [release](const FakeOperatorServer::Received&) {
        for (int i = 0; i < 3000 && !*release; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return tavix::test::valueReply(FakeOperatorServer::orderGiftReply(
            Value::dictionary({{"goods_id", "3011"}, {"amount", "6.000"}}), "PV1"));
    });
    ASSERT_TRUE(driver->tap(*landscape->views().ZygBtnPay));
    // Closes the pavilion while the order is still on its way.
    ASSERT_TRUE(driver->tap(*landscape->views().rootColse));
    driver->advance(1);
    ASSERT_FALSE(landscapeShown());
    std::weak_ptr<ResourcePavilionView> gone = landscape;
    // Dropping the test's reference must free the pavilion, so the pending order must not hold it.
    landscape.reset();
    ASSERT_TRUE(gone.expired()) << "nothing keeps a closed pavilion";
    *release = true;
    ASSERT_TRUE(answered(FakeOperatorServer::kOrderGift, 1));
    // The predicate is never true, so this simply pumps for 3 s, giving a late reply time to start
    // a payment if it were going to.
    pumpUntil([] { return false; }, 3);
    EXPECT_TRUE(channel.payments.empty()) << "the player left before the order came back";
}

}  // namespace
