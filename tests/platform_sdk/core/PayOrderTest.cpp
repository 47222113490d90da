// Each order of the game gets exactly one result, and a result counts only for the order (and the
// request) it answers.
#include "tests/platform_sdk/core/PayScreenFixture.h"

namespace {

using oskit::Value;

TEST(PendingOrder, OnlyTheReplyToTheRequestInFlightCountsAndOnlyTheFirstResultStands) {
    DVPendingOrder order;
    order.serial = 1;
    order.money = "6.00";
    std::vector<std::string> results;
    order.success = [&](const std::string& message, const std::string& money) {
        results.push_back("paid " + message + " " + money);
    };
    order.failure = [&](const std::string& message, const std::string& code, const std::string& money) {
        results.push_back("failed " + message + " " + code + " " + money);
    };
    order.requestInFlight = "17000000000001234";
    order.settledByReply = true;
    struct Case {
        const char* number;
        bool counts;
    } replies[] = {{"", false}, {"17000000000009999", false}, {"17000000000001234", true}, {"17000000000001234", false}};
    for (const Case& c : replies) {
        EXPECT_EQ(order.takeReply(c.number), c.counts) << c.number;
    }
    EXPECT_FALSE(order.settledByReply);
    EXPECT_TRUE(order.awaitsResult());

    EXPECT_TRUE(order.fail("平台币余额不足", "-4"));
    EXPECT_FALSE(order.succeed("支付成功"));
    EXPECT_FALSE(order.fail("取消充值", "1"));
    EXPECT_EQ(results, std::vector<std::string>{"failed 平台币余额不足 -4 6.00"});
    EXPECT_FALSE(order.awaitsResult());
}

class PayOrder : public PayScreenTest {
protected:
    // A second order of the game, with outcomes of its own.
    std::shared_ptr<DVPayVC> openSecond(const std::string& money = "12.00") {
        return DVPayVC::loadToPayVCWithroleid(
            "r2", "s2", money, "cp-10", "120元宝", "元宝x120",
            [this](const std::string& message, const std::string& amount) {
                secondOutcomes.push_back({"success", message, "", amount});
            },
            [this](const std::string& message, const std::string& code, const std::string& amount) {
                secondOutcomes.push_back({"failure", message, code, amount});
            });
    }
    DVPayNoticeView* notice() {
        View* status = driver->findText("支付结果");
        return status ? dynamic_cast<DVPayNoticeView*>(status->superview()) : nullptr;
    }
    using View = oskit::ui::View;

    std::vector<Outcome> secondOutcomes;
};

TEST_F(PayOrder, ASecondOrderWhileACentreIsOpenIsRefusedAndTheCentreKeepsPayingItsOwn) {
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币")}));
    server.reply(DVPath::kCoinOrder, Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "o-1"}}));
    open("6.00");
    EXPECT_EQ(openSecond(), nullptr);
    ASSERT_EQ(secondOutcomes.size(), 1u);
    EXPECT_EQ(secondOutcomes[0].block, "failure");
    EXPECT_EQ(secondOutcomes[0].message, DVPayVC::kBusyMessage);
    EXPECT_EQ(secondOutcomes[0].code, "3");
    EXPECT_EQ(secondOutcomes[0].money, "12.00");
    settle();
    EXPECT_EQ(window->rootViewController()->presentedViewController()->presentedViewController(), nullptr)
        << "no second centre over the first";
    EXPECT_EQ(screen->productNameL().text(), "60元宝");
    EXPECT_EQ(screen->realMoneyL().text(), "57平台币");
    EXPECT_EQ(DVPayVC::pendingOrder().cpExtend, "cp-9");

    ASSERT_TRUE(driver->tap(screen->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(lastSent(DVPath::kCoinOrder)["y"], Value("cp-9")) << "the first order is paid";
    EXPECT_EQ(lastSent(DVPath::kCoinOrder)["b"], Value("57"));
    settle();
    driver->advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "success");
    EXPECT_EQ(secondOutcomes.size(), 1u);

    // With the first order answered, the next one opens.
    EXPECT_NE(openSecond(), nullptr);
    EXPECT_EQ(DVPayVC::pendingOrder().cpExtend, "cp-10");
}

