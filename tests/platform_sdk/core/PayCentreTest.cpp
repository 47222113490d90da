/*
 * Drives the payment screen end to end through the PayScreenTest fixture. Each test first queues a
 * server reply per DVPath and only then calls open() or taps the control that sends that request,
 * because the screen fetches as it loads or reacts. The tests then check label texts, the exact
 * bodies recorded by the server and the entries collected in outcomes. pumpUntil waits for
 * asynchronous replies, and settle and advance run the UI forward before presented views or toasts
 * are checked. DVPayVC::pendingOrder() is static, so the tests close the screen and advance time
 * before reopening it.
 */
#include <algorithm>

#include "oskit/app/Png.h"
#include "oskit/ui/ProgressHUD.h"
#include "platform_sdk/core/DVCouponsVC.h"
#include "platform_sdk/core/QZNMessage.h"
#include "tests/platform_sdk/core/PayScreenFixture.h"

namespace {

using oskit::Value;

// Ten coins stand for one yuan, so 6.00 yuan is 60 coins. A discount of 0.95 makes that 57 coins.
// Style 4 and style 10 round the discounted yuan up, and style 5 keeps two decimals.
TEST_F(PayScreenTest, PriceLinesFollowThePayWayAndTheCoinOrderSendsWholeCoins) {
    server.reply(DVPath::kPayWays,
                 payWays({row(1, "平台币"), row(4, "代金券"), row(5, "支付宝", 0), row(10, "星币")}));
    open("6.00");
    // The whole pay-ways request body is compared, so adding, renaming or dropping any key fails
    // this check.
    EXPECT_EQ(lastSent(DVPath::kPayWays),
              Value::dictionary({{"zz", "alice"}, {"z", "a9"}, {"b", "42"}, {"bb", "ch3"}}));
    // The first row is selected after loading, so the pay style is that row's style, 1.
    EXPECT_EQ(screen->payStyle(), 1);
    // moneyL holds the struck-through original price and realMoneyL holds the discounted one, both
    // in coins for style 1.
    EXPECT_EQ(screen->moneyL().text(), "60平台币");
    EXPECT_EQ(screen->realMoneyL().text(), "57平台币");
    EXPECT_EQ(screen->discountL().text(), "（9.5折）");
    EXPECT_TRUE(shows("（余额:120平台币）")) << tree();
    EXPECT_TRUE(shows("（余额:30元）"));
    EXPECT_TRUE(shows("（余额:8元）"));
    // Four rows at 50 points each give the table height.
    EXPECT_EQ(screen->tableViewH(), 4 * 50);
    // This reply has no subsidy, so the subsidy view takes no height.
    EXPECT_EQ(screen->billionViewH(), 0);
    EXPECT_EQ(screen->amountL().text(), "订单金额：6.00元");
    // build/test-artifacts/sdk-pay-centre-discount.png: 9.5折, the struck-through 60 coins.
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-pay-centre-discount.png"), 2.0));

    // Vouchers and star coins round the yuan up; other ways show the exact price; yuan with two decimals.
    struct Case {
        // Index of the tapped cell, counted from 0.
        int row;
        const char* line;
        const char* real;
    } cases[] = {{1, "6.00元", "6.00元"},
                 {2, "6.00元", "5.70元"},
                 {3, "6.00元", "6.00元"},
                 {0, "60平台币", "57平台币"}};
    // Rows are tapped in the order 1, 2, 3 and back to 0, so each check also proves the previous
    // row's price is replaced. Row 1 is style 4: 5.7 yuan rounds up to 6.00. Row 2 is style 5 and
    // shows the exact 5.70.
    for (const Case& c : cases) {
        ASSERT_TRUE(driver->tap(*screen->tableView().cellForRow({0, c.row})));
        EXPECT_EQ(screen->selectedIndex(), c.row);
        EXPECT_EQ(screen->moneyL().text(), c.line) << c.row;
        EXPECT_EQ(screen->realMoneyL().text(), c.real) << c.row;
    }

    // The coin order succeeds when z is 1.
    server.reply(DVPath::kCoinOrder, Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "o-1"}}));
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    // The pay button stays disabled while the order is in flight, so a second tap cannot send a
    // second order.
    EXPECT_FALSE(screen->payBtn().isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    const Value order = lastSent(DVPath::kCoinOrder);
    // Amounts go out as whole coins as text: 60 before the discount, 57 after it, and the factor
    // as "0.95".
    EXPECT_EQ(order["p"], Value("60"));
    EXPECT_EQ(order["b"], Value("57"));
    EXPECT_EQ(order["xx"], Value("0.95"));
    EXPECT_EQ(order["sb"], Value("0"));
    EXPECT_TRUE(order["cid"].isAbsent()) << "no coupon chosen";
    EXPECT_EQ(order["x"], Value("r1")) << "the role id; the order number is not sent";
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "success");
    // The outcome reports the order amount in yuan, not the coins charged.
    EXPECT_EQ(outcomes[0].money, "6.00");
    settle();
    driver->advance(1);
    EXPECT_FALSE(isOpen()) << "a paid balance order closes the screen";
    // The floating helper button is hidden while the screen is open and comes back once it closes.
    EXPECT_FALSE(QZNHelperBtn::isHidden());
}

