/*
 * Drives DVPayPlug's provider-app payment through ProviderAppPayment and the UrlOpener. pay sets
 * the signed order text and the pay way on the shared plug, then starts it with a block that
 * records reports. The provider's answer comes back as a URL handed to the application entry,
 * which SetUp wires to DVPayPlug::handleOpenURL. settle runs the main loop so that the queued
 * hand-back is delivered. The tests check which hand-backs count, that one order yields one
 * report, and that the block set last receives it.
 */
#include <optional>
#include <string>
#include <vector>

#include "oskit/app/UrlOpener.h"
#include "platform_sdk/core/DVPayPlug.h"
#include "platform_sdk/core/ProviderAppPayment.h"
#include "tests/platform_sdk/core/PlatformTestFixture.h"

namespace {

using oskit::Value;

// The provider-app road end to end: the plug hands the order to the provider's stand-in, whose
// answer comes back through the application's URL entry to the plug and its block.
class PayPlug : public PlatformTest {
protected:
    // One call of the plug's block: the pay way, the status text, and the error, which is absent
    // on success.
    struct Report {
        std::uint64_t payWay;
        std::string status;
        std::optional<DVPayError> error;
    };

    void SetUp() override {
        PlatformTest::SetUp();
        // Game ID 42 is what makes the expected return scheme "DolvexAliPayScheme42".
        ShareVale::sharedInstance()->setGameID(Value("42"));
        oskit::UrlOpener::shared().setApplicationEntry(
            [](const std::string& url) { return DVPayPlug::handleOpenURL(url); });
    }
    void TearDown() override {
        // The plug, the provider service and the opener are shared, so each is reset here;
        // otherwise an earlier test's order, block or entry would answer in the next test.
        DVPayPlug::sharedInstance().reset();
        ProviderAppPayment::defaultService().reset();
        oskit::UrlOpener::shared().reset();
        PlatformTest::TearDown();
    }

    // Starts a provider payment of `order` whose reports go to `reports`.
    void pay(const std::string& order, std::uint64_t payWay = 0) {
        DVPayPlug& plug = DVPayPlug::sharedInstance();
        AlipayInfo info;
        info.signStr = Value(order);
        plug.setAlipayInfo(info);
        plug.setPayWay(payWay);
        plug.doPay(
            [this](std::uint64_t way, const std::string& status, const std::optional<DVPayError>& error) {
                reports.push_back({way, status, error});
            });
    }
    void settle() {
        // Five short turns of the main loop, because hand-backs arrive in a later turn, not inside
        // answer.
        for (int i = 0; i < 5; ++i) {
            oskit::RunLoop::main().runOnce(0.01);
        }
    }

