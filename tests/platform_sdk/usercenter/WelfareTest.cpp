/*
 * Tests the welfare pages of the user centre against replies scripted on the test server.
 * DVWelfareVC is shown on its own through the fixture's show; openPage waits for exactly one more
 * welfare request and then settles, so the reply has been laid out. The tests cover the VIP table
 * folding and the welfare text folding to three lines. They also cover toasts for refused or
 * malformed replies, and the DVSuWelfareVC container, which holds four child pages side by side in
 * a scroll view and loads them as they are reached. Further tests check its layout with and
 * without a home indicator, and the rebate button switching the tab bar to customer service.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "oskit/text/TextLayout.h"
#include "oskit/ui/InterfaceRegistry.h"
#include "oskit/ui/TabBarController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVServerVC.h"
#include "platform_sdk/usercenter/DVSuWelfareVC.h"
#include "platform_sdk/usercenter/DVWelfareVC.h"
#include "platform_sdk/usercenter/DVWelfareVipCell.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ValueEdit.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// Long enough to wrap past three lines at the page's width, so the text folds and its button
// appears.
constexpr const char* kLongText =
    "1. 单日累计充值满100元，可联系客服申请专属礼包一份，礼包内含大量金币与稀有材料。\n"
    "2. 单日累计充值满500元，额外赠送限定时装一套，并可参与每周一次的幸运抽奖活动。\n"
    "3. 活动期间每日登录即可领取体力与钻石，连续登录七天更有神秘大礼相送。\n"
    "4. 所有福利以游戏内邮件形式发放，请注意查收。";

// Rows are numbered from 1; each row has the level text VIPi and the amount i*100 元, so for a
// count of 3 the last row reads 300元.
Value vipRows(int count) {
    Value rows = Value::array({});
    for (int i = 1; i <= count; ++i) {
        rows.append(Value::dictionary({{"item1", "VIP" + std::to_string(i)}, {"item2", std::to_string(i * 100) + "元"}}));
    }
    return rows;
}

// "a" is the status (1 on success), "b" the message, and "c" the data holding the rebate text, the
// VIP rows and the welfare text. RefusalsAndFailures breaks these members one at a time.
Value welfareReply(int vipCount, const std::string& text) {
    return Value::dictionary(
        {{"a", 1},
         {"b", "ok"},
         {"c", Value::dictionary({{"fanli", "充值满100元返10%平台币，满500元返15%"},
                                  {"vipList", vipRows(vipCount)},
                                  {"box_content", text}})}});
}

class WelfareTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        DVSuWelfareVC::registerInterfaces();
        // The server-list reply is set up front because the container's fourth child requests it
        // once that child's view loads.
        server.reply(DVPath::kServerList, Value::dictionary({{"auto", true},
                                                            {"lists", Value::array({})},
                                                            {"now_page", 1},
                                                            {"total_page", 1}}));
    }
    DVWelfareVC& openPage() {
        auto page = std::make_shared<DVWelfareVC>();
        // Counting from the earlier total lets the helper be reused in a loop where previous pages
        // have already made requests.
        const std::size_t before = server.count(DVPath::kWelfare);
        DVWelfareVC& shown = show(page);
        EXPECT_TRUE(pumpUntil([&] { return server.count(DVPath::kWelfare) == before + 1; }));
        settle();
        return shown;
    }
    // The height of three lines of the label's font, rounded up; for example, a line height of
    // 20.3 gives ceil(60.9) = 61.
    double foldedText(DVWelfareVC& page) { return std::ceil(oskit::text::lineHeight(page.fuliL().font()) * 3); }
};

TEST_F(WelfareTest, TheVipTableFoldsToFourRowsOnlyWhenLonger) {
    const struct {
        int vipRows;
        double height;
        bool button;
        double bottom;
    } cases[] = {{2, 132, false, 0}, {3, 176, true, 36}, {5, 264, true, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vipRows);
        server.reply(DVPath::kWelfare, welfareReply(c.vipRows, "每日登录领礼包"));
        DVWelfareVC& page = openPage();
        EXPECT_EQ(page.tableView().numberOfRows(0), c.vipRows + 1);
        EXPECT_EQ(page.tableViewH(), c.height);
        EXPECT_EQ(page.tableView().frame().size.height, c.height);
        EXPECT_EQ(page.vipBtn().isHidden(), !c.button);
        EXPECT_EQ(page.tableViewBottom(), c.bottom);
        // Row 0 is the header holding the level column title. The last row is row vipRows, because
        // data rows follow the header.
        auto header = std::dynamic_pointer_cast<DVWelfareVipCell>(page.tableView().cellForRow({0, 0}));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->isFirst());
        EXPECT_EQ(header->label(DVWelfareVipCell::kLevelTag).text(), "等级");
        auto last = std::dynamic_pointer_cast<DVWelfareVipCell>(page.tableView().cellForRow({0, c.vipRows}));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->label(DVWelfareVipCell::kRechargeTag).text(), std::to_string(c.vipRows * 100) + "元");
        // With 5 rows the table opens unfolded, with the button selected. Tapping folds it to
        // kFoldedTableHeight, and tapping again restores 264.
        if (c.vipRows == 5) {
            EXPECT_TRUE(page.vipBtn().isSelected());
            ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-welfare-vip-expanded.png")));
            ASSERT_TRUE(driver->tap(page.vipBtn()));
            driver->settle();
            EXPECT_EQ(page.tableView().frame().size.height, DVWelfareVC::kFoldedTableHeight);
            ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-welfare-vip-collapsed.png")));
            ASSERT_TRUE(driver->tap(page.vipBtn()));
            driver->settle();
            EXPECT_EQ(page.tableView().frame().size.height, 264);
        }
        // Dismissing and advancing 3 lets the stack leave before the next case shows a fresh page.
        stack->dismiss(false);
        driver->advance(3);
    }
}

TEST_F(WelfareTest, LongWelfareTextFoldsToThreeLines) {
    // The surrounding newlines and spaces are trimmed. The short text fits, so the button stays
    // hidden, the height equals the full text height and the gap below is 16.
    server.reply(DVPath::kWelfare, welfareReply(1, "\n  每日登录领礼包  \n"));
    DVWelfareVC& shortPage = openPage();
    EXPECT_EQ(sent(DVPath::kWelfare),
              Value::dictionary({{"username", "alice"}, {"gid", "g7"}, {"cpsId", "ch3"}, {"appid", "a9"}}));
    EXPECT_EQ(shortPage.fuliL().text(), "每日登录领礼包");
    EXPECT_TRUE(shortPage.fuliBtn().isHidden());
    EXPECT_EQ(shortPage.fuliH(), shortPage.fuliL().maxHeight());
    EXPECT_EQ(shortPage.fuliBottom(), 16);
    stack->dismiss(false);
    driver->advance(1);

    server.reply(DVPath::kWelfare, welfareReply(1, kLongText));
    // Here the wait is for the fold button itself to appear, which shows that the reply has been
    // measured as longer than three lines.
    auto page = std::make_shared<DVWelfareVC>();
    show(page);
    ASSERT_TRUE(pumpUntil([&] { return !page->fuliBtn().isHidden(); }));
    settle();
    // The label starts at the three-line height. The button toggles between the full height and
    // that folded height.
    EXPECT_GE(page->fuliL().rows(), 4);
    EXPECT_EQ(page->fuliH(), foldedText(*page));
    EXPECT_EQ(page->fuliL().frame().size.height, foldedText(*page));
    ASSERT_TRUE(driver->tap(page->fuliBtn()));
    driver->settle();
    EXPECT_EQ(page->fuliL().frame().size.height, page->fuliL().maxHeight());
    EXPECT_GT(page->fuliL().maxHeight(), foldedText(*page));
    ASSERT_TRUE(driver->tap(page->fuliBtn()));
    driver->settle();
    EXPECT_EQ(page->fuliH(), foldedText(*page));
}

TEST_F(WelfareTest, RefusalsAndFailuresAreToasted) {
    // A success whose members are not of their types is told as a broken reply is.
    const Value good = welfareReply(2, "每日登录领礼包");
    using tavix::test::withMember;
    // withMember replaces one member at a path inside the good reply, so each case breaks exactly
    // one type: the data missing or a text, the rebate a list, the VIP rows an object or holding a
    // text, a level a list, or the welfare text an object.
    const struct {
        const char* name;
        Reply reply;
        Value value;
        const char* toast;
    } cases[] = {
        {"refused", Reply::Value, Value::dictionary({{"a", 0}, {"b", "游戏不存在"}}), "游戏不存在"},
        {"broken", Reply::Broken, Value(), "服务器错误"},
        {"no data", Reply::Value, withMember(good, {"c"}, Value()), "服务器错误"},
        {"data a text", Reply::Value, withMember(good, {"c"}, Value("福利")), "服务器错误"},
        {"rebate a list", Reply::Value, withMember(good, {"c", "fanli"}, Value::array({"10%"})),
         "服务器错误"},
        {"vip rows an object", Reply::Value, withMember(good, {"c", "vipList"}, Value::dictionary({})),
         "服务器错误"},
        {"a vip row a text", Reply::Value, withMember(good, {"c", "vipList"}, Value::array({"VIP1"})),
         "服务器错误"},
        {"a level a list", Reply::Value,
         withMember(good, {"c", "vipList"},
                    Value::array({Value::dictionary({{"item1", Value::array({1})}})})),
         "服务器错误"},
        {"welfare text an object", Reply::Value,
         withMember(good, {"c", "box_content"}, Value::dictionary({})), "服务器错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // serve sets both the kind of reply and its value. A refusal (a = 0) toasts the server's
        // message, while a broken or wrongly typed reply toasts the generic server error.
        serve(DVPath::kWelfare, c.reply, c.value);
        auto page = std::make_shared<DVWelfareVC>();
        show(page);
        ASSERT_TRUE(pumpUntil([&] { return toastShows(c.toast); }));
        // No row data is kept from a reply that is refused or fails its type checks.
        EXPECT_TRUE(page->dataSource().empty());
        stack->dismiss(false);
        driver->advance(3);
    }
}

// A gift-card page that counts how often its view is made.
int giftViewsMade = 0;
// Registered in place of the container's gift child so that each load of its view is counted in
// giftViewsMade, which the test using it resets first.
class CountingPage : public ViewController {
protected:
    void viewDidLoad() override { ++giftViewsMade; }
};

TEST_F(WelfareTest, TheCentreLoadsEachChildOnceAndTheTitleFollowsTheSwipe) {
    giftViewsMade = 0;
    // The registration under DVSuTabBarVC and DVGiftVC makes the container build a CountingPage
    // for that child.
    InterfaceRegistry::shared().registerController("DVSuTabBarVC", "DVGiftVC",
                                                   [] { return std::make_shared<CountingPage>(); });
    server.reply(DVPath::kWelfare, welfareReply(5, kLongText));
    auto centre = std::make_shared<DVSuWelfareVC>();
    show(centre);
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kWelfare) == 1; }));
    settle();
    // Right after showing, only the first of the four children has a view; the rest load as they
    // are reached.
    ASSERT_EQ(centre->children().size(), 4u);
    EXPECT_TRUE(centre->children()[0]->isViewLoaded());
    EXPECT_FALSE(centre->children()[3]->isViewLoaded());
    EXPECT_EQ(giftViewsMade, 0);
    EXPECT_EQ(centre->navigationItem().title(), "福利");
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-welfare.png")));

    ScrollView& area = centre->scrollView();
    const Rect frame = driver->frameOf(area);
    const double y = frame.origin.y + frame.size.height / 2;
    // Drags from 30 points inside the right edge to 30 inside the left, in 6 steps over 0.15 s,
    // moving one page per swipe, then lets the scroll settle.
    const auto swipe = [&] {
        ASSERT_TRUE(driver->drag({frame.maxX() - 30, y}, {frame.origin.x + 30, y}, 6, 0.15));
        driver->advance(2);
    };
    swipe();
    EXPECT_EQ(centre->nowBtn()->tag(), DVSuWelfareVC::kFirstTitleTag + 1);
    swipe();
    EXPECT_EQ(centre->nowBtn()->tag(), DVSuWelfareVC::kFirstTitleTag + 2);
    // After two swipes the offset is two widths and the title tag follows the page. The third
    // child, the counting page, has loaded once and sits at x = 2 × width.
    EXPECT_EQ(area.contentOffset().x, 2 * frame.size.width);
    EXPECT_EQ(giftViewsMade, 1);
    EXPECT_EQ(centre->children()[2]->view().frame().origin.x, 2 * frame.size.width);

    // Back by title and over again by swipe: the gift page is not made twice.
    ASSERT_TRUE(driver->tap(centre->titleButton(DVSuWelfareVC::kFirstTitleTag)));
    // Tapping the first title scrolls back to offset 0. Swiping again to the third page finds its
    // view already loaded, so the count stays at 1.
    driver->advance(2);
    EXPECT_EQ(area.contentOffset().x, 0);
    swipe();
    swipe();
    EXPECT_EQ(giftViewsMade, 1);

    // The server openings by title.
    ASSERT_TRUE(driver->tap(centre->titleButton(DVSuWelfareVC::kFirstTitleTag + 3)));
    // Tapping the fourth title jumps straight there and loads that child, which requests the
    // server list once.
    driver->advance(2);
    EXPECT_TRUE(centre->children()[3]->isViewLoaded());
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kServerList) == 1; }));
}

TEST_F(WelfareTest, StripAndChildAreaLeaveRoomForTheHomeIndicator) {
    server.reply(DVPath::kWelfare, welfareReply(2, "每日登录领礼包"));
    const struct {
        bool homeIndicator;
        double stripY;
        double reserve;
    } cases[] = {{false, 85, 49}, {true, 109, 83}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.homeIndicator);
        // The stack is dropped before openWindow makes a new window for this case.
        stack.reset();
        openWindow({375, 812}, c.homeIndicator);
        auto centre = std::make_shared<DVSuWelfareVC>();
        show(centre);
        // On the screen, under the navigation bar.
        const Rect strip = driver->frameOf(centre->topView());
        EXPECT_EQ(strip, Rect(32, c.stripY, 375 - 64, 36));
        const Rect area = driver->frameOf(centre->scrollView());
        EXPECT_EQ(area.origin.y, c.stripY + 36 + 21);
        EXPECT_EQ(area.maxY(), 812 - c.reserve);
        // Four pages side by side: 4 × 375 = 1500 wide.
        EXPECT_EQ(centre->scrollView().contentSize().width, 4 * 375);
    }
}

TEST_F(WelfareTest, TheRebateButtonSwitchesToCustomerService) {
    server.reply(DVPath::kWelfare, welfareReply(2, "每日登录领礼包"));
    auto tabs = std::make_shared<TabBarController>();
    auto centre = std::make_shared<DVSuWelfareVC>();
    std::vector<std::shared_ptr<ViewController>> roots;
    // Five tabs, with the welfare container wrapped at index 1, so that the rebate button has a
    // real tab bar to switch.
    for (int i = 0; i < 5; ++i) {
        roots.push_back(i == 1 ? std::make_shared<DVNavigationController>(centre)
                               : std::make_shared<ViewController>());
    }
    tabs->setViewControllers(roots);
    tabs->setSelectedIndex(1);
    window->rootViewController()->present(tabs, false);
    driver->settle();
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kWelfare) == 1; }));
    settle();
    // The welfare page is the container's first child; its rebate button selects kServiceTab on
    // the enclosing tab bar.
    auto& page = dynamic_cast<DVWelfareVC&>(*centre->children()[0]);
    ASSERT_TRUE(driver->tap(page.fanliBtn()));
    EXPECT_EQ(tabs->selectedIndex(), DVWelfareVC::kServiceTab);
}

}  // namespace