// The first coupon has no cid and takes 15 off a 10 yuan order. The second is marked av "0".
TEST_F(PayScreenTest, ACouponLowersThePriceNeverBelowZeroAndACouponWithoutIdSendsNoCid) {
    server.reply(DVPath::kPayWays, payWays({row(6, "微信支付"), row(1, "平台币")}, false, true, 1));
    server.reply(DVPath::kPayCoupons,
                 Value::dictionary({{"code", 1},
                                    {"data", Value::array({Value::dictionary({{"coupon_name", "新人券"},
                                                                              {"pay_money", 10},
                                                                              {"coupon_money", 15},
                                                                              {"av_time", "2027-01-01"},
                                                                              {"av", "1"},
                                                                              {"gid", "0"}}),
                                                           Value::dictionary({{"cid", 8},
                                                                              {"coupon_name", "过期券"},
                                                                              {"pay_money", 50},
                                                                              {"coupon_money", 5},
                                                                              {"av", "0"},
                                                                              {"gid", 7}})})}}));
    open("10.00");
    EXPECT_EQ(screen->couponBtn().currentTitle(), "选择抵扣券");
    ASSERT_TRUE(driver->tap(screen->couponBtn()));
    // Waits until the coupon request has reached the server, because the sheet is filled only from
    // that reply.
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kPayCoupons) > 0; }));
    settle();
    driver->advance(1);
    // The coupon request carries the order amount as the text "10.00".
    EXPECT_EQ(lastSent(DVPath::kPayCoupons),
              Value::dictionary({{"z", "alice"}, {"b", "a9"}, {"e", "42"}, {"f", "ch3"}, {"mm", "10.00"}}));
    // One coupon has gid "0" and the other gid 7. Both kind labels appear, so an expired coupon is
    // still listed.
    EXPECT_TRUE(shows("通用券")) << tree();
    EXPECT_TRUE(shows("专用券"));
    EXPECT_TRUE(shows("满10元可用"));
    EXPECT_FALSE(shows(DVCouponsVC::kNoCouponsText));
    ASSERT_TRUE(driver->tapText("立即使用"));
    settle();
    driver->advance(1);
    // The title is built from pay_money and coupon_money, here 满10减15.
    EXPECT_EQ(screen->couponBtn().currentTitle(), "满10减15");
    // 10 − 15 = −5 is clamped to "0", both after the coupon and as the real money.
    EXPECT_EQ(DVPayVC::pendingOrder().moneyAfterCoupon, "0");
    EXPECT_EQ(DVPayVC::pendingOrder().realMoney, "0");
    // The selected first row is style 6, so the zero shows in yuan with two decimals.
    EXPECT_EQ(screen->realMoneyL().text(), "0.00元");

    // code 0 makes the web order fail, which still produces an outcome for the wait below.
    server.reply(DVPath::kWebPayOrder, Value::dictionary({{"code", 0}, {"msg", "下单失败"}}));
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    const Value order = lastSent(DVPath::kWebPayOrder);
    // The chosen coupon had no cid, so no cid key is sent at all, rather than an empty one.
    EXPECT_FALSE(order.dictionary().contains("cid")) << order.description();
    EXPECT_EQ(order["b"], Value("0"));
    // p stays the order amount, and only b carries the amount after the coupon.
    EXPECT_EQ(order["p"], Value("10.00"));
}

