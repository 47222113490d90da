/*
 * Tests the game bookings list, the account's own bookings list and the way in from the Mine page,
 * each against the scripted test server. The helpers game and page build replies shaped like the
 * server's list data. Each test queues a reply with server.reply before the tap or page that sends
 * the request. The fixture puts the box app's address into shared state before each test and
 * empties it afterwards. open shows a page, waits for its refresh footer to appear and lets the
 * layout settle before the test reads the list.
 */
#include <gtest/gtest.h>

#include "oskit/app/UrlOpener.h"
#include "oskit/ui/ViewRenderer.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVSuMyOrderVC.h"
#include "platform_sdk/usercenter/DVSuOrderCell.h"
#include "platform_sdk/usercenter/DVSuOrderVC.h"
#include "tests/platform_sdk/usercenter/UserCentreFixture.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ColorNear.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// The address the fixture stores in shared state; a tap on any row must open exactly this string.
constexpr const char* kBox = "https://box.example/wap?u=alice";

Value game(int id, const std::string& name, std::initializer_list<const char*> tags, const std::string& discount) {
    Value fuli = Value::array({});
    for (const char* tag : tags) {
        fuli.append(Value(tag));
    }
    return Value::dictionary({{"id", id},
                              {"pic1", ""},
                              {"welfare", "角色扮演"},
                              {"booking", "0"},
                              {"box_discount", discount},
                              {"downloadnum", 12850},
                              {"gamesize", "1.2G"},
                              {"gamename", name},
                              {"fuli", fuli}});
}

// When now equals total, the list footer is expected to reach NoMoreData; now 1 of total 2 leaves
// room for one more page.
Value page(std::initializer_list<Value> games, int now, int total) {
    return Value::dictionary({{"lists", Value::array(games)}, {"now_page", now}, {"total_page", total}});
}

// Adds the box address to each test and an open that waits for the first load, for either list
// page type.
class BookingsTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        // Set before any page is shown, because a row tap reads it; TearDown puts back an empty
        // Value so no other test sees it.
        ShareVale::sharedInstance()->iosWapBoxUrl = Value(kBox);
    }
    void TearDown() override {
        ShareVale::sharedInstance()->iosWapBoxUrl = Value();
        UserCentrePageTest::TearDown();
    }
    template <typename Page>
    Page& open(std::shared_ptr<Page> made) {
        Page& shown = show(made);
        EXPECT_TRUE(pumpUntil([&] { return shown.refreshFooter() != nullptr; }));
        settle();
        return shown;
    }
    // Section 0 only; the cast gives nullptr when the row's cell is not a DVSuOrderCell, and
    // callers assert against that.
    std::shared_ptr<DVSuOrderCell> cellAt(DVRefreshViewController& list, int row) {
        return std::dynamic_pointer_cast<DVSuOrderCell>(list.tableView().cellForRow({0, row}));
    }
};

}  // namespace

