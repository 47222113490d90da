/*
 * Tests the platform-coin top-up page. SetUp answers the balance request with 1200, and TearDown
 * resets the shared pay plugin and payment service, which are shared instances that outlive a
 * single test. open shows a page seeded with 1000, waits until the fetched 1200 replaces it, and
 * can capture what the refresh block is told; typeAmount taps the amount field and types into it.
 * The tests cover how a typed amount becomes the decimal sent through DVTopUpAmount::fromTyped,
 * the preset buttons, the provider-app and web pay paths with their balance refreshes, malformed
 * balances, and refusals.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "oskit/ui/ProgressHUD.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/DVWebPayVC.h"
#include "platform_sdk/core/ProviderAppPayment.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVSuPtbVC.h"
#include "platform_sdk/usercenter/DVTopUpAmount.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

class TopUpTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        // The reply has z = 1 with the balance as text under b.
        server.reply(DVPath::kCoinBalance, Value::dictionary({{"z", 1}, {"b", "1200"}}));
    }
    void TearDown() override {
        DVPayPlug::sharedInstance().reset();
        ProviderAppPayment::defaultService().reset();
        UserCentrePageTest::TearDown();
    }

    DVSuPtbVC& open(std::function<void(const std::string&)> refreshed = {}) {
        auto page = std::make_shared<DVSuPtbVC>();
        // The seeded 1000 is shown only until the fetched 1200 arrives; open waits for the 1200.
        page->setDataDic(Value::dictionary({{"avatar", ""}, {"money", 1000}}));
        page->setDoRefreshBlock(std::move(refreshed));
        DVSuPtbVC& shown = show(page);
        // This is EXPECT rather than ASSERT because the function returns a reference.
        EXPECT_TRUE(pumpUntil([&] { return shown.ptbL().text() == "1200"; }));
        return shown;
    }
    void typeAmount(DVSuPtbVC& page, const std::string& text) {
        ASSERT_TRUE(driver->tap(page.priceF()));
        ASSERT_TRUE(driver->type(text));
    }
};

TEST_F(TopUpTest, TypedAmountsGoAsExactDecimalsOrAreRefused) {
    // Every order is refused with 下单失败, so an amount that was sent shows as that toast and no
    // payment flow starts.
    server.reply(DVPath::kCoinTopUpAppPay, Value::dictionary({{"z", 0}, {"b", "下单失败"}}));
    struct Case {
        const char* name;
        std::optional<std::string> typed;  // none: nothing typed
        std::optional<std::string> sent;   // none: refused on the page
    };
    const Case cases[] = {
        {"untouched", std::nullopt, "10"},
        {"whole", "25", "25.0"},
        {"one decimal", "12.5", "12.5"},
        {"large", "123456789", "123456789.0"},
        {"two decimals", "9.99", std::nullopt},
        {"a point alone", ".", std::nullopt},
        {"zero", "0.0", std::nullopt},
        {"letters", "abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DVSuPtbVC& page = open();
        if (c.typed) {
            typeAmount(page, *c.typed);
            // Typing into the field clears any chosen preset button.
            EXPECT_EQ(page.priceBtn(), nullptr);
        }
        const std::size_t before = server.count(DVPath::kCoinTopUpAppPay);
        ASSERT_TRUE(driver->tap(page.payBtn()));
        if (c.sent) {
            ASSERT_TRUE(pumpUntil([&] { return toastShows("下单失败"); }));
            const auto seen = server.received(DVPath::kCoinTopUpAppPay);
            ASSERT_EQ(seen.size(), before + 1);
            // The amount goes under b and the session's user name under c.
            EXPECT_EQ(seen.back().parameters["b"], Value(*c.sent));
            EXPECT_EQ(seen.back().parameters["c"], Value("alice"));
            EXPECT_EQ(ProgressHUD::forView(page.view()), nullptr);
        } else {
            // A refused amount shows kInvalidAmountText and sends no order.
            EXPECT_TRUE(toastShows(DVSuPtbVC::kInvalidAmountText));
            settle();
            EXPECT_EQ(server.count(DVPath::kCoinTopUpAppPay), before);
        }
        // The page is dismissed so that each case opens a fresh one.
        stack->dismiss(false);
        driver->advance(3);
    }
}

TEST_F(TopUpTest, TypedTextIsReadAsWrittenNeverRounded) {
    const struct {
        const char* typed;
        const char* sent;  // empty: refused
    } rows[] = {{"25", "25.0"}, {"12.5", "12.5"}, {"007", "7.0"}, {".5", "0.5"}, {"5.", "5.0"},
                {"9.99", ""},   {".", ""},        {"0", ""},       {"1.2.3", ""}, {"", ""},
                {"1e3", ""},    {"-5", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(DVTopUpAmount::fromTyped(row.typed).value_or(""), row.sent);
    }
}

TEST_F(TopUpTest, ChoosingAnAmountEndsTypingAndClearsIt) {
    server.reply(DVPath::kCoinTopUpAppPay, Value::dictionary({{"z", 0}, {"b", "下单失败"}}));
    DVSuPtbVC& page = open();
    typeAmount(page, "66");
    // kFirstPriceTag + 2 is the third preset button, whose amount here is 50.
    Button& fifty = page.priceButton(DVSuPtbVC::kFirstPriceTag + 2);
    ASSERT_TRUE(driver->tap(fifty));
    // Choosing a preset ends editing and empties the typed amount.
    EXPECT_FALSE(page.priceF().isEditing());
    EXPECT_EQ(page.priceF().text(), "");
    EXPECT_EQ(page.priceBtn(), &fifty);
    EXPECT_EQ(page.money(), "50");
    EXPECT_EQ(fifty.borderColor(), UIColorDVHex::colorWithHexString(DVSuPtbVC::kChosenColour));
    // Only the chosen button has the chosen border colour; the first preset keeps another colour.
    EXPECT_NE(page.priceButton(DVSuPtbVC::kFirstPriceTag).borderColor(), fifty.borderColor());

    // The chosen one again only clears a typed amount; it stays chosen.
    page.priceF().setText("70");
    ASSERT_TRUE(driver->tap(fifty));
    EXPECT_EQ(page.priceF().text(), "");
    EXPECT_EQ(page.priceBtn(), &fifty);
    ASSERT_TRUE(driver->tap(page.payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kCoinTopUpAppPay) == 1; }));
    // A preset amount goes as "50", without the ".0" that typed amounts get.
    EXPECT_EQ(sent(DVPath::kCoinTopUpAppPay)["b"], Value("50"));
}

TEST_F(TopUpTest, AProviderAppPaymentRefreshesTheBalanceOnlyWhenPaid) {
    // A successful order returns the order string under c, which is handed to the provider app.
    server.reply(DVPath::kCoinTopUpAppPay, Value::dictionary({{"z", 1}, {"c", "order=ptb-1&sign=s"}}));
    std::vector<std::string> told;
    DVSuPtbVC& page = open([&](const std::string& balance) { told.push_back(balance); });
    // The first pay way is chosen by default.
    EXPECT_EQ(page.nowBtn(), &page.alipayBtn());
    // The balance fetched on opening already told the refresh block 1200.
    EXPECT_EQ(told, (std::vector<std::string>{"1200"}));

    for (const char* status : {"6001", "9000"}) {
        SCOPED_TRACE(status);
        const std::size_t asked = server.count(DVPath::kCoinBalance);
        ASSERT_TRUE(driver->tap(page.payBtn()));
        // Waits until the order has gone and the progress indicator is gone before the result
        // arrives.
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kCoinTopUpAppPay) > 0 && !ProgressHUD::forView(page.view()); }));
        settle();
        // The new balance is queued before the result, so the paid case's refresh reads 1300.
        server.reply(DVPath::kCoinBalance, Value::dictionary({{"z", 1}, {"b", "1300"}}));
        // Feeds the pay plugin a result as if it came back from the provider app; only status 9000
        // is treated as paid.
        DVPayPlug::sharedInstance().setAlipayResultDic(
            Value::dictionary({{"resultStatus", status}, {"result", "order=ptb-1&sign=s"}}));
        settle();
        if (std::string(status) == "9000") {
            EXPECT_TRUE(toastShows("充值成功"));
            ASSERT_TRUE(pumpUntil([&] { return page.ptbL().text() == "1300"; }));
            EXPECT_EQ(told.back(), "1300");
        } else {
            EXPECT_TRUE(toastShows("取消充值"));
            // A cancelled payment sends no new balance request.
            EXPECT_EQ(server.count(DVPath::kCoinBalance), asked);
        }
        driver->advance(3);
    }
}

TEST_F(TopUpTest, TheWebPayPageIsPushedAndLeavingItRefreshesTheBalance) {
    // A successful web-pay order returns the payment page URL under c.
    server.reply(DVPath::kCoinTopUpWebPay, Value::dictionary({{"z", 1}, {"c", server.paymentPageURL("77")}}));
    DVSuPtbVC& page = open();
    ASSERT_TRUE(driver->tap(page.wxBtn()));
    EXPECT_EQ(page.nowBtn(), &page.wxBtn());
    EXPECT_TRUE(page.wxBtn().isSelected());
    EXPECT_FALSE(page.alipayBtn().isSelected());
    EXPECT_NE(page.wxIcon().image(), page.alipayIcon().image());
    typeAmount(page, "30");
    ASSERT_TRUE(driver->tap(page.payBtn()));
    // The pay page is pushed onto the same stack as the top-up page, making two controllers.
    ASSERT_TRUE(pumpUntil([&] { return stack->viewControllers().size() == 2; }));
    auto* pay = dynamic_cast<DVWebPayVC*>(stack->topViewController());
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->url(), server.paymentPageURL("77"));
    EXPECT_TRUE(pay->isGFWXH5());
    // The typed 30 goes as "30.0".
    EXPECT_EQ(sent(DVPath::kCoinTopUpWebPay)["b"], Value("30.0"));

    // Nothing was paid; the balance is asked for again all the same.
    const std::size_t asked = server.count(DVPath::kCoinBalance);
    pay->cancelBtnClick();
    driver->advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kCoinBalance) == asked + 1; }));
}

// A balance that is no text or number is dropped as a lost reply is: the old balance stays and the
// opener hears of none.
TEST_F(TopUpTest, ABalanceOfTheWrongTypeLeavesTheOldOne) {
    // An array, an object and a boolean: none of them is text or a number.
    for (const Value& balance : {Value::array({1200}), Value::dictionary({{"yuan", 1200}}), Value(true)}) {
        SCOPED_TRACE(balance.description());
        server.reply(DVPath::kCoinBalance, Value::dictionary({{"z", 1}, {"b", balance}}));
        std::vector<std::string> refreshed;
        auto page = std::make_shared<DVSuPtbVC>();
        // The seeded balance is the text "88" this time.
        page->setDataDic(Value::dictionary({{"money", "88"}}));
        page->setDoRefreshBlock([&](const std::string& money) { refreshed.push_back(money); });
        const std::size_t before = server.count(DVPath::kCoinBalance);
        show(page);
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kCoinBalance) > before; }));
        settle();
        // The seeded 88 stays, and the refresh block is never called.
        EXPECT_EQ(page->ptbL().text(), "88");
        EXPECT_TRUE(refreshed.empty());
        stack->dismiss(false);
        settle();
    }
}

TEST_F(TopUpTest, RefusalsAndAFailedBalanceShowWhatTheyShould) {
    server.reply(DVPath::kCoinTopUpWebPay, Value::dictionary({{"z", 0}, {"b", "金额超出范围"}}));
    // The balance request fails, so the page keeps its seeded 88.
    server.closeConnection(DVPath::kCoinBalance);
    auto page = std::make_shared<DVSuPtbVC>();
    page->setDataDic(Value::dictionary({{"money", "88"}}));
    show(page);
    settle();
    pumpUntil([&] { return server.count(DVPath::kCoinBalance) > 0; });
    settle();
    EXPECT_EQ(page->ptbL().text(), "88");
    EXPECT_NE(page->iconView().image(), nullptr);  // the placeholder
    EXPECT_EQ(page->nameL().text(), "alice");
    // The second pay way is chosen, and its order is refused.
    ASSERT_TRUE(driver->tap(page->wxBtn()));
    ASSERT_TRUE(driver->tap(page->payBtn()));
    ASSERT_TRUE(pumpUntil([&] { return toastShows("金额超出范围"); }));
    // A refused web-pay order pushes no pay page.
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    // A screen for the eye: the page with its second pay way chosen.
    driver->advance(3);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-top-up.png")));
}

}  // namespace