// Balances and coupon amounts that are no money are shown as unavailable, never as the number their
// text begins with; such a coupon cannot be chosen.
TEST_F(PayScreenTest, BalancesAndCouponsThatAreNoAmountShowAsUnavailable) {
    // ttb, djq and starcoin are overwritten after payWays builds the reply. The text "1e3" and the
    // text "25abc" are not plain amounts. The number 12.5 is one.
    Value ways = payWays({row(1, "平台币"), row(4, "代金券"), row(10, "星币")}, false, true, 1);
    ways.set("ttb", Value("1e3"));
    ways.set("djq", Value("25abc"));
    ways.set("starcoin", Value(12.5));
    server.reply(DVPath::kPayWays, ways);
    server.reply(DVPath::kPayCoupons,
                 Value::dictionary({{"code", 1},
                                    {"data", Value::array({Value::dictionary({{"cid", 4},
                                                                              {"coupon_name", "怪券"},
                                                                              {"pay_money", 6},
                                                                              {"coupon_money", "5e0"},
                                                                              {"av", "1"},
                                                                              {"gid", 0}})})}}));
    open("6.00");
    // 12.5 yuan rounds to the nearest whole yuan, 13.
    EXPECT_TRUE(shows("（余额:13元）")) << "12.5 yuan of star coins, to the nearest";
    const auto texts = driver->texts();
    // Exactly two balances are unavailable, the ttb and djq ones, and neither falls back to the
    // number its text begins with.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "（余额:暂不可用）"), 2) << tree();
    EXPECT_FALSE(shows("（余额:1平台币）"));
    EXPECT_FALSE(shows("（余额:25元）"));
    // build/test-artifacts/sdk-pay-centre-unavailable.png
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-pay-centre-unavailable.png"), 2.0));

    ASSERT_TRUE(driver->tap(screen->couponBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kPayCoupons) > 0; }));
    settle();
    driver->advance(1);
    EXPECT_TRUE(shows("金额暂不可用")) << tree();
    // coupon_money "5e0" is not accepted as 5, so the card shows the unavailable text instead of
    // an amount.
    EXPECT_FALSE(shows("5e0元"));
    auto* use = dynamic_cast<oskit::ui::Button*>(driver->findText("立即使用"));
    ASSERT_NE(use, nullptr);
    EXPECT_FALSE(use->isEnabled()) << "a coupon of no amount cannot be chosen";
    // The tap on the disabled button is not asserted. The pending order must still have no coupon
    // and the full 6.00.
    driver->tap(*use);
    settle();
    EXPECT_TRUE(DVPayVC::pendingOrder().couponId.isAbsent());
    EXPECT_EQ(DVPayVC::pendingOrder().moneyAfterCoupon, "6.00");
}

// The subsidy is on for the first row and coupons are not offered, so the coupon button reads
// 不可使用.
TEST_F(PayScreenTest, TheSubsidyWithoutCouponsDropsTheCouponAndRowsWithoutSubsidyTurnItOff) {
    server.reply(DVPath::kPayWays, payWays({row(5, "支付宝", 1), row(1, "平台币", 0)}, true, false));
    open("6.00");
    // With the subsidy, its view is 42 points high and reads 优惠10%.
    EXPECT_EQ(screen->billionViewH(), 42);
    EXPECT_EQ(screen->billionShowL().text(), "优惠10%");
    EXPECT_TRUE(screen->billionBtn().isSelected()) << "pressed once after loading";
    // The factor is compared as the float 0.9 widened to double, so the screen must hold it as a
    // float.
    EXPECT_EQ(screen->finalDiscount(), static_cast<double>(0.9f));
    // 6.00 × 0.9 = 5.40 yuan for style 5.
    EXPECT_EQ(screen->realMoneyL().text(), "5.40元");
    EXPECT_EQ(screen->discountL().text(), "（9.0折）");
    EXPECT_EQ(screen->couponBtn().currentTitle(), "不可使用");
    ASSERT_TRUE(driver->tap(screen->couponBtn()));
    EXPECT_TRUE(shows("百亿补贴不支持抵扣券"));
    // Tapping the disabled coupon button shows only a toast and presents no coupon sheet on top of
    // the screen.
    EXPECT_EQ(window->rootViewController()->presentedViewController()->presentedViewController(), nullptr);

    // A row without the subsidy turns it off; the coupon comes back.
    driver->advance(3);
    // Row 1 has no subsidy, so choosing it turns the subsidy off. The coupon button comes back,
    // and the price returns to the 0.95 discount, 57 coins.
    ASSERT_TRUE(driver->tap(*screen->tableView().cellForRow({0, 1})));
    EXPECT_TRUE(shows("该支付不支持百亿补贴"));
    EXPECT_FALSE(screen->billionBtn().isSelected());
    EXPECT_EQ(screen->couponBtn().currentTitle(), "选择抵扣券");
    EXPECT_EQ(screen->realMoneyL().text(), "57平台币");
    driver->advance(3);
    // Pressing the subsidy button on a row without it only shows a toast and leaves the button
    // unselected.
    ASSERT_TRUE(driver->tap(screen->billionBtn()));
    EXPECT_TRUE(shows("当前支付不支持百亿补贴"));
    EXPECT_FALSE(screen->billionBtn().isSelected());
}