// Whatever the road, a refusal is the order's result: the centre closes on it and cannot pay the
// order afterwards.
TEST_F(PayOrder, ARefusalEndsTheOrderAndNoPaymentFollowsInTheSameCentre) {
    struct Case {
        int style;
        const char* path;
        Value reply;
        const char* message;
        const char* code;
        const char* toast;
    } cases[] = {
        {1, DVPath::kCoinOrder, Value::dictionary({{"z", -4}, {"c", "平台币余额不足"}}), "平台币余额不足", "-4",
         "平台币余额不足"},
        {4, DVPath::kVoucherOrder, Value::dictionary({{"z", -4}, {"c", "代金券余额不足"}}), "代金券余额不足", "-4",
         "代金券余额不足"},
        {5, DVPath::kAppPayOrder, Value::dictionary({{"z", 0}, {"b", "商品已下架"}}), "无法通知服务器", "3",
         "商品已下架"},
        {6, DVPath::kWebPayOrder, Value::dictionary({{"code", 0}, {"msg", "下单失败"}}), "无法通知服务器", "3",
         "下单失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        outcomes.clear();
        server.reply(DVPath::kPayWays, payWays({row(c.style, "way")}));
        server.reply(c.path, c.reply);
        open();
        ASSERT_TRUE(driver->tap(screen->payBtn()));
        ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
        settle();
        EXPECT_TRUE(shows(c.toast)) << tree();
        driver->advance(1);
        EXPECT_FALSE(isOpen());
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].block, "failure");
        EXPECT_EQ(outcomes[0].message, c.message);
        EXPECT_EQ(outcomes[0].code, c.code);

        // The same centre, had it stayed, pays nothing more for the order; leaving reports nothing.
        const std::size_t sent = server.count(c.path);
        server.reply(c.path, Value::dictionary({{"z", 1}, {"code", 1}, {"c", "支付成功"}, {"b", "o-2"}}));
        screen->doPay();
        screen->popAction();
        settle();
        EXPECT_EQ(server.count(c.path), sent);
        EXPECT_EQ(outcomes.size(), 1u);
        driver->advance(3);
    }
}

// The back button while a coin order is in flight: the server may charge it, so its reply is the
// order's one result; a second order meanwhile is refused.
TEST_F(PayOrder, ClosingWhileACoinOrderIsInFlightGivesTheReplyAsTheOneResult) {
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币")}));
    // Long enough for the close to come first on a loaded machine, well inside the 2 s idle time-out.
    server.stall(DVPath::kCoinOrder, 1.2, Value::dictionary({{"z", 1}, {"c", "支付成功"}, {"b", "o-1"}}));
    open();
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kCoinOrder) > 0; }));
    screen->popAction();
    settle();
    driver->advance(1);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(outcomes.empty()) << "no cancel for an order the server may be charging";
    EXPECT_EQ(openSecond(), nullptr);
    ASSERT_EQ(secondOutcomes.size(), 1u);
    EXPECT_EQ(secondOutcomes[0].message, DVPayVC::kBusyMessage);

    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "success");
    EXPECT_EQ(outcomes[0].message, "支付成功");
    EXPECT_NE(openSecond(), nullptr);
}

