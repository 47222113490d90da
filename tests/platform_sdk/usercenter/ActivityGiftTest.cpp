/*
 * Exercises the user centre's activity list, gift-card list and welfare centre against
 * UserCentrePageTest's fake server. activityPage and card build replies in the shapes these pages
 * read. expectRequest runs an action, waits for exactly one more request on a path and then
 * settles the screen, so each step is tied to one server round trip. The tests follow paging and
 * the empty view, claiming and copying a code, type switching with its lx parameter, and replies
 * with members of the wrong type. They also cover a late reply for a type already left, and the
 * demo servers behind the welfare centre.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "oskit/app/Pasteboard.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVActivityCell.h"
#include "platform_sdk/usercenter/DVActivityVC.h"
#include "platform_sdk/usercenter/DVGiftCell.h"
#include "platform_sdk/usercenter/DVGiftVC.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "platform_sdk/usercenter/DVSuWelfareVC.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ValueEdit.h"
#include "tools/tavix-demo-servers/DemoActivities.h"
#include "tools/tavix-demo-servers/DemoWelfare.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// Builds one page of count posts numbered from first, with the page and total page numbers. Each
// post's title and link carry its number, so rows can be matched to posts.
Value activityPage(int first, int count, int page, int total) {
    Value lists = Value::array({});
    for (int i = first; i < first + count; ++i) {
        lists.append(Value::dictionary({{"flag", "进行中"},
                                        {"flag_color", "#FF6A4D"},
                                        {"post_title", "活动" + std::to_string(i)},
                                        {"post_date", "2026-12-20"},
                                        {"pic1", ""},
                                        {"openurl", "http://127.0.0.1:1/activity/" + std::to_string(i)}}));
    }
    return Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", total}});
}

// A claimed card carries its code and where it is used, and an unclaimed one carries its end date
// and summary; these are what the two cell states show.
Value card(int id, bool claimed) {
    Value row = Value::dictionary({{"id", id}, {"name", "礼包" + std::to_string(id)}, {"status", claimed}});
    if (claimed) {
        row.set("code", "CODE-" + std::to_string(id));
        row.set("card_context", "游戏内兑换");
    } else {
        row.set("end_time", "2027-01-31");
        row.set("excerpt", "钻石×50");
    }
    return row;
}

class ActivityGiftTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        DVSuWebVC::registerInterfaces();
        // The id set here is sent as xiaohao_id in the gift-card list and claim requests.
        ShareVale::sharedInstance()->xiaohao_id = Value("x5");
    }
    // Runs `action` and waits until `path` has had one more request.
    void expectRequest(const char* path, const std::function<void()>& action) {
        const std::size_t before = server.count(path);
        action();
        // It pumps until the count equals before + 1, so an action that sends nothing makes the
        // wait fail.
        ASSERT_TRUE(pumpUntil([&] { return server.count(path) == before + 1; }));
        settle();
    }
    bool emptyViewShows() { return driver->findIdentified("activity_empty") != nullptr; }
    std::shared_ptr<DVGiftCell> giftCell(DVGiftVC& page, int row) {
        // The result is null when the row's cell is not a DVGiftCell, so callers check it.
        return std::dynamic_pointer_cast<DVGiftCell>(page.tableView().cellForRow({0, row}));
    }
};

TEST_F(ActivityGiftTest, TheEmptyViewComesWithAnEmptyFirstPageAndGoesWithAFullOne) {
    // The first page is empty, with one page in total.
    server.reply(DVPath::kActivities, activityPage(0, 0, 1, 1));
    auto page = std::make_shared<DVActivityVC>();
    expectRequest(DVPath::kActivities, [&] { show(page); });
    // The first request sends page number "1" as text, together with the fixture's ids.
    EXPECT_EQ(server.received(DVPath::kActivities).back().parameters,
              Value::dictionary({{"username", "alice"},
                                 {"gid", "g7"},
                                 {"cpsId", "ch3"},
                                 {"appid", "a9"},
                                 {"type", "ios"},
                                 {"pagecode", "1"}}));
    ASSERT_NE(page->refreshControl(DVRefreshViewController::kHeaderIdentifier), nullptr);
    EXPECT_TRUE(emptyViewShows());
    EXPECT_NE(driver->findText(DVActivityVC::kEmptyText), nullptr);
    // The empty view is centred on the table.
    EXPECT_EQ(page->tempView().center(), page->tableView().center());
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-activities-empty.png")));

    // The pull-down brings posts: the empty view goes; the next page appends.
    server.reply(DVPath::kActivities, activityPage(0, 2, 1, 2));
    expectRequest(DVPath::kActivities, [&] { page->tableViewDidTriggerHeaderRefresh(); });
    EXPECT_FALSE(emptyViewShows());
    EXPECT_EQ(page->tableView().numberOfRows(0), 2);
    server.reply(DVPath::kActivities, activityPage(2, 2, 2, 2));
    // The footer refresh sends page "2" as text, and its posts are appended. Row 3 is the second
    // post of that page, numbered 3.
    expectRequest(DVPath::kActivities, [&] { page->tableViewDidTriggerFooterRefresh(); });
    EXPECT_EQ(server.received(DVPath::kActivities).back().parameters["pagecode"].description(), "2");
    EXPECT_EQ(page->tableView().numberOfRows(0), 4);
    auto cell = std::dynamic_pointer_cast<DVActivityCell>(page->cellForRow(page->tableView(), {0, 3}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameL().text(), "活动3");
    EXPECT_EQ(cell->tagL().text(), "进行中");
    // The date is shown after a fixed prefix.
    EXPECT_EQ(cell->timeL().text(), "发布时间：2026-12-20");

    // A tapped post opens its page without a title.
    page->didSelectRow(page->tableView(), {0, 1});
    auto* web = dynamic_cast<DVSuWebVC*>(stack->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name(), "");
    EXPECT_EQ(web->url(), "http://127.0.0.1:1/activity/1");
    EXPECT_TRUE(web->isShowSuperVc());
}

TEST_F(ActivityGiftTest, AClaimedCardReloadsAndCopiesExactlyItsCode) {
    // Card 7 is unclaimed and card 8 claimed, and the first show sends lx "1".
    server.reply(DVPath::kGiftCards, Value::array({card(7, false), card(8, true)}));
    auto page = std::make_shared<DVGiftVC>();
    expectRequest(DVPath::kGiftCards, [&] { show(page); });
    EXPECT_EQ(
        server.received(DVPath::kGiftCards).back().parameters,
        Value::dictionary(
            {{"appid", "a9"}, {"gid", "g7"}, {"username", "alice"}, {"xiaohao_id", "x5"}, {"lx", "1"}}));
    ASSERT_EQ(page->tableView().numberOfRows(0), 2);
    // Two rows give a table height of 240.
    EXPECT_EQ(page->tableViewH(), 240);
    auto open = giftCell(*page, 0);
    ASSERT_NE(open, nullptr);
    // An unclaimed card's button offers to claim, and its labels show the end date and summary.
    EXPECT_EQ(open->btn().currentTitle(), "领取");
    EXPECT_EQ(open->timeL().text(), "有效期至：2027-01-31");
    EXPECT_EQ(open->showL().text(), "钻石×50");

    // Refused: its message, no reload. Lost: "服务器错误".
    server.reply(DVPath::kReceiveGiftCard, Value::dictionary({{"a", 0}, {"b", "礼包已领完"}}));
    expectRequest(DVPath::kReceiveGiftCard, [&] { ASSERT_TRUE(driver->tap(giftCell(*page, 0)->btn())); });
    EXPECT_TRUE(pumpUntil([&] { return toastShows("礼包已领完"); }));
    // Advancing three seconds lets the toast go before the next step, so the same text is not
    // matched twice.
    driver->advance(3);
    server.closeConnection(DVPath::kReceiveGiftCard);
    expectRequest(DVPath::kReceiveGiftCard, [&] { ASSERT_TRUE(driver->tap(giftCell(*page, 0)->btn())); });
    EXPECT_TRUE(pumpUntil([&] { return toastShows("服务器错误"); }));
    driver->advance(3);
    // Neither failure reloaded the list, so only the first-show request was made.
    EXPECT_EQ(server.count(DVPath::kGiftCards), 1u);

    // Claimed: the message, then the list again, where the card shows its code.
    server.reply(DVPath::kReceiveGiftCard, Value::dictionary({{"a", 1}, {"b", "领取成功"}}));
    server.reply(DVPath::kGiftCards, Value::array({card(7, true), card(8, true)}));
    // The wait is on the list path, so the claim must have gone through before the single reload.
    expectRequest(DVPath::kGiftCards, [&] { ASSERT_TRUE(driver->tap(giftCell(*page, 0)->btn())); });
    // The claim sends the card id as a number, with the user name and xiaohao_id.
    EXPECT_EQ(server.received(DVPath::kReceiveGiftCard).back().parameters,
              Value::dictionary({{"cardid", 7}, {"username", "alice"}, {"xiaohao_id", "x5"}}));
    EXPECT_TRUE(toastShows("领取成功"));
    auto claimed = giftCell(*page, 0);
    ASSERT_NE(claimed, nullptr);
    EXPECT_EQ(claimed->btn().currentTitle(), "复制");
    // The claimed card shows its code after a prefix, and its use text sits in the time label.
    EXPECT_EQ(claimed->showL().text(), "礼包码：CODE-7");
    EXPECT_EQ(claimed->timeL().text(), "游戏内兑换");
    driver->advance(3);
    // The pasteboard is seeded first, so the copy has to overwrite it.
    oskit::Pasteboard::general().setString("before");
    ASSERT_TRUE(driver->tap(claimed->btn()));
    // The copy puts exactly the code on the pasteboard, without the label's prefix.
    EXPECT_EQ(oskit::Pasteboard::general().string(), "CODE-7");
    // The copy toast waits kCopyToastDelay instead of showing at once.
    EXPECT_FALSE(toastShows("复制成功"));
    driver->advance(DVGiftCell::kCopyToastDelay);
    EXPECT_TRUE(toastShows("复制成功"));
}

TEST_F(ActivityGiftTest, ATypeChangeSendsItsLxAndSizesTheTableAndAReplyThatIsNoListKeepsTheCards) {
    server.reply(DVPath::kGiftCards, Value::array({card(1, false)}));
    auto page = std::make_shared<DVGiftVC>();
    expectRequest(DVPath::kGiftCards, [&] { show(page); });
    // Each tap names a type button, the reply to serve, the expected lx, the rows and any toast.
    // lx is the type index plus one: type 2 sends "3" and type 1 sends "2".
    const struct {
        int type;
        Value reply;
        const char* lx;  // nullptr: nothing sent
        int rows;
        const char* toast;
    } taps[] = {{0, Value(), nullptr, 1, nullptr},
                {2, Value::array({card(2, false), card(3, false), card(4, true)}), "3", 3, nullptr},
                {1, Value::dictionary({{"a", 0}, {"b", "参数错误"}}), "2", 3, "服务器错误"},
                {1, Value(), nullptr, 3, nullptr}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.type);
        // A tap on the type already selected sends nothing. This holds for type 0 at the start and
        // for type 1 at the end, even though type 1's reply failed, because the selection moved
        // when it was tapped.
        if (!tap.lx) {
            const std::size_t before = server.count(DVPath::kGiftCards);
            ASSERT_TRUE(driver->tap(page->typeButton(tap.type)));
            settle();
            EXPECT_EQ(server.count(DVPath::kGiftCards), before);
            continue;
        }
        server.reply(DVPath::kGiftCards, tap.reply);
        expectRequest(DVPath::kGiftCards, [&] { ASSERT_TRUE(driver->tap(page->typeButton(tap.type))); });
        EXPECT_EQ(server.received(DVPath::kGiftCards).back().parameters["lx"].description(), tap.lx);
        // The tapped button becomes current and selected whatever the reply.
        EXPECT_EQ(page->nowBtn(), &page->typeButton(tap.type));
        EXPECT_TRUE(page->typeButton(tap.type).isSelected());
        EXPECT_EQ(page->tableView().numberOfRows(0), tap.rows);
        // The height follows the row count at kRowHeight per row, and it is written to the table's
        // frame too.
        EXPECT_EQ(page->tableViewH(), tap.rows * DVGiftVC::kRowHeight);
        EXPECT_EQ(page->tableView().frame().size.height, tap.rows * DVGiftVC::kRowHeight);
        // The failed type-1 reply keeps the three rows of type 2 and shows the generic error.
        if (tap.toast) {
            EXPECT_TRUE(pumpUntil([&] { return toastShows(tap.toast); }));
            driver->advance(3);
        }
    }
}

// A card list or a claim reply whose members are not of their types fails as a lost one does: the
// toast "服务器错误", the old cards kept, no reload.
TEST_F(ActivityGiftTest, RepliesWithAMemberOfTheWrongTypeFailAsLostOnes) {
    server.reply(DVPath::kGiftCards, Value::array({card(1, false)}));
    auto page = std::make_shared<DVGiftVC>();
    expectRequest(DVPath::kGiftCards, [&] { show(page); });
    using tavix::test::withMember;
    // Each list changes one member of an otherwise valid card to a wrong type.
    const struct {
        const char* name;
        Value cards;
    } lists[] = {
        {"a card a text", Value::array({card(2, false), Value("礼包")})},
        {"an id a list", Value::array({withMember(card(2, false), {"id"}, Value::array({2}))})},
        {"a name an object", Value::array({withMember(card(2, false), {"name"}, Value::dictionary({}))})},
        {"a claimed flag a list", Value::array({withMember(card(2, false), {"status"}, Value::array({}))})},
        {"a code an object", Value::array({withMember(card(2, true), {"code"}, Value::dictionary({}))})},
        {"a use a list", Value::array({withMember(card(2, true), {"card_context"}, Value::array({}))})},
        {"an end a boolean", Value::array({withMember(card(2, false), {"end_time"}, Value(true))})},
        {"a summary a list", Value::array({withMember(card(2, false), {"excerpt"}, Value::array({}))})},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        server.reply(DVPath::kGiftCards, list.cards);
        // loadData asks again for the current type. Each wrong list is refused whole, which keeps
        // the single card and its height and logs the refusal.
        expectRequest(DVPath::kGiftCards, [&] { page->loadData(); });
        EXPECT_TRUE(pumpUntil([&] { return toastShows("服务器错误"); }));
        ASSERT_EQ(page->dataSource().size(), 1u);
        EXPECT_EQ(page->dataSource()[0], card(1, false));
        EXPECT_EQ(page->tableViewH(), DVGiftVC::kRowHeight);
        EXPECT_TRUE(logged("sent a success that is refused"));
        driver->advance(3);
    }

    // A claim reply whose a is a list or text with letters, or whose b is not text, fails as a
    // lost reply. A numeric text "1" counts as claimed and reloads.
    const struct {
        const char* name;
        Value reply;
        const char* toast;
        bool reloads;
    } claims[] = {
        {"claimed a list", Value::dictionary({{"a", Value::array({1})}, {"b", "领取成功"}}), "服务器错误",
         false},
        {"claimed with letters", Value::dictionary({{"a", "1x"}, {"b", "领取成功"}}), "服务器错误", false},
        {"a message an object", Value::dictionary({{"a", 1}, {"b", Value::dictionary({})}}), "服务器错误",
         false},
        {"claimed as text", Value::dictionary({{"a", "1"}, {"b", "领取成功"}}), "领取成功", true},
    };
    // This is the list for the reload after the last, accepted claim. Until then the page keeps
    // card 1 unclaimed, so every tap hits a claim button.
    server.reply(DVPath::kGiftCards, Value::array({card(1, true)}));
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.name);
        // The list count is taken per case so each case can check whether it reloaded.
        const std::size_t lists = server.count(DVPath::kGiftCards);
        server.reply(DVPath::kReceiveGiftCard, claim.reply);
        expectRequest(DVPath::kReceiveGiftCard, [&] { ASSERT_TRUE(driver->tap(giftCell(*page, 0)->btn())); });
        EXPECT_TRUE(pumpUntil([&] { return toastShows(claim.toast); }));
        settle();
        EXPECT_EQ(server.count(DVPath::kGiftCards), lists + (claim.reloads ? 1 : 0));
        driver->advance(3);
    }
}

// A type tapped while the former type's cards are on their way: when they come last they are
// dropped, and the table keeps the cards of the type that is selected.
TEST_F(ActivityGiftTest, CardsOfATypeLeftBeforeTheyCameAreDropped) {
    server.reply(DVPath::kGiftCards, Value::array({card(1, false)}));
    auto page = std::make_shared<DVGiftVC>();
    expectRequest(DVPath::kGiftCards, [&] { show(page); });
    std::mutex gateMutex;
    std::condition_variable gate;
    bool released = false;
    // The handler answers lx 3 at once but holds any other type's request until released, for at
    // most 20 seconds, so the earlier tap's reply arrives last.
    server.replyWith(DVPath::kGiftCards, [&](const tavix::test::FakePlatformServer::Received& request) {
        tavix::test::FakePlatformServer::Reply reply;
        if (request.parameters["lx"].description() == "3") {
            reply.value = Value::array({card(5, false)});
            return reply;
        }
        std::unique_lock lock(gateMutex);
        gate.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        reply.value = Value::array({card(2, false), card(3, false), card(4, true)});
        return reply;
    });
    // Type 1 (lx 2) is tapped first and its request waits at the gate. Type 2 (lx 3) is tapped
    // next and answered at once with card 5.
    expectRequest(DVPath::kGiftCards, [&] { ASSERT_TRUE(driver->tap(page->typeButton(1))); });
    expectRequest(DVPath::kGiftCards, [&] { ASSERT_TRUE(driver->tap(page->typeButton(2))); });
    ASSERT_TRUE(
        pumpUntil([&] { return page->dataSource().size() == 1 && page->dataSource()[0] == card(5, false); }));
    {
        // The flag is set under the mutex so the waiting predicate sees it, and notify_all runs
        // after the lock is released.
        std::lock_guard lock(gateMutex);
        released = true;
    }
    gate.notify_all();
    // The late type-1 cards are dropped with a log line, which leaves type 2 selected with card 5
    // and one row of height.
    EXPECT_TRUE(pumpUntil([&] { return logged("Gift cards asked for before the ones shown are dropped"); }));
    settle();
    EXPECT_EQ(page->nowBtn(), &page->typeButton(2));
    ASSERT_EQ(page->dataSource().size(), 1u);
    EXPECT_EQ(page->dataSource()[0], card(5, false));
    EXPECT_EQ(page->tableViewH(), DVGiftVC::kRowHeight);
}

// The welfare centre's 活动 and 礼包 titles show the registered pages with the demo's data.
TEST_F(ActivityGiftTest, TheWelfareCentreShowsTheDemosActivitiesAndGiftCards) {
    // The demo servers add their routes to the fixture's server, giving the centre full activity
    // and gift data.
    tavix::demo::DemoWelfare::serve(server);
    tavix::demo::DemoActivities demo(server);
    auto centre = std::make_shared<DVSuWelfareVC>();
    show(centre);
    // The centre's second and third children are the activity and gift pages.
    auto* activities = dynamic_cast<DVActivityVC*>(centre->children()[1].get());
    auto* gifts = dynamic_cast<DVGiftVC*>(centre->children()[2].get());
    ASSERT_NE(activities, nullptr);
    ASSERT_NE(gifts, nullptr);

    // Tapping the title loads one full page of kPerPage posts.
    ASSERT_TRUE(driver->tapText("活动"));
    driver->advance(1);
    ASSERT_TRUE(
        pumpUntil([&] { return activities->dataSource().size() == tavix::demo::DemoActivities::kPerPage; }));
    // The banners come over loopback through the shared image loader (on the main loop).
    settle();
    // The main run loop is turned on each check because the image loader answers there, and the
    // first cell's image must arrive.
    EXPECT_TRUE(pumpUntil([&] {
        oskit::RunLoop::main().runOnce(0.01);
        auto first = std::dynamic_pointer_cast<DVActivityCell>(activities->tableView().cellForRow({0, 0}));
        return first && first->picView().image() != nullptr;
    }));
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-activities.png")));

    ASSERT_TRUE(driver->tapText("礼包"));
    driver->advance(1);
    ASSERT_TRUE(pumpUntil([&] { return !gifts->dataSource().empty(); }));
    settle();
    const std::size_t lists = server.count(DVPath::kGiftCards);
    // Claiming the first card makes the page fetch the list once more, and its button then reads
    // as copy.
    ASSERT_TRUE(driver->tap(giftCell(*gifts, 0)->btn()));
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kGiftCards) == lists + 1; }));
    ASSERT_TRUE(pumpUntil([&] { return giftCell(*gifts, 0)->btn().currentTitle() == "复制"; }));
    // The demo derives each code from the user name and card id, so the expected text is rebuilt
    // with codeOf.
    const std::string code =
        tavix::demo::DemoActivities::codeOf("alice", gifts->dataSource()[0]["id"].intValue());
    EXPECT_EQ(giftCell(*gifts, 0)->showL().text(), "礼包码：" + code);
    driver->advance(3);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-gift-cards.png")));
}

}  // namespace