// The subsidy is checked against the first row during loading, not only on taps.
TEST_F(PayScreenTest, AFirstRowWithoutSubsidyLeavesItOffRightAfterLoading) {
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币", 0)}, true));
    open();
    EXPECT_TRUE(shows("当前支付不支持百亿补贴")) << tree();
    EXPECT_FALSE(screen->billionBtn().isSelected());
    EXPECT_EQ(screen->realMoneyL().text(), "57平台币");
}

// The three replies are a refusal carrying a message, data that is a dictionary rather than a
// list, and a top-level array. None of them may leave rows, a progress HUD or a stuck screen.
TEST_F(PayScreenTest, RepliesThatAreNotTheExpectedShapeShowAMessageAndNoWays) {
    struct Case {
        Value reply;
        const char* toast;
    } cases[] = {
        {Value::dictionary({{"code", 0}, {"msg", "游戏未开放充值"}}), "游戏未开放充值"},
        {Value::dictionary({{"code", 1}, {"data", Value::dictionary({{"z", 1}})}}), "数据格式错误"},
        {Value::array({1, 2}), nullptr},
    };
    for (const Case& c : cases) {
        server.reply(DVPath::kPayWays, c.reply);
        open();
        // The array case shows no toast that can be matched, so only the other two check the
        // message.
        if (c.toast) {
            EXPECT_TRUE(shows(c.toast)) << c.toast;
        }
        EXPECT_EQ(screen->tableView().numberOfRows(0), 0);
        EXPECT_EQ(oskit::ui::ProgressHUD::forView(screen->view()), nullptr);
        // Paying with no ways must not crash, and the back action must still close the screen.
        ASSERT_TRUE(driver->tap(screen->payBtn()));
        screen->popAction();
        settle();
        driver->advance(1);
        EXPECT_FALSE(isOpen());
    }
}

// Style 7 sends no order, so the button stays enabled and the only request ever received is the
// pay-ways one.
TEST_F(PayScreenTest, StyleSevenPaysNothingAndShowsNoIconOrBalance) {
    server.reply(DVPath::kPayWays, payWays({row(7, "其他")}));
    open();
    EXPECT_EQ(screen->payStyle(), 7);
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    settle();
    EXPECT_TRUE(screen->payBtn().isEnabled());
    for (const auto& request : server.received()) {
        EXPECT_EQ(request.path, DVPath::kPayWays);
    }
}

// z −4 refuses the style 4 order. Its message is shown and passed to the outcome, with the code as
// text.
TEST_F(PayScreenTest, ARefusedOrderOrLeavingEndsTheOrderOnceAndShowsTheFloatingButton) {
    server.reply(DVPath::kPayWays, payWays({row(4, "代金券")}));
    server.reply(DVPath::kVoucherOrder, Value::dictionary({{"z", -4}, {"c", "代金券余额不足"}}));
    open();
    EXPECT_TRUE(QZNHelperBtn::isHidden());
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    settle();
    EXPECT_TRUE(shows("代金券余额不足"));
    // 6 × 0.95 = 5.7 yuan, sent as whole yuan rounded up.
    EXPECT_EQ(lastSent(DVPath::kVoucherOrder)["b"], Value("6")) << "⌈5.7⌉";
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].message, "代金券余额不足");
    EXPECT_EQ(outcomes[0].code, "-4");
    driver->advance(1);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(QZNHelperBtn::isHidden());
    screen->popAction();
    // A back action after the screen has already ended the order adds no second outcome.
    EXPECT_EQ(outcomes.size(), 1u) << "once";
    // Lets the toast pass before the screen is opened again.
    driver->advance(3);

    // Left with the back button before paying: a cancelled payment, once.
    outcomes.clear();
    // Leaving before paying reports a failure with code "1" and the order amount, then clears the
    // pending order's real money.
    open();
    screen->popAction();
    settle();
    driver->advance(1);
    EXPECT_FALSE(isOpen());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "failure");
    EXPECT_EQ(outcomes[0].message, "取消充值");
    EXPECT_EQ(outcomes[0].code, "1");
    EXPECT_EQ(outcomes[0].money, "6.00");
    EXPECT_FALSE(QZNHelperBtn::isHidden());
    EXPECT_TRUE(DVPayVC::pendingOrder().realMoney.empty());
    screen->popAction();
    EXPECT_EQ(outcomes.size(), 1u) << "once";
}

