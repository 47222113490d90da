/*
 * Drives the user centre's strategy tab against a fake platform server. Each test queues replies
 * with server.reply, opens the tab, and then pumps until the page has acted on a reply before it
 * checks views, cells and the requests the server received. The tests cover paging and row
 * selection, the empty placeholder across failed and successful first pages, and the reviews page
 * asking for its first page only once. The last test checks the strip and page geometry with and
 * without a home indicator, and closing the centre through the back button.
 */
#include <gtest/gtest.h>

#include "oskit/ui/NavigationController.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVStrategyCell.h"
#include "platform_sdk/usercenter/DVStrategyVC.h"
#include "platform_sdk/usercenter/DVSuStrategyVC.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "tests/platform_sdk/usercenter/StrategyFixture.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

using StrategyTabTest = StrategyFixture;

TEST_F(StrategyTabTest, ArticlesComePageByPageAndARowOpensItsPage) {
    // The first reply holds three articles and the next one holds two more, which is why the pump
    // after the footer refresh waits for 5 rows.
    server.reply(DVPath::kGuides, guides(1, 3, 1, 2));
    DVSuStrategyVC* tab = openTab();
    ASSERT_NE(tab, nullptr);
    DVStrategyVC& list = strategyPage(*tab);
    // The first list request carries the session's fields and pagecode "1"; the footer refresh
    // below asks for "2".
    EXPECT_EQ(server.received(DVPath::kGuides).back().parameters, Value::dictionary({{"username", "alice"},
                                                                                    {"gid", "g7"},
                                                                                    {"cpsId", "ch3"},
                                                                                    {"type", "ios"},
                                                                                    {"appid", "a9"},
                                                                                    {"pagecode", "1"}}));
    EXPECT_EQ(tab->navigationItem().title(), "攻略");
    // The list has no refresh header, so the second test calls tableViewDidTriggerHeaderRefresh
    // directly instead of pulling.
    EXPECT_EQ(list.refreshHeader(), nullptr);
    EXPECT_EQ(list.tableView().frame(), Rect(Point{}, list.view().bounds().size));
    // tempView is the empty placeholder; with rows on the first page it is not in the view
    // hierarchy at all.
    EXPECT_EQ(list.tempView().superview(), nullptr);
    // Row 1 is the second article, so its name ends in 2.
    auto cell = std::dynamic_pointer_cast<DVStrategyCell>(list.tableView().cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameL().text(), "攻略2");
    EXPECT_EQ(cell->timeL().text(), "发布时间：2026-12-03");
    EXPECT_EQ(list.tableView().rectForRow({0, 0}).size.height, DVStrategyVC::kRowHeight);
    // The reviews page waits until it is first shown.
    EXPECT_FALSE(tab->children().at(1)->isViewLoaded());
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-strategy.png")));

    // The next page is appended.
    server.reply(DVPath::kGuides, guides(4, 2, 2, 2));
    // Calls the footer handler directly rather than scrolling; the request goes out with the next
    // page code.
    list.tableViewDidTriggerFooterRefresh();
    // The 3 first-page rows plus the 2 appended make 5; if the rows were replaced instead of
    // appended, only 2 would remain and this pump would time out.
    ASSERT_TRUE(pumpUntil([&] { return list.dataSource().size() == 5; }));
    settle();
    EXPECT_EQ(server.received(DVPath::kGuides).back().parameters["pagecode"], Value("2"));
    // The second reply is the last of its pages, so the footer stops offering more.
    EXPECT_EQ(list.refreshFooter()->state(), RefreshFooter::State::NoMoreData);

    // Row 4 is the fifth article, hence the article5 path in the pushed web page's URL.
    list.didSelectRow(list.tableView(), {0, 4});
    driver->advance(1);
    auto* web = dynamic_cast<DVSuWebVC*>(list.navigationController()->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "http://127.0.0.1:9/article5");
    EXPECT_EQ(web->name(), "");
    EXPECT_TRUE(web->isShowSuperVc());
}