// The provider's app road after the centre was left: an app order that comes back late goes to no
// provider, and a provider answer after the notice closed (a replayed hand-back) is nothing.
TEST_F(PayOrder, LateAnswersOfTheProviderRoadAfterCloseGiveNoSecondResult) {
    server.reply(DVPath::kPayWays, payWays({row(5, "支付宝")}));
    server.stall(DVPath::kAppPayOrder, 0.5, Value::dictionary({{"z", 1}, {"c", "signed-1"}}));
    open();
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kAppPayOrder) > 0; }));
    screen->popAction();
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].message, "取消充值");
    pumpUntil([] { return false; }, 0.8);
    settle();
    EXPECT_TRUE(ProviderAppPayment::defaultService().orders().empty()) << "nothing to pay for a closed centre";
    EXPECT_EQ(outcomes.size(), 1u);
    driver->advance(3);

    // Paid in the provider's app, the notice closed; the same hand-back once more changes nothing.
    outcomes.clear();
    server.reply(DVPath::kAppPayOrder, Value::dictionary({{"z", 1}, {"c", "signed-2"}}));
    open();
    ASSERT_TRUE(driver->tap(screen->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return !ProviderAppPayment::defaultService().orders().empty(); }));
    const auto order = ProviderAppPayment::defaultService().orders().back();
    const std::string handBack = ProviderAppPayment::handBackURL(order, "9000", "");
    oskit::UrlOpener::shared().handBack(handBack, loop);
    settle();
    ASSERT_NE(notice(), nullptr);
    ASSERT_TRUE(driver->tapText("返回游戏"));
    settle();
    driver->advance(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].block, "success");
    oskit::UrlOpener::shared().handBack(handBack, loop);
    oskit::UrlOpener::shared().handBack(ProviderAppPayment::handBackURL(order, "6001", ""), loop);
    settle();
    driver->advance(1);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(outcomes.size(), 1u);
}

// A centre that went away without being closed (its window dismissed it) holds up no later order:
// the next opening answers its order as cancelled first.
TEST_F(PayOrder, ACentreGoneWithoutClosingIsAnsweredAtTheNextOpening) {
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币")}));
    open();
    std::weak_ptr<DVPayVC> gone = screen;
    window->rootViewController()->dismiss(false);
    screen.reset();
    settle();
    ASSERT_TRUE(gone.expired());
    EXPECT_TRUE(outcomes.empty());
    EXPECT_NE(openSecond(), nullptr);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].message, "取消充值");
    EXPECT_TRUE(secondOutcomes.empty());
}

// A game window that shows another screen (the user centre, an overlay) cannot show the centre:
// the order fails at once instead of waiting unseen, and holds up no later order.
TEST_F(PayOrder, AnOrderTheCentreCannotOpenForFailsAtOnce) {
    QZNHelperBtn::show();
    auto other = std::make_shared<oskit::ui::ViewController>();
    ASSERT_TRUE(window->rootViewController()->present(other, false));
    settle();
    EXPECT_EQ(openSecond(), nullptr);
    ASSERT_EQ(secondOutcomes.size(), 1u);
    EXPECT_EQ(secondOutcomes[0].block, "failure");
    EXPECT_EQ(secondOutcomes[0].code, DVPayVC::kNotSentCode);
    EXPECT_EQ(secondOutcomes[0].money, "12.00");
    EXPECT_EQ(window->rootViewController()->presentedViewController(), other.get());
    EXPECT_FALSE(QZNHelperBtn::isHidden()) << "no centre opened to hide it for";
    settle();
    EXPECT_EQ(secondOutcomes.size(), 1u);

    window->rootViewController()->dismiss(false);
    settle();
    server.reply(DVPath::kPayWays, payWays({row(1, "平台币")}));
    EXPECT_NE(openSecond(), nullptr);
    EXPECT_EQ(secondOutcomes.size(), 1u);
}

TEST_F(PayOrder, AnAmountThatIsNoNumberFailsTheOrderOnce) {
    EXPECT_EQ(openSecond("abc"), nullptr);
    settle();
    EXPECT_TRUE(shows(DVPayVC::kBadAmountMessage));
    ASSERT_EQ(secondOutcomes.size(), 1u);
    EXPECT_EQ(secondOutcomes[0].block, "failure");
    EXPECT_EQ(secondOutcomes[0].message, DVPayVC::kBadAmountMessage);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(server.count(DVPath::kPayWays), 0u);
}

}  // namespace