// Nothing taken off the order: no "（10.0折）" and no struck-through price equal to the price. A
// discount factor that is no discount (missing, 0, above 1) counts as none.
TEST_F(PayScreenTest, WithoutADiscountNeitherTheDiscountNorAStruckPriceShows) {
    server.reply(DVPath::kPayCoupons, Value::dictionary({{"code", 1}, {"data", Value::array({})}}));
    struct Case {
        const char* name;
        Value discount;
    } cases[] = {{"1", 1}, {"missing", Value()}, {"0", 0}, {"1.5", 1.5}, {"text", "abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value reply = payWays({row(1, "平台币"), row(5, "支付宝")});
        reply.set("discount", c.discount);
        server.reply(DVPath::kPayWays, reply);
        open("6.00");
        EXPECT_EQ(screen->realMoneyL().text(), "60平台币");
        EXPECT_EQ(screen->moneyL().text(), "");
        EXPECT_EQ(screen->discountL().text(), "");
        EXPECT_FALSE(shows("（10.0折）"));
        EXPECT_TRUE(shows("订单金额：6.00元")) << tree();
        ASSERT_TRUE(driver->tap(*screen->tableView().cellForRow({0, 1})));
        EXPECT_EQ(screen->realMoneyL().text(), "6.00元") << "as the order amount reads";
        EXPECT_EQ(screen->moneyL().text(), "");
        // Only the first case also keeps the screenshots and opens the empty coupon sheet, so the
        // artifacts are written once.
        if (std::string(c.name) == "1") {
            ASSERT_TRUE(driver->tap(*screen->tableView().cellForRow({0, 0})));
            settle();
            driver->advance(1);
            // build/test-artifacts/sdk-pay-centre-no-discount.png
            ASSERT_TRUE(driver->writePng(artifact("sdk-pay-centre-no-discount.png"), 2.0));

            // The coupon sheet with no coupon for the order says so.
            ASSERT_TRUE(driver->tap(screen->couponBtn()));
            ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kPayCoupons) > 0; }));
            settle();
            driver->advance(1);
            EXPECT_TRUE(shows(DVCouponsVC::kNoCouponsText)) << tree();
            // build/test-artifacts/sdk-pay-coupons-empty.png
            ASSERT_TRUE(driver->writePng(artifact("sdk-pay-coupons-empty.png"), 2.0));
            ASSERT_TRUE(driver->tapText("关闭"));
            settle();
            driver->advance(1);
        }
        // Closing the screen and advancing between cases stops the next open from meeting the
        // previous screen or its toast.
        screen->popAction();
        settle();
        driver->advance(3);
    }
}

// On a short screen the pay button stays on it; the ways scroll above it.
TEST_F(PayScreenTest, OnAShortScreenThePayButtonStaysAndTheWaysScroll) {
    // Five rows at 50 points would need 250 points of table. On a 320×480 window the table is
    // shorter than tableViewH and scrolls, while the pay button stays within the 480 points.
    openWindow({320, 480}, oskit::ui::Color::black());
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币"), row(5, "支付宝"), row(6, "微信支付"),
                                            row(4, "代金券"), row(10, "星币")}));
    open();
    driver->advance(1);
    const oskit::ui::Rect pay = screen->payBtn().frameInWindow();
    EXPECT_LE(pay.origin.y + pay.size.height, 480);
    EXPECT_LT(screen->tableView().frame().size.height, screen->tableViewH());
    // build/test-artifacts/sdk-pay-centre-short-screen.png
    ASSERT_TRUE(driver->writePng(artifact("sdk-pay-centre-short-screen.png"), 2.0));
    const oskit::ui::Rect table = screen->tableView().frameInWindow();
    // Drags from near the table's bottom to near its top in 8 steps, so the last row, style 10,
    // can be tapped.
    driver->drag({100, table.origin.y + table.size.height - 5}, {100, table.origin.y + 5}, 8);
    driver->advance(1);
    ASSERT_TRUE(driver->tapText("星币"));
    EXPECT_EQ(screen->payStyle(), 10);
}

