/*
 * Tests the payment views built on their own, without the fake server: coupon models read from
 * dictionaries and the coupon cell's button, pay cells by style, the notice's two buttons, and the
 * web payment page's request and its callback. Each test makes its own objects. The last one
 * builds a headless Application on a virtual clock, so it can switch the active state by hand.
 */
#include <gtest/gtest.h>

#include "oskit/app/Application.h"
#include "oskit/ui/Button.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVCouponsCell.h"
#include "platform_sdk/core/DVCouponsModel.h"
#include "platform_sdk/core/DVPayCell.h"
#include "platform_sdk/core/DVPayNoticeView.h"
#include "platform_sdk/core/DVSettings.h"
#include "platform_sdk/core/DVWebPayVC.h"

namespace {

using oskit::Value;

TEST(PayViews, CouponModelsKeepTextsAndLeaveAMissingIdOut) {
    // Numbers come back as text values (12 gives "12", 1.5 gives "1.5"), "av" "1" makes the coupon
    // usable, and gid "0" gives the general kind text.
    const DVCouponsModel numeric =
        DVCouponsModel::initWithDictionary(Value::dictionary({{"cid", 12},
                                                              {"pay_money", 6},
                                                              {"coupon_money", 1.5},
                                                              {"av", "1"},
                                                              {"gid", "0"},
                                                              {"coupon_name", "券"}}));
    EXPECT_EQ(numeric.cid, Value("12"));
    EXPECT_EQ(numeric.pay_money, Value("6"));
    EXPECT_EQ(numeric.coupon_money, Value("1.5"));
    EXPECT_TRUE(numeric.isUsable());
    EXPECT_STREQ(numeric.kindText(), "通用券");

    // A null cid is left absent rather than kept as null. This coupon, with neither a cid nor
    // "av", is not usable, and a nonzero gid gives the dedicated kind text.
    const DVCouponsModel bare =
        DVCouponsModel::initWithDictionary(Value::dictionary({{"gid", 7}, {"cid", Value::null()}}));
    EXPECT_TRUE(bare.cid.isAbsent());
    EXPECT_FALSE(bare.isUsable());
    EXPECT_STREQ(bare.kindText(), "专用券");
    // Input that is not a dictionary still yields a model, only an unusable one.
    EXPECT_FALSE(DVCouponsModel::initWithDictionary(Value::array({1})).isUsable());

    // Only a usable coupon can be chosen.
    DVCouponsCell cell;
    std::vector<Value> chosen;
    // The block records the cid it is handed, so the last check shows which model a tap delivers.
    cell.setCouponsBlock([&](const DVCouponsModel& model) { chosen.push_back(model.cid); });
    cell.setModel(bare);
    EXPECT_FALSE(cell.btn().isEnabled());
    cell.setModel(numeric);
    EXPECT_TRUE(cell.btn().isEnabled());
    // The labels are built from the stored text values: "1.5" plus 元, and "6" inside the
    // minimum-spend text.
    EXPECT_EQ(cell.couponsL().text(), "1.5元");
    EXPECT_EQ(cell.moneyL().text(), "满6元可用");
    // This is the only tap, made after setModel(numeric), so exactly one "12" is expected.
    cell.btn().sendActions(oskit::ui::TouchUpInside);
    EXPECT_EQ(chosen, (std::vector<Value>{Value("12")}));
}

TEST(PayViews, PayCellsShowIconsAndBalancesByStyle) {
    // Styles 1, 4 and 10 show a balance. 5 and 31 share the Alipay icon, and 6 and 32 share the
    // WeChat icon. Style 7 has an empty icon name and no image.
    struct Case {
        int style;
        const char* icon;
        bool balance;
    } cases[] = {{1, "dvx_pay_ptbIcon.png", true},     {4, "dvx_pay_djqIcon.png", true},
                 {5, "dvx_pay_alipayIcon.png", false}, {31, "dvx_pay_alipayIcon.png", false},
                 {6, "dvx_pay_wxIcon.png", false},     {32, "dvx_pay_wxIcon.png", false},
                 {10, "dv_tabbar_xin.png", true},      {7, "", false}};
    for (const Case& c : cases) {
        DVPayCell cell;
        cell.setDic(Value::dictionary({{"z", c.style}, {"b", "name"}}));
        EXPECT_STREQ(DVPayCell::iconName(c.style), c.icon);
        // Streaming the style names the case that failed.
        EXPECT_EQ(!cell.moneyL().isHidden(), c.balance) << c.style;
        EXPECT_EQ(cell.nameL().text(), "name");
        if (c.style == 7) {
            EXPECT_EQ(cell.iconView().image(), nullptr);
        }
        // Selection must switch the status button both ways on the same cell.
        cell.setSelected(true);
        EXPECT_TRUE(cell.statusBtn().isSelected());
        cell.setSelected(false);
        EXPECT_FALSE(cell.statusBtn().isSelected());
    }
}

TEST(PayViews, TheNoticeLeavesOnlyThroughBackToTheGame) {
    auto holder = std::make_shared<oskit::ui::View>();
    auto notice = std::make_shared<DVPayNoticeView>();
    holder->addSubview(notice);
    // With no blocks set, both actions neither call anything nor remove the notice.
    notice->doCancel(notice->cancelBtn());
    notice->doGo(notice->goBtn());
    EXPECT_EQ(notice->superview(), holder.get()) << "no blocks: nothing happens";

    std::vector<std::string> calls;
    notice->setPayStatus("支付成功");
    notice->setGoToApplyBlock([&](const std::optional<DVPayError>& error, const std::string& status) {
        // " error" is added only when an error is passed, so the expected strings also show that
        // none was.
        calls.push_back("apply " + status + (error ? " error" : ""));
    });
    notice->setGoToGameBlock([&](const std::optional<DVPayError>&, const std::string& status) {
        calls.push_back("game " + status);
    });
    // Going to apply calls its block with the status that was set, and the notice stays.
    notice->goBtn().sendActions(oskit::ui::TouchUpInside);
    EXPECT_EQ(notice->superview(), holder.get());
    // Back to the game calls its block and takes the notice out of its superview.
    notice->cancelBtn().sendActions(oskit::ui::TouchUpInside);
    EXPECT_EQ(notice->superview(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"apply 支付成功", "game 支付成功"}));
}