    std::vector<Report> reports;
};

TEST_F(PayPlug, TheProviderAnswerReachesTheBlockThroughTheUrlHandBack) {
    struct Case {
        const char* status;
        const char* memo;
        const char* text;
        const char* domain;
    } cases[] = {
        {"9000", "", "充值成功", nullptr},
        {"6001", "用户中途取消", "取消充值", "支付失败,用户取消支付"},
        {"4000", "系统繁忙", "充值失败", "支付失败"},
    };
    int n = 0;
    for (const Case& c : cases) {
        reports.clear();
        // The order is numbered per case so each one differs. Its braces, quotes, plus, slash and
        // equals sign check that the order text reaches the provider unchanged.
        const std::string order =
            "app_id=1&biz_content={\"out_trade_no\":\"" + std::to_string(++n) + "\"}&sign=x+y/z=";
        pay(order);
        auto orders = ProviderAppPayment::defaultService().orders();
        ASSERT_FALSE(orders.empty());
        EXPECT_EQ(orders.back().orderString, order);
        EXPECT_EQ(orders.back().scheme, "DolvexAliPayScheme42");
        ASSERT_TRUE(ProviderAppPayment::defaultService().answer(c.status, c.memo));
        EXPECT_TRUE(reports.empty()) << "the answer comes in a later turn, as the system hands the URL back";
        settle();
        ASSERT_EQ(reports.size(), 1u) << c.status;
        EXPECT_EQ(reports[0].payWay, 0u);
        EXPECT_EQ(reports[0].status, c.text);
        EXPECT_EQ(DVPayPlug::sharedInstance().alipayResultDic()["resultStatus"], Value(c.status));
        if (c.domain == nullptr) {
            EXPECT_FALSE(reports[0].error.has_value());
            continue;
        }
        ASSERT_TRUE(reports[0].error.has_value());
        EXPECT_EQ(reports[0].error->domain, c.domain);
        // The error code is the provider status read as a number, and the memo goes under
        // "ErrorInfo".
        EXPECT_EQ(reports[0].error->code, std::stoll(c.status));
        EXPECT_EQ(reports[0].error->userInfo, Value::dictionary({{"ErrorInfo", c.memo}}));

        // A second hand-back for the same order is not a second result.
        ASSERT_TRUE(ProviderAppPayment::defaultService().answer("9000"));
        settle();
        EXPECT_EQ(reports.size(), 1u);
    }
}

TEST_F(PayPlug, HandBacksForAnotherOrderHostOrSchemeAreIgnored) {
    // The hand-backs below each differ from the current one in a single part: the order, the
    // scheme, the host "safepay", or a well-formed escape in the result.
    pay("order-current");
    const ProviderAppPayment::Order stale{"order-old", "DolvexAliPayScheme42"};
    const ProviderAppPayment::Order foreignScheme{"order-current", "DolvexAliPayScheme43"};
    oskit::UrlOpener& opener = oskit::UrlOpener::shared();
    opener.handBack(ProviderAppPayment::handBackURL(stale, "9000", ""));
    opener.handBack(ProviderAppPayment::handBackURL(foreignScheme, "9000", ""));
    opener.handBack("DolvexAliPayScheme42://DVX_QUICK?resultStatus=9000&result=order-current");
    opener.handBack("DolvexAliPayScheme42://safepay?resultStatus=9000&result=order%zz");
    settle();
    EXPECT_TRUE(reports.empty());
    // handleOpenURL returns false for a host other than "safepay" and for a URL with no "//".
    EXPECT_FALSE(DVPayPlug::handleOpenURL("DolvexAliPayScheme42://other/safepay?resultStatus=9000"));
    EXPECT_FALSE(DVPayPlug::handleOpenURL("DolvexAliPayScheme42:safepay"));

    // The scheme's case does not matter, as for any URL scheme.
    opener.handBack("dolvexalipayscheme42://safepay?resultStatus=6001&result=order-current");
    settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, "取消充值");
    // Without a memo the error still carries its key.
    EXPECT_EQ(reports[0].error->userInfo, Value::dictionary({{"ErrorInfo", ""}}));
}

TEST_F(PayPlug, OnlyPayWayZeroStartsThePaymentAndTheLatestBlockHearsTheResult) {
    pay("order-1", 1);
    // Pay way 1 sends nothing to the provider, so answer has no order to reply to and returns
    // false.
    EXPECT_TRUE(ProviderAppPayment::defaultService().orders().empty());
    EXPECT_FALSE(ProviderAppPayment::defaultService().answer("9000"));

    std::vector<std::string> first;
    DVPayPlug& plug = DVPayPlug::sharedInstance();
    AlipayInfo info;
    info.signStr = Value("order-2");
    plug.setAlipayInfo(info);
    plug.setPayWay(0);
    plug.doPay([&](std::uint64_t, const std::string& status, const std::optional<DVPayError>&) {
        first.push_back(status);
    });
    // A second starter replaces the block before the answer comes.
    plug.setBlock(
        [this](std::uint64_t way, const std::string& status, const std::optional<DVPayError>& error) {
            reports.push_back({way, status, error});
        });
    // The answer reaches only the replacement; the block passed to doPay is never called.
    ASSERT_TRUE(ProviderAppPayment::defaultService().answer("9000"));
    settle();
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, "充值成功");
}

}  // namespace