// The placeholder's life across first pages: it appears on an empty one, survives a failed one and
// goes on a first page with rows.
TEST_F(StrategyTabTest, AnEmptyFirstPageShowsThePlaceholderUntilAFirstPageHasRows) {
    // No "lists" at all counts as empty; the counters read as 0.
    server.reply(DVPath::kGuides, Value::dictionary({{"msg", "none"}}));
    DVSuStrategyVC* tab = openTab();
    ASSERT_NE(tab, nullptr);
    DVStrategyVC& list = strategyPage(*tab);
    // On an empty first page the placeholder is added to the list's own view and centred on the
    // table.
    EXPECT_EQ(list.tempView().superview(), &list.view());
    EXPECT_EQ(list.tempView().center(), list.tableView().center());
    EXPECT_NE(driver->findText(DVStrategyVC::kEmptyText), nullptr);
    EXPECT_EQ(list.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-strategy-empty.png")));

    // A failed first page leaves it; a next page never touches it; a first page with rows removes it.
    server.closeConnection(DVPath::kGuides);
    list.tableViewDidTriggerHeaderRefresh();
    // A failed request changes no rows, so the wait is on the server having seen the second
    // request.
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kGuides) == 2; }));
    settle();
    EXPECT_EQ(list.tempView().superview(), &list.view());
    // A single page of two rows, which is also the last page.
    server.reply(DVPath::kGuides, guides(1, 2, 1, 1));
    list.tableViewDidTriggerHeaderRefresh();
    ASSERT_TRUE(pumpUntil([&] { return list.dataSource().size() == 2; }));
    EXPECT_EQ(list.tempView().superview(), nullptr);
}

TEST_F(StrategyTabTest, TheReviewsAskForTheirFirstPageOnlyOnTheFirstArrival) {
    server.reply(DVPath::kGuides, guides(1, 2, 1, 1));
    server.reply(DVPath::kComments, reviewPage({{1, "星河旅人", "好玩"}}));
    DVSuStrategyVC* tab = openTab();
    ASSERT_NE(tab, nullptr);
    ScrollView& area = tab->scrollView();
    // One page width; when the second page is showing, contentOffset.x equals this value.
    const double width = area.bounds().size.width;

    // The segment already selected: no scroll, no request.
    ASSERT_TRUE(driver->tap(tab->titleButton(DVSuSegmentedVC::kFirstTitleTag)));
    // Two seconds is long enough for any scroll to finish, so an offset of 0 afterwards means no
    // scroll happened.
    driver->advance(2);
    EXPECT_EQ(area.contentOffset().x, 0);
    EXPECT_EQ(tab->nowBtn()->tag(), DVSuSegmentedVC::kFirstTitleTag);

    // A swipe: the segment follows and the reviews ask once; back and forth asks nothing more.
    swipeLeft(*tab);
    EXPECT_EQ(area.contentOffset().x, width);
    EXPECT_EQ(tab->nowBtn()->tag(), DVSuSegmentedVC::kFirstTitleTag + 1);
    // The first arrival on the reviews page sends exactly one comments request.
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kComments) == 1; }));
    settle();
    ASSERT_TRUE(driver->tap(tab->titleButton(DVSuSegmentedVC::kFirstTitleTag)));
    driver->advance(2);
    EXPECT_EQ(area.contentOffset().x, 0);
    swipeLeft(*tab);
    settle();
    EXPECT_EQ(tab->nowBtn()->tag(), DVSuSegmentedVC::kFirstTitleTag + 1);
    // Going back and then arriving again sends no second comments request, and tab switching never
    // reloads the guides list.
    EXPECT_EQ(server.count(DVPath::kComments), 1u);
    EXPECT_EQ(server.count(DVPath::kGuides), 1u);
}

TEST_F(StrategyTabTest, StripAndPagesLeaveRoomForTheHomeIndicatorAndBackClosesTheCentre) {
    server.reply(DVPath::kGuides, guides(1, 1, 1, 1));
    const struct {
        bool homeIndicator;
        bool hideButton;
        double stripY;
        double reserve;
    } cases[] = {{false, false, 85, 49}, {true, true, 109, 83}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.homeIndicator);
        openWindow({375, 812}, c.homeIndicator);
        // Set per case; the second case hides the helper button and expects it to stay hidden
        // after the centre closes.
        ShareVale::sharedInstance()->isHideSuspend = c.hideButton;
        DVSuStrategyVC* tab = openTab();
        ASSERT_NE(tab, nullptr);
        // The strip is 240 wide and centred in 375, so its x is (375 - 240) / 2 = 67.5.
        EXPECT_EQ(driver->frameOf(tab->topView()), Rect(67.5, c.stripY, 240, 36));
        const Rect area = driver->frameOf(tab->scrollView());
        // The pages start 21 below the 36-high strip; in the first case that is 85 + 36 + 21 =
        // 142.
        EXPECT_EQ(area.origin.y, c.stripY + 36 + 21);
        EXPECT_EQ(area.maxY(), 812 - c.reserve);
        // The two pages sit side by side, each one window width wide.
        EXPECT_EQ(tab->scrollView().contentSize().width, 2 * 375);

        ASSERT_TRUE(driver->tap(tab->backBtn()));
        driver->advance(1);
        // The back button closes the whole centre, leaving only the root in the presented chain.
        EXPECT_EQ(driver->presentedChain().size(), 1u);
        EXPECT_EQ(QZNHelperBtn::isHidden(), c.hideButton);
    }
}

}  // namespace