// Coming back to the application (from the payment app) leaves the web page, each time.
TEST(PayViews, TheWebPageTellsItsOwnerWhenTheApplicationBecomesActive) {
    // Own application and loop on a virtual clock, so the test sends the activation changes
    // itself.
    oskit::VirtualClock clock;
    oskit::RunLoop loop(clock);
    oskit::ApplicationOptions options;
    options.headless = true;
    options.runLoop = &loop;
    oskit::Application application(options);
    auto window = std::make_shared<oskit::ui::Window>(oskit::ui::Size{375, 667}, loop);
    int left = 0;
    {
        auto page = std::make_shared<DVWebPayVC>();
        // The URL keeps its raw space until the WeChat flag is set.
        page->setUrl("http://127.0.0.1:9/pay?id=1 2");
        page->setWebViewCallBack([&](DVWebPayVC&) { ++left; });
        EXPECT_EQ(page->request().url, "http://127.0.0.1:9/pay?id=1 2");
        EXPECT_TRUE(page->request().headers.empty());
        // Every payment page loads with a time-out; the WeChat page with its own.
        EXPECT_EQ(page->request().timeoutSeconds, DVSettings::current().webPageTimeout);
        // The flag changes the request: the space becomes %20, one Referer header is added, and
        // the time-out is 60 seconds instead of the settings value.
        page->setIsGFWXH5(true);
        EXPECT_EQ(page->request().url, "http://127.0.0.1:9/pay?id=1%202");
        EXPECT_EQ(page->request().headers.size(), 1u);
        EXPECT_EQ(page->request().headers.at(0).first, "Referer");
        EXPECT_EQ(page->request().timeoutSeconds, 60);
        window->setRootViewController(page);
        page->view();
        // Two inactive-then-active cycles are expected to call the callback twice, once per
        // return.
        application.setActive(false);
        application.setActive(true);
        application.setActive(false);
        application.setActive(true);
        EXPECT_EQ(left, 2);
        // Leaving through popAction calls the same callback, making 3.
        page->popAction();
        EXPECT_EQ(left, 3);
        window->setRootViewController(nullptr);
    }
    // The page was released at the end of the block, so these changes must leave the count at 3.
    application.setActive(false);
    application.setActive(true);
    EXPECT_EQ(left, 3) << "a gone page hears nothing";
}

}  // namespace