// Up to three welfare tags show (four give three, none hide all); the discount badge shows only
// with a discount, its top-right and bottom-left corners curved and the other two square.
TEST_F(BookingsTest, RowsShowThreeTagsAtMostAndTheBadgeCurvesTwoCorners) {
    // One plain and one notched screen of the same width, each saving its own screenshot.
    const struct {
        Size size;
        bool notched;
        const char* png;
    } screens[] = {{{375, 667}, false, "sdk-user-centre-bookings.png"},
                   {{375, 812}, true, "sdk-user-centre-bookings-notched.png"}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.png);
        openWindow(screen.size, screen.notched);
        // Queued before the page opens so the page's first request gets it. The first game has
        // four tags, the second none and no discount, and the third two tags.
        server.reply(DVPath::kBookings,
                     page({game(1, "星海远征", {"送VIP8", "648充值卡", "无限抽", "每日福利"}, "0.1折"),
                           game(2, "云端牧场", {}, ""), game(3, "剑影江湖", {"首充返利", "月卡"}, "3折")},
                          1, 1));
        DVSuOrderVC& list = open(std::make_shared<DVSuOrderVC>());
        // Numbers such as pagecode go out as strings.
        EXPECT_EQ(server.received(DVPath::kBookings).back().parameters,
                  Value::dictionary({{"username", "alice"}, {"type", "ios"}, {"cpsId", "ch3"}, {"pagecode", "1"}}));
        EXPECT_EQ(list.navTitleL()->text(), "游戏预约");
        EXPECT_EQ(list.navBtn().title(Normal), "我的预约");
        // From under the navigation bar to the bottom, the full width.
        const Rect table = list.tableView().frameInWindow();
        EXPECT_EQ(table.minY(), stack->navigationBar().frameInWindow().maxY());
        EXPECT_EQ(table.maxY(), screen.size.height);
        EXPECT_EQ(table.size.width, screen.size.width);
        // Each row is 90 points tall.
        EXPECT_EQ(list.tableView().rectForRow({0, 0}).size.height, 90);

        // Shown tags gain one space on each side and the badge two. Game 1's fourth tag, "每日福利",
        // is dropped because only three fit.
        const struct {
            int row;
            std::vector<const char*> tags;
            const char* badge;  // nullptr: hidden
        } rows[] = {{0, {" 送VIP8 ", " 648充值卡 ", " 无限抽 "}, "  0.1折  "},
                    {1, {}, nullptr},
                    {2, {" 首充返利 ", " 月卡 "}, "  3折  "}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.row);
            auto cell = cellAt(list, row.row);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->showL().text(), "角色扮演 1.2G 12850人在玩");
            // Tag label i carries view tag 10 + i. Labels past the game's tag count are hidden and
            // empty; with kTagCount 3, row 2 hides label 2 only.
            for (int i = 0; i < DVSuOrderCell::kTagCount; ++i) {
                const auto index = static_cast<std::size_t>(i);
                Label& tag = cell->tagLabel(i);
                EXPECT_EQ(tag.tag(), 10 + i);
                EXPECT_EQ(tag.isHidden(), index >= row.tags.size()) << i;
                EXPECT_EQ(tag.text(), index < row.tags.size() ? row.tags[index] : "") << i;
            }
            EXPECT_EQ(cell->tagL().isHidden(), row.badge == nullptr);
            EXPECT_EQ(cell->tagL().text(), row.badge ? row.badge : "");
        }

        // The badge's corners as drawn: square top-left and bottom-right, curved top-right and
        // bottom-left (the cell's white shows through there).
        auto cell = cellAt(list, 0);
        Label& badge = cell->tagL();
        EXPECT_EQ(badge.maskedCorners(), Corner::TopRight | Corner::BottomLeft);
        EXPECT_EQ(badge.cornerRadius(), DVSuOrderCell::kBadgeRadius);
        // The badge's frame in the cell's own coordinates, to match a render of the cell alone at
        // scale 2.
        const Rect at = badge.convertRect(badge.bounds(), cell.get());
        const oskit::gl::Image pixels = ViewRenderer::renderToImage(*cell, 2);
        // Points are doubled for scale 2, and each sample sits just inside the badge's edges. A
        // badge from x 300 to 340 points samples pixels 601 and 678: off the border and its
        // blending, but still inside the curve at the rounded corners.
        const auto x0 = static_cast<int>(at.minX() * 2) + 1, x1 = static_cast<int>(at.maxX() * 2) - 2;
        const auto y0 = static_cast<int>(at.minY() * 2) + 1, y1 = static_cast<int>(at.maxY() * 2) - 2;
        const std::array<int, 4> orange{0xFF, 0x6A, 0x4D, 255}, white{255, 255, 255, 255};
        EXPECT_TRUE(tavix::test::colorNear(pixels.pixel(x0, y0), orange, 8)) << "top left";
        EXPECT_TRUE(tavix::test::colorNear(pixels.pixel(x1, y1), orange, 8)) << "bottom right";
        EXPECT_TRUE(tavix::test::colorNear(pixels.pixel(x1, y0), white, 8)) << "top right";
        EXPECT_TRUE(tavix::test::colorNear(pixels.pixel(x0, y1), white, 8)) << "bottom left";

        // Advancing one second lets animations finish before the screenshot; the dismiss and
        // settle leave no page behind for the next screen.
        driver->advance(1);
        ASSERT_TRUE(driver->writePng(artifact(screen.png)));
        stack->dismiss(false);
        settle();
    }
}

// The bar button leads to the account's bookings, which page on; a row tap on either page opens
// the box app and sends nothing.
TEST_F(BookingsTest, MyBookingsPageOnAndARowTapOpensTheBoxApp) {
    // The bookings list is open first, so the bar button tap is measured from a finished page.
    server.reply(DVPath::kBookings, page({game(1, "星海远征", {"送VIP8"}, "0.1折")}, 1, 1));
    DVSuOrderVC& bookings = open(std::make_shared<DVSuOrderVC>());

    // Page 1 of 2, so the footer must not report NoMoreData until page 2 lands.
    server.reply(DVPath::kMyBookings, page({game(4, "萌宠大作战", {"送宠物"}, ""), game(5, "机甲纪元", {}, "0.5折")}, 1, 2));
    ASSERT_TRUE(driver->tap(bookings.navBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kMyBookings) == 1; }));
    settle();
    auto* mine = dynamic_cast<DVSuMyOrderVC*>(stack->topViewController());
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return mine->tableView().numberOfRows(0) == 2; }));
    EXPECT_EQ(mine->navTitleL()->text(), "我的预约");
    EXPECT_EQ(server.received(DVPath::kMyBookings).back().parameters,
              Value::dictionary({{"username", "alice"}, {"type", "ios"}, {"cpsId", "ch3"}, {"pagecode", "1"}}));
    ASSERT_NE(mine->refreshFooter(), nullptr);
    EXPECT_NE(mine->refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-my-bookings.png")));

    server.reply(DVPath::kMyBookings, page({game(6, "花间物语", {"全语音"}, "")}, 2, 2));
    // Calling the footer's trigger directly loads the next page, and its rows are appended: 2 + 1
    // = 3.
    mine->tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(pumpUntil([&] { return mine->tableView().numberOfRows(0) == 3; }));
    settle();
    EXPECT_EQ(server.received(DVPath::kMyBookings).back().parameters["pagecode"], Value("2"));
    EXPECT_EQ(mine->refreshFooter()->state(), RefreshFooter::State::NoMoreData);

    // Counts every request of any path, so the check after the loop proves that row taps sent
    // nothing at all.
    const std::size_t requestsBefore = server.received().size();
    for (DVRefreshViewController* list : {static_cast<DVRefreshViewController*>(mine),
                                          static_cast<DVRefreshViewController*>(&bookings)}) {
        // Compared per list, so each tap must add exactly one opened address.
        const std::size_t opened = oskit::UrlOpener::shared().openedURLs().size();
        list->didSelectRow(list->tableView(), {0, 0});
        settle();
        ASSERT_EQ(oskit::UrlOpener::shared().openedURLs().size(), opened + 1);
        EXPECT_EQ(oskit::UrlOpener::shared().openedURLs().back(), kBox);
    }
    EXPECT_EQ(server.received().size(), requestsBefore);
}

