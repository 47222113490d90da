/*
 * Tests the user centre's Mine page against a fake server whose home reply the fixture builds in
 * setHome under a mutex, because the server's reply handler reads it while the test may change it.
 * Each test opens the user centre on the Mine tab and waits for the first home reply. It then
 * checks labels, the reload rules and the pasteboard copy. It also checks the balance, coupon and
 * message pages backed by demo servers, failure toasts, the switches, logout, and phone binding
 * and unbinding. The avatar and badge images come from the SDK bundle, so the image loader gets
 * real PNGs. A plain test checks the phone number mask.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "oskit/app/Pasteboard.h"
#include "oskit/ui/AlertController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVSuBangView.h"
#include "platform_sdk/usercenter/DVSuBillVC.h"
#include "platform_sdk/usercenter/DVSuCouponCell.h"
#include "platform_sdk/usercenter/DVSuCouponVC.h"
#include "platform_sdk/usercenter/DVSuJieView.h"
#include "platform_sdk/usercenter/DVSuMyCouponVC.h"
#include "platform_sdk/usercenter/DVSuPtbVC.h"
#include "platform_sdk/usercenter/DVSuUserVC.h"
#include "platform_sdk/usercenter/DVUserMsgVC.h"
#include "tests/platform_sdk/usercenter/UserCentreFixture.h"
#include "tests/support/ValueEdit.h"
#include "tools/tavix-demo-servers/DemoCoupons.h"
#include "tools/tavix-demo-servers/DemoMessages.h"
#include "tools/tavix-demo-servers/DemoRecords.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

std::string fileBytes(const std::string& path) {
    // Binary mode keeps the image bytes exactly as stored on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The Mine page against a scripted home reply; `home` is what the next replies carry.
class MinePageTest : public UserCentreTest {
protected:
    void SetUp() override {
        UserCentreTest::SetUp();
        // The sub-account nickname the page shows and copies.
        ShareVale::sharedInstance()->xiaohao_nickName = Value("小号一");
        const std::string bundle = std::string(TAVIX_BINARY_DIR) + "/resources/DVSDK.bundle/";
        // The strings that resource() returns are what the home reply carries as avatar and
        // paypic.
        avatar = server.resource("/pics/avatar.png", fileBytes(bundle + "dv_noPic@2x.png"), "image/png");
        vip = server.resource("/pics/vip.png", fileBytes(bundle + "dvx_pay_titleIcon@2x.png"), "image/png");
        // Every home request gets the current home, read under the lock, so setHome can change it
        // between requests.
        server.replyWith(DVPath::kUserHome, [this](const tavix::test::FakePlatformServer::Received&) {
            std::lock_guard lock(homeMutex);
            return tavix::test::valueReply(home);
        });
        // The default home: no vip badge, an unread count of "0", and no bound phone.
        setHome("", "0", 0, "");
    }

    // An empty vippic hides the vip badge, weidu is the unread count as text, and ismobile 1 marks
    // a bound phone.
    void setHome(const std::string& vippic, const std::string& weidu, int ismobile, const std::string& mobile) {
        std::lock_guard lock(homeMutex);
        home = Value::dictionary(
            {{"a", 1},
             {"b", "ok"},
             {"c", Value::dictionary({{"uinfo", Value::dictionary({{"avatar", avatar},
                                                                   {"vippic", vippic},
                                                                   {"paypic", vip},
                                                                   {"nicename", "星海旅人"},
                                                                   {"user_login", "alice"},
                                                                   {"money", "1000"},
                                                                   {"djq", 20},
                                                                   {"starcoin", "10"},
                                                                   {"ismobile", ismobile},
                                                                   {"mobile", mobile},
                                                                   {"id_card", 1},
                                                                   {"weidu", weidu}})},
                                      {"coupon", Value::dictionary({{"money", "15"}, {"count", 3}})}})}});
    }

    // Opens the user centre on the Mine page and waits for its first reply.
    DVSuUserVC* openMine() {
        centre = openUserCentre();
        // Null if the centre did not open; otherwise the root of its Mine tab.
        DVSuUserVC* mine = centre ? rootOf<DVSuUserVC>(*centre, DVSuTabBarVC::Mine) : nullptr;
        if (mine) {
            // The page's dic turns into a dictionary once the first home reply is applied.
            EXPECT_TRUE(pumpUntil([&] { return mine->dic().isDictionary(); }));
            settle();
        }
        return mine;
    }
    bool shows(const std::string& text) { return driver->findText(text) != nullptr; }
    // Scrolls the page to its end (the settings and the logout button).
    void scrollToEnd(DVSuUserVC& mine) {
        ScrollView& scroll = *mine.scene().scrollView;
        // Offsets the scroll so the visible bottom meets the content's bottom.
        scroll.setContentOffset(Point{0, scroll.contentSize().height - scroll.bounds().size.height});
        driver->settle();
    }
    std::size_t homeRequests() { return server.count(DVPath::kUserHome); }

    std::mutex homeMutex;
    Value home;
    std::string avatar;
    std::string vip;
    DVSuTabBarVC* centre = nullptr;
};

TEST_F(MinePageTest, TheRowsFollowTheHomeReply) {
    // Grey marks the phone value when no phone is bound.
    const Color grey = UIColorDVHex::colorWithHexString("#999999");
    struct Case {
        const char* name;
        bool vip;
        const char* weidu;
        int ismobile;
        double payPicLeft;
        bool badge;
        const char* phoneTitle;
        const char* phone;
        bool greyPhone;
    } cases[] = {
        {"plain, unbound", false, "0", 0, 5, false, "手机绑定", "去绑定", true},
        {"vip, unread, bound", true, "3", 1, 60, true, "更换手机号", "138****5678", false},
    };
    // Each case opens the user centre with its own home reply and closes it again at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHome(c.vip ? vip : "", c.weidu, c.ismobile, "138****5678");
        DVSuUserVC* mine = openMine();
        ASSERT_NE(mine, nullptr);
        DVSuUserScene& s = mine->scene();
        // The pay badge's left offset: 5 without the vip badge, 60 with it.
        EXPECT_EQ(mine->payPicLeft(), c.payPicLeft);
        EXPECT_EQ(s.vipPic->isHidden(), !c.vip);
        // The unread badge shows only for a nonzero count, with that count as its text.
        EXPECT_EQ(s.msgNumL->isHidden(), !c.badge);
        if (c.badge) {
            EXPECT_EQ(s.msgNumL->text(), c.weidu);
        }
        EXPECT_EQ(mine->isBang(), c.ismobile == 1);
        EXPECT_EQ(s.mobileTitleL->text(), c.phoneTitle);
        EXPECT_EQ(s.mobileL->text(), c.phone);
        EXPECT_EQ(s.mobileL->textColor() == grey, c.greyPhone);
        EXPECT_EQ(s.rzL->text(), "已认证");
        EXPECT_EQ(s.nickL->text(), "星海旅人");
        EXPECT_EQ(s.nameL->text(), "账号：alice");
        EXPECT_EQ(s.xiaohao_nickL->text(), "小号名：小号一");
        EXPECT_EQ(s.ptbL->text(), "1000");
        EXPECT_EQ(s.djqL->text(), "20");
        // The coupon amount gets a currency sign, and its first character uses a 14-point font.
        EXPECT_EQ(s.couponMoneyL->text(), "￥15");
        ASSERT_TRUE(s.couponMoneyL->firstCharacterFont());
        EXPECT_EQ(s.couponMoneyL->firstCharacterFont()->size, 14);
        EXPECT_EQ(s.couponNumL->text(), "共3张");
        EXPECT_EQ(s.versionL->text(), "4");
        // The badges come from the server through the shared image loader (on the main loop).
        EXPECT_TRUE(pumpUntil([&] {
            // Runs the main loop so image-load callbacks delivered there can land.
            oskit::RunLoop::main().runOnce(0.01);
            return s.payPic->image() != nullptr && (!c.vip || s.vipPic->image() != nullptr);
        }));
        driver->settle();
        ASSERT_TRUE(driver->writePng(artifact(c.ismobile ? "sdk-mine-bound.png" : "sdk-mine-unbound.png")));
        mine->goBack();
        driver->advance(1);
    }
    // The first home request carries the account name and the ids the fixture set up.
    const auto seen = server.received(DVPath::kUserHome);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].parameters,
              Value::dictionary({{"username", "alice"}, {"appid", "a9"}, {"gid", "g7"}, {"cpsId", "ch3"}}));
}

TEST_F(MinePageTest, ItReloadsOnEveryReturnButNotForItsPopUps) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    // One home request from the first showing.
    EXPECT_EQ(homeRequests(), 1u);
    // Another tab and back.
    centre->setSelectedIndex(DVSuTabBarVC::Welfare);
    centre->setSelectedIndex(DVSuTabBarVC::Mine);
    // Coming back to the Mine tab loads again.
    ASSERT_TRUE(pumpUntil([&] { return homeRequests() == 2; }));
    // A pushed page and back: the navigation bar hides again on the Mine page.
    mine->goToWebVc();
    driver->advance(1);
    // A pushed page shows the navigation bar; Mine hides it again on return and loads a third
    // time.
    EXPECT_FALSE(mine->navigationController()->isNavigationBarHidden());
    mine->navigationController()->popViewController(false);
    driver->advance(1);
    ASSERT_TRUE(pumpUntil([&] { return homeRequests() == 3; }));
    EXPECT_TRUE(mine->navigationController()->isNavigationBarHidden());
    // A pop-up and the alert are no appearances.
    mine->showBangView();
    driver->settle();
    mine->bangView().doClose();
    mine->doShowOrHideSuspenBtn();
    driver->settle();
    ASSERT_EQ(driver->presentedChain().size(), 3u);
    // Dismissing the alert brings the Mine page back without a new load: the count stays at three.
    mine->dismiss(false);
    settle();
    EXPECT_EQ(homeRequests(), 3u);
}

TEST_F(MinePageTest, CopyPutsTheAccountOnThePasteboardAndConfirmsAfterATenthOfASecond) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    // Emptied first, so a leftover string cannot pass the check.
    oskit::Pasteboard::general().setString("");
    ASSERT_TRUE(driver->tap(*mine->scene().copyBtn));
    // The copy joins the account line and the sub-account nickname with a newline.
    EXPECT_EQ(oskit::Pasteboard::general().string(), std::optional<std::string>("账号：alice\n小号一"));
    // At 0.09 s the confirmation is not yet shown; at 0.11 s in all it is.
    driver->advance(0.09);
    EXPECT_FALSE(shows("账号复制成功"));
    driver->advance(0.02);
    EXPECT_TRUE(shows("账号复制成功"));
}

TEST_F(MinePageTest, TheBalanceCardsTopUpGetsTheAvatarAndBalance) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(driver->tap(*mine->scene().topUpBtn));
    driver->advance(1);
    auto* topUp = dynamic_cast<DVSuPtbVC*>(mine->navigationController()->topViewController());
    ASSERT_NE(topUp, nullptr);
    // The top-up page receives only the avatar and the balance from the home reply.
    EXPECT_EQ(topUp->dataDic(), Value::dictionary({{"avatar", avatar}, {"money", "1000"}}));
}

TEST_F(MinePageTest, TheCouponCardOpensTheCouponCentreWithTheDemosCoupons) {
    // The demo coupons answer for the logged-in account.
    tavix::demo::DemoCoupons demo(server, {"alice"});
    // A logged-in session always has its sub-account chosen.
    ShareVale::sharedInstance()->xiaohao_id = Value("x5");
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(driver->tap(*mine->scene().couponBtn));
    auto* centre = dynamic_cast<DVSuCouponVC*>(mine->navigationController()->topViewController());
    ASSERT_NE(centre, nullptr);
    // Waits until every demo coupon is listed.
    ASSERT_TRUE(pumpUntil([&] { return centre->dataSource().size() == tavix::demo::DemoCoupons::kCoupons; }));
    driver->advance(1);
    // The demo's first coupons are claimed already: their rows take no room.
    auto rowHeight = [&](int row) { return centre->tableView().rectForRow({0, row}).size.height; };
    // Row 0 is a pre-claimed coupon, so its height is 0; row kPreClaimed is the first unclaimed
    // one and has the full row height.
    EXPECT_EQ(rowHeight(0), 0);
    EXPECT_EQ(rowHeight(tavix::demo::DemoCoupons::kPreClaimed), DVSuCouponVC::kRowHeight);
    auto cell = std::dynamic_pointer_cast<DVSuCouponCell>(
        centre->tableView().cellForRow({0, tavix::demo::DemoCoupons::kPreClaimed}));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->isHidden());
    ASSERT_TRUE(driver->writePng(artifact("sdk-mine-coupon-centre.png")));

    // Claiming one collapses its row; claiming it again is refused; claim all empties the list.
    const int row = tavix::demo::DemoCoupons::kPreClaimed;
    // The first claim succeeds and the second is refused; the row stays collapsed after each.
    for (const char* toast : {"领取成功", "已经领取过了"}) {
        SCOPED_TRACE(toast);
        const std::size_t before = server.count(DVPath::kTakeCoupon);
        centre->didSelectRow(centre->tableView(), {0, row});
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kTakeCoupon) == before + 1; }));
        ASSERT_TRUE(pumpUntil([&] { return shows(toast); }));
        // Three seconds let the toast fade before the next check.
        driver->advance(3);
        EXPECT_EQ(rowHeight(row), 0);
    }
    // Claim all leaves nothing to claim, so the list empties.
    ASSERT_TRUE(driver->tapText("一键领取"));
    ASSERT_TRUE(pumpUntil([&] { return centre->dataSource().empty(); }));
    EXPECT_TRUE(shows("领取成功"));

    // My coupons list the claimed ones as usable, a page at a time.
    ASSERT_TRUE(driver->tap(centre->navBtn()));
    auto* mineCoupons = dynamic_cast<DVSuMyCouponVC*>(mine->navigationController()->topViewController());
    ASSERT_NE(mineCoupons, nullptr);
    // The first page of my coupons is full, the claimed coupons fill two pages, and coupon 1 comes
    // first.
    ASSERT_TRUE(pumpUntil([&] { return mineCoupons->dataSource().size() == tavix::demo::DemoCoupons::kPerPage; }));
    EXPECT_EQ(mineCoupons->totalPage(), 2);
    EXPECT_EQ(mineCoupons->dataSource().front()["cid"], Value(1));
}

// The three balances open their records; the message shortcut opens the demo's messages, and
// each confirmed read lowers the badge until it goes.
TEST_F(MinePageTest, TheBalancesOpenTheirRecordsAndTheBadgeFollowsReadMessages) {
    tavix::demo::DemoRecords records(server);
    tavix::demo::DemoMessages messages(server);
    // Three unread messages, so the badge starts at "3".
    setHome("", "3", 0, "");
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    DVSuUserScene& s = mine->scene();
    const struct {
        int balance;
        const char* title;
        const char* path;
        const char* png;
    } balances[] = {{0, "平台币明细", DVPath::kCoinIncomeRecords, "sdk-mine-records-coins.png"},
                    {1, "代金券明细", DVPath::kVoucherIncomeRecords, "sdk-mine-records-vouchers.png"},
                    {2, "星币明细", DVPath::kStarCoinIncomeRecords, "sdk-mine-records-star-coins.png"}};
    for (const auto& b : balances) {
        SCOPED_TRACE(b.title);
        // Balance buttons 0 to 2 open the coin, voucher and star coin records in turn.
        ASSERT_TRUE(driver->tap(*s.balanceBtns[static_cast<std::size_t>(b.balance)]));
        driver->advance(1);
        auto* bill = dynamic_cast<DVSuBillVC*>(mine->navigationController()->topViewController());
        ASSERT_NE(bill, nullptr);
        EXPECT_EQ(bill->navTitleL()->text(), b.title);
        ASSERT_TRUE(pumpUntil([&] { return bill->dataSource().size() == tavix::demo::DemoRecords::kPerPage; }));
        // Each records page makes exactly one request on its own path.
        EXPECT_EQ(server.count(b.path), 1u);
        EXPECT_EQ(bill->totalPage(), tavix::demo::DemoRecords::kPages);
        settle();
        driver->advance(1);
        ASSERT_TRUE(driver->writePng(artifact(b.png)));
        mine->navigationController()->popViewController(false);
        settle();
    }

    // Shortcut 1 opens the message list.
    ASSERT_TRUE(driver->tap(*s.shortcutBtns[1]));
    driver->advance(1);
    auto* news = dynamic_cast<DVUserMsgVC*>(mine->navigationController()->topViewController());
    ASSERT_NE(news, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return news->dataSource().size() == tavix::demo::DemoMessages::kPerPage; }));
    settle();
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-mine-messages.png")));
    // Opens each unread row in turn; each confirmed read lowers the demo's unread count and the
    // Mine badge by one.
    for (int row = 0; row < tavix::demo::DemoMessages::kUnread; ++row) {
        SCOPED_TRACE(row);
        news->didSelectRow(news->tableView(), {0, row});
        driver->advance(1);
        ASSERT_TRUE(pumpUntil([&] { return messages.unreadOf("alice") == tavix::demo::DemoMessages::kUnread - row - 1; }));
        // For example, row 0 leaves "2", row 1 leaves "1", and row 2 leaves "0", at which point
        // the badge hides.
        ASSERT_TRUE(pumpUntil([&] { return s.msgNumL->text() == std::to_string(2 - row); }));
        EXPECT_EQ(s.msgNumL->isHidden(), row == 2);
        mine->navigationController()->popViewController(false);
        settle();
    }
}

TEST_F(MinePageTest, RefusalsAndTransportFailuresAreToastsThatKeepThePage) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    // A refusal's message is shown as a toast.
    server.reply(DVPath::kUserHome, Value::dictionary({{"a", 0}, {"b", "登录已过期"}}));
    mine->loadData();
    ASSERT_TRUE(pumpUntil([&] { return shows("登录已过期"); }));
    // A closed connection shows the generic server error toast instead.
    server.closeConnection(DVPath::kUserHome);
    mine->loadData();
    ASSERT_TRUE(pumpUntil([&] { return shows("服务器错误"); }));
    // Neither failure clears the labels from the first reply.
    EXPECT_EQ(mine->scene().nameL->text(), "账号：alice");
    // Without a phone the password row asks for one first.
    mine->showForgetView();
    EXPECT_TRUE(shows("请先绑定手机号"));
}

// A success whose members are not of their types is told as a lost request is, and nothing of it
// reaches the page.
TEST_F(MinePageTest, ASuccessWithAMemberOfTheWrongTypeIsAServerErrorThatKeepsThePage) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    // A copy of the current good reply, taken under the lock, from which each broken case is
    // built.
    Value good;
    {
        std::lock_guard lock(homeMutex);
        good = home;
    }
    using tavix::test::withMember;
    const struct {
        const char* name;
        Value reply;
    } cases[] = {
        {"no data", withMember(good, {"c"}, Value())},
        {"data a list", withMember(good, {"c"}, Value::array({good["c"]}))},
        {"profile a text", withMember(good, {"c", "uinfo"}, Value("alice"))},
        {"account a list", withMember(good, {"c", "uinfo", "user_login"}, Value::array({"mallory"}))},
        {"balance an object", withMember(good, {"c", "uinfo", "money"}, Value::dictionary({{"yuan", 5}}))},
        {"phone flag a list", withMember(good, {"c", "uinfo", "ismobile"}, Value::array({1}))},
        {"unread count with letters", withMember(good, {"c", "uinfo", "weidu"}, Value("3abc"))},
        {"coupon count a boolean", withMember(good, {"c", "coupon", "count"}, Value(true))},
    };
    // Each case changes one member of the good reply, and every one must come back as a server
    // error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(DVPath::kUserHome, c.reply);
        mine->loadData();
        ASSERT_TRUE(pumpUntil([&] { return shows("服务器错误"); }));
        // The page's data and labels stay as the good reply left them, and its weidu of "0" keeps
        // the badge hidden.
        EXPECT_EQ(mine->dic(), good["c"]);
        EXPECT_EQ(mine->scene().nameL->text(), "账号：alice");
        EXPECT_EQ(mine->scene().ptbL->text(), "1000");
        EXPECT_TRUE(mine->scene().msgNumL->isHidden());
        // Only the first case writes a screenshot.
        if (&c == &cases[0]) {
            ASSERT_TRUE(driver->writePng(artifact("sdk-mine-refused-reply.png")));
        }
        // Lets the toast fade, so the next case's wait cannot be met by the old one.
        driver->advance(3);
    }
}

TEST_F(MinePageTest, SwitchesSetAutoLoginAndKeepTheFloatingButtonAwayOnceClosed) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    DVSuUserScene& s = mine->scene();
    scrollToEnd(*mine);
    // Auto login starts on, and each tap flips the shared setting.
    ASSERT_TRUE(s.autoLoginBtn->isSelected());
    driver->tap(*s.autoLoginBtn);
    EXPECT_TRUE(ShareVale::sharedInstance()->isNotAutoLogin());
    driver->tap(*s.autoLoginBtn);
    EXPECT_FALSE(ShareVale::sharedInstance()->isNotAutoLogin());

    // Turning the floating button off asks for confirmation first.
    driver->tap(*s.suspendStatusBtn);
    driver->advance(1);
    auto* alert = dynamic_cast<AlertController*>(driver->presentedChain().back());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    // Confirming turns the switch off and marks the floating button hidden in the shared settings.
    driver->tapText("确定");
    driver->advance(1);
    EXPECT_FALSE(s.suspendStatusBtn->isSelected());
    EXPECT_TRUE(ShareVale::sharedInstance()->isHideSuspend);
    // On again: the switch turns, the button stays away when the user centre closes.
    driver->tap(*s.suspendStatusBtn);
    EXPECT_TRUE(s.suspendStatusBtn->isSelected());
    mine->goBack();
    driver->advance(1);
    // Going back closes the user centre, leaving one controller in the chain, and the floating
    // button stays hidden.
    EXPECT_EQ(driver->presentedChain().size(), 1u);
    EXPECT_TRUE(QZNHelperBtn::isHidden());
}

TEST_F(MinePageTest, LogoutOnTheMinePageReportsMinusNineOnceAndClosesTheUserCentre) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    scrollToEnd(*mine);
    ASSERT_TRUE(driver->tap(*mine->scene().logoutBtn));
    driver->advance(1);
    EXPECT_EQ(driver->presentedChain().size(), 1u);
    // Logout is reported exactly once to the fixture's failures, with 注销 and -9.
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
}

// Phone binding and unbinding from the Mine page's phone row.
TEST_F(MinePageTest, BindingSendsTypeFourAndShowsTheMaskedNumber) {
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    // Scripted before the view opens, so the first code request and the first bind both succeed.
    server.reply(DVPath::kSmsCode, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    server.reply(DVPath::kBindPhone, Value::dictionary({{"a", 1}, {"b", "绑定成功"}}));
    ASSERT_TRUE(driver->tap(*mine->scene().phoneRow));
    driver->settle();
    DVSuBangView& bang = mine->bangView();
    ASSERT_NE(bang.window(), nullptr);
    // The bind view sits on a cover view whose background has 0.2 alpha.
    EXPECT_EQ(bang.superview(), &mine->coverView());
    EXPECT_NEAR(mine->coverView().backgroundColor().a, 0.2, 1e-9);

    // Too short: refused here, nothing sent.
    bang.numF().setText("1381234567");
    bang.codeF().setText("1234");
    bang.doCommit();
    EXPECT_TRUE(shows("请输入正确的手机号"));
    settle();
    EXPECT_EQ(server.count(DVPath::kBindPhone), 0u);

    bang.numF().setText("13812345678");
    ASSERT_TRUE(driver->tap(bang.codeBtn()));
    ASSERT_TRUE(pumpUntil([&] { return shows("验证码已发送"); }));
    EXPECT_EQ(server.received(DVPath::kSmsCode).back().parameters,
              Value::dictionary({{"sj", "13812345678"}, {"username", ""}, {"type", "4"}}));
    // A 30-second countdown runs on the button, which stays disabled while it counts.
    EXPECT_EQ(bang.codeBtn().currentTitle(), "剩余30秒");
    EXPECT_FALSE(bang.codeBtn().isEnabled());
    bang.codeF().setText("");
    driver->advance(2.5);  // the toasts fade
    // After 2.5 more seconds the whole seconds left read 28.
    EXPECT_EQ(bang.codeBtn().currentTitle(), "剩余28秒");
    ASSERT_TRUE(driver->writePng(artifact("sdk-mine-bind-view.png")));

    bang.codeF().setText("123456");
    bang.doCommit();
    // A successful bind closes the view and removes its cover.
    ASSERT_TRUE(pumpUntil([&] { return bang.window() == nullptr; }));
    EXPECT_EQ(server.received(DVPath::kBindPhone).back().parameters,
              Value::dictionary({{"username", "alice"},
                                 {"tel", "13812345678"},
                                 {"newcode", "123456"},
                                 {"cpsId", "ch3"},
                                 {"appid", "a9"}}));
    EXPECT_EQ(mine->coverView().superview(), nullptr);
    EXPECT_TRUE(shows("绑定成功"));
    EXPECT_TRUE(mine->isBang());
    EXPECT_EQ(mine->scene().mobileTitleL->text(), "更换手机号");
    // The number typed is shown masked.
    EXPECT_EQ(mine->scene().mobileL->text(), "138****5678");
    // Closed means emptied: the next showing starts blank.
    EXPECT_EQ(bang.numF().text(), "");
    EXPECT_EQ(bang.codeF().text(), "");
}

TEST_F(MinePageTest, UnbindingSendsTypeSevenWithTheAccountAndAnEmptyNumber) {
    // Starts with a bound phone, so the phone view shown is the unbind view.
    setHome("", "0", 1, "138****5678");
    DVSuUserVC* mine = openMine();
    ASSERT_NE(mine, nullptr);
    // The code request is refused, so no countdown starts and the button keeps its title.
    server.reply(DVPath::kSmsCode, Value::dictionary({{"a", 0}, {"b", "发送太频繁"}}));
    mine->showBangView();
    driver->settle();
    DVSuJieView& jie = mine->jieView();
    ASSERT_NE(jie.window(), nullptr);
    jie.doGetCode();
    ASSERT_TRUE(pumpUntil([&] { return shows("发送太频繁"); }));
    EXPECT_EQ(server.received(DVPath::kSmsCode).back().parameters,
              Value::dictionary({{"sj", ""}, {"username", "alice"}, {"type", "7"}}));
    EXPECT_EQ(jie.codeBtn().currentTitle(), "获取验证码");

    // With no code entered, the commit is refused before any request.
    jie.doCommit();
    EXPECT_TRUE(shows("请输入验证码"));
    server.reply(DVPath::kUnbindPhone, Value::dictionary({{"a", 0}, {"b", "验证码错误"}}));
    jie.codeF().setText("000000");
    jie.doCommit();
    ASSERT_TRUE(pumpUntil([&] { return shows("验证码错误"); }));
    // A refused unbind keeps the view open.
    EXPECT_NE(jie.window(), nullptr);
    server.reply(DVPath::kUnbindPhone, Value::dictionary({{"a", 1}, {"b", "解绑成功"}}));
    jie.codeF().setText("123456");
    jie.doCommit();
    ASSERT_TRUE(pumpUntil([&] { return jie.window() == nullptr; }));
    EXPECT_EQ(server.received(DVPath::kUnbindPhone).back().parameters,
              Value::dictionary({{"code", "123456"}, {"username", "alice"}, {"cpsId", "ch3"}, {"appid", "a9"}}));
    // A confirmed unbind clears the bound state, and the row offers binding again.
    EXPECT_FALSE(mine->isBang());
    EXPECT_EQ(mine->scene().mobileL->text(), "去绑定");
}

TEST(PhoneMask, ThreeDigitsFourStarsAndTheRestFromTheEighth) {
    // Keeps the first three digits, puts four stars in place of digits four to seven, and appends
    // everything from the eighth digit on. For example, 138123456789 keeps 56789, and seven digits
    // leave nothing after the stars.
    const std::pair<const char*, const char*> cases[] = {
        {"13812345678", "138****5678"},
        {"138123456789", "138****56789"},
        {"1234567", "123****"},
    };
    for (const auto& [number, masked] : cases) {
        EXPECT_EQ(DVSuBangView::maskedNumber(number), masked) << number;
    }
}

}  // namespace
