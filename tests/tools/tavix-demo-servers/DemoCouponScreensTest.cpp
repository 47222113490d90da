#include <gtest/gtest.h>

#include "platform_sdk/core/DVCouponsCell.h"
#include "platform_sdk/core/DVCouponsVC.h"
#include "platform_sdk/core/DVRequest.h"
#include "tests/platform_sdk/core/PayScreenFixture.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"

namespace {

// The payment centre against the demo platform: its coupon choice shows what the account claimed
// in the user centre's coupon centre, and a coupon paid with is gone the next time.
class DemoCouponScreensTest : public PayScreenTest {
protected:
    void SetUp() override {
        PayScreenTest::SetUp();
        ShareVale::sharedInstance()->setUserName(Value("demo01"));
    }

    // Opens the centre's coupon list, waits for its reply and gives the list.
    DVCouponsVC* openCoupons() {
        const std::size_t before = server.count(DVPath::kPayCoupons);
        if (!driver->tap(screen->couponBtn()) ||
            !pumpUntil([&] { return server.count(DVPath::kPayCoupons) > before; })) {
            return nullptr;
        }
        settle();
        driver->advance(1);
        auto* nav = window->rootViewController()->presentedViewController();
        return nav ? dynamic_cast<DVCouponsVC*>(nav->presentedViewController()) : nullptr;
    }
    std::vector<std::string> listed(DVCouponsVC& list) {
        std::vector<std::string> names;
        for (int row = 0; row < list.tableView().numberOfRows(0); ++row) {
            auto cell = std::dynamic_pointer_cast<DVCouponsCell>(list.tableView().cellForRow({0, row}));
            names.push_back(cell ? cell->nameL().text() : "?");
        }
        return names;
    }

    tavix::demo::DemoPlatform demo{server};
};

}  // namespace

TEST_F(DemoCouponScreensTest, TheCouponChoiceOffersTheClaimedCouponsAndNotAUsedOne) {
    // demo01 starts with the first two; the 10 off 98 is claimed in the coupon centre.
    bool claimed = false;
    DVRequest::postEncoded(
        DVPath::kTakeCoupon, Value::dictionary({{"username", "demo01"}, {"cid", "3"}}),
        [&](const Value& reply) { claimed = reply["a"] == Value(1); }, [](const oskit::net::HttpError&) {});
    ASSERT_TRUE(pumpUntil([&] { return claimed; }));

    open("98.00");
    DVCouponsVC* list = openCoupons();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listed(*list), (std::vector<std::string>{"新人抵扣券", "满30减5", "满98减10"}));
    ASSERT_TRUE(driver->writePng(artifact("demo-pay-coupons-claimed.png"), 2.0));
    auto cell = std::dynamic_pointer_cast<DVCouponsCell>(list->tableView().cellForRow({0, 2}));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(driver->tap(cell->btn()));
    settle();
    driver->advance(3);
    EXPECT_EQ(screen->couponBtn().currentTitle(), "满98减10");

    // Platform coins: 880 of demo01's 1000; the coupon is used up with the order.
    ASSERT_TRUE(driver->tapText("立即支付"));
    ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].block, "success");
    EXPECT_EQ(demo.payments().walletOf("demo01").coins, 120);
    settle();
    driver->advance(3);

    open("98.00");
    list = openCoupons();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listed(*list), (std::vector<std::string>{"新人抵扣券", "满30减5"}));
}