// The demo's lists: three pages of games, tags from none to four, and the demo account's bookings.
TEST_F(BookingsTest, TheDemoListsPageThroughEveryGame) {
    // The demo platform answers the test server's requests with the demo's own data for as long as
    // it lives.
    tavix::demo::DemoPlatform demo(server);
    ShareVale::sharedInstance()->setUserName(Value("demo01"));
    DVSuOrderVC& bookings = open(std::make_shared<DVSuOrderVC>());
    // Two footer refreshes after the first load reach the third and last page. Each waits for the
    // refresh to end before the next starts.
    for (int more = 0; more < 2; ++more) {
        bookings.tableViewDidTriggerFooterRefresh();
        ASSERT_TRUE(pumpUntil([&] { return !bookings.refreshFooter()->isRefreshing(); }));
        settle();
    }
    ASSERT_EQ(bookings.tableView().numberOfRows(0), tavix::demo::DemoBookings::kGames);
    EXPECT_EQ(bookings.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    std::set<std::size_t> tagCounts;
    bool withBadge = false, withoutBadge = false;
    for (int row = 0; row < tavix::demo::DemoBookings::kGames; ++row) {
        // The counts come from the page's data source rather than the cells, so rows off screen
        // count too.
        const Value& entry = bookings.dataSource()[static_cast<std::size_t>(row)];
        tagCounts.insert(entry["fuli"].count());
        (entry["box_discount"].string().empty() ? withoutBadge : withBadge) = true;
    }
    // The demo data must cover every tag count from 0 to 4, beyond the three that can show.
    EXPECT_EQ(tagCounts, (std::set<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(withBadge && withoutBadge);

    ASSERT_TRUE(driver->tap(bookings.navBtn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kMyBookings) == 1; }));
    settle();
    auto* mine = dynamic_cast<DVSuMyOrderVC*>(stack->topViewController());
    ASSERT_NE(mine, nullptr);
    // The footer refresh is only triggered once the footer exists. A single extra page then brings
    // the row count to kBookedGames.
    ASSERT_TRUE(pumpUntil([&] { return mine->refreshFooter() != nullptr; }));
    mine->tableViewDidTriggerFooterRefresh();
    ASSERT_TRUE(pumpUntil([&] { return mine->tableView().numberOfRows(0) == tavix::demo::DemoBookings::kBookedGames; }));
}

namespace {

// Uses the Mine page fixture rather than the list page one, since the bookings are reached through
// the Mine page here.
class BookingsFromMineTest : public UserCentreTest {};

}  // namespace

// The Mine page's fourth shortcut opens the game bookings.
TEST_F(BookingsFromMineTest, TheFourthShortcutOpensTheBookings) {
    // The Mine page needs its home reply, in the a/b/c envelope, before it opens. The bookings
    // reply is queued for the shortcut tap.
    server.reply(DVPath::kUserHome, Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", Value::dictionary({})}}));
    server.reply(DVPath::kBookings, page({game(1, "星海远征", {"送VIP8"}, "0.1折")}, 1, 1));
    DVSuUserVC* mine = openMinePage();
    ASSERT_NE(mine, nullptr);
    // Shortcut index 3 carries view tag 13; the ASSERT stops the test before tapping the wrong
    // button.
    ASSERT_EQ(mine->scene().shortcutBtns[3]->tag(), 13);
    ASSERT_TRUE(driver->tap(*mine->scene().shortcutBtns[3]));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kBookings) == 1; }));
    // Advancing one second lets the push finish, so the bookings list is the top page when it is
    // read.
    driver->advance(1);
    auto* list = dynamic_cast<DVSuOrderVC*>(mine->navigationController()->topViewController());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return list->tableView().numberOfRows(0) == 1; }));
}