// A window resized while the centre is open (a phone turned, a desktop window dragged): the rows
// span the new width and the pay button stays on the screen, and back.
TEST_F(PayScreenTest, AWindowResizedWhileOpenKeepsThePayButtonOnItAndTheRowsAcrossIt) {
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币"), row(5, "支付宝"), row(6, "微信支付"),
                                            row(4, "代金券"), row(10, "星币")}));
    open();
    driver->advance(1);
    // Landscape first and then portrait, so the layout must follow a resize in both directions.
    for (const oskit::ui::Size size : {oskit::ui::Size{667, 375}, oskit::ui::Size{375, 667}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        // Both the main screen and the window are resized, because the layout may read either
        // size.
        oskit::ui::Screen::main().setSize(size);
        window->setSize(size);
        driver->advance(1);
        const oskit::ui::Rect pay = screen->payBtn().frameInWindow();
        EXPECT_LE(pay.maxY(), size.height);
        // The pay button ends 20 points from the right edge, and the table spans the full width.
        EXPECT_EQ(pay.maxX(), size.width - 20);
        EXPECT_EQ(screen->tableView().frameInWindow().size.width, size.width);
        if (size.width > size.height) {
            // build/test-artifacts/sdk-pay-centre-turned.png
            ASSERT_TRUE(driver->writePng(artifact("sdk-pay-centre-turned.png"), 2.0));
        }
    }
}

TEST_F(PayScreenTest, AnAmountThatIsNoNumberOpensNothing) {
    // An empty amount, one with a unit, a negative one and 0.0000001 are all refused. Each returns
    // no screen and shows the format toast.
    for (const char* money : {"", "6元", "-1", "0.0000001"}) {
        EXPECT_EQ(DVPayVC::loadToPayVCWithroleid("r", "s", money, "", "", "", nullptr, nullptr), nullptr)
            << money;
        settle();
        EXPECT_TRUE(shows("金额格式异常")) << money;
        EXPECT_FALSE(isOpen());
        driver->advance(3);
    }
    // A refused amount never reaches the server, not even for the pay ways.
    EXPECT_EQ(server.count(DVPath::kPayWays), 0u);
}

// build/test-artifacts/sdk-pay-centre.png: two pay ways and a chosen coupon.
TEST_F(PayScreenTest, ThePaymentCentreWithTwoWaysAndACouponIsKeptAsAnArtifact) {
    // The subsidy and coupons are both on, so a coupon and the 0.9 factor apply together.
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币"), row(6, "微信支付")}, true, true));
    server.reply(DVPath::kPayCoupons,
                 Value::dictionary({{"code", 1},
                                    {"data", Value::array({Value::dictionary({{"cid", 3},
                                                                              {"coupon_name", "满6减1"},
                                                                              {"pay_money", 6},
                                                                              {"coupon_money", 1},
                                                                              {"av_time", "2027-01-01"},
                                                                              {"av", "1"},
                                                                              {"gid", 0}})})}}));
    open("6.00");
    ASSERT_TRUE(driver->tap(screen->couponBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kPayCoupons) > 0; }));
    settle();
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-pay-coupons.png"), 2.0));
    ASSERT_TRUE(driver->tapText("立即使用"));
    settle();
    driver->advance(3);
    EXPECT_EQ(screen->couponBtn().currentTitle(), "满6减1");
    // 5 yuan after the coupon, at the subsidy's 0.9: 4.5 yuan, 45 coins.
    EXPECT_EQ(screen->realMoneyL().text(), "45平台币");
    ASSERT_TRUE(driver->writePng(artifact("sdk-pay-centre.png"), 2.0));
    // Each text must appear somewhere in the view tree, and on failure the message names the text
    // and dumps the tree.
    for (const char* text : {"充值中心", "60元宝", "平台币", "微信支付", "满6减1", "立即支付", "优惠10%"}) {
        EXPECT_TRUE(shows(text)) << text << "\n" << tree();
    }
}

}  // namespace
