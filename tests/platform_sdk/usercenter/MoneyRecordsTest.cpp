/*
 * Drives the bill page through a fake platform server and checks what it asks for and shows.
 * `open` shows a page for one balance kind and keeps the request sent on opening. `sent` wraps any
 * tap so each step yields exactly the one request it caused. `SetUp` scripts a three-row first
 * page for all six record paths, so any page opens with rows; tests override a path's reply before
 * the tap that asks for it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "oskit/ui/TableViewCell.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVSuBillCell.h"
#include "platform_sdk/usercenter/DVSuBillVC.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ValueEdit.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// Every income and spending path of the three balances, so `SetUp` can script each one before a
// test picks a kind.
const char* const kRecordPaths[] = {DVPath::kCoinIncomeRecords,     DVPath::kCoinSpendingRecords,
                                    DVPath::kStarCoinIncomeRecords, DVPath::kStarCoinSpendingRecords,
                                    DVPath::kVoucherIncomeRecords,  DVPath::kVoucherSpendingRecords};

// Three rows with the same remark and `money`, each with its own time text, wrapped under "c" with
// the page counters `page` and `total`.
Value records(int page, int total, const char* money = "12.50") {
    Value lists = Value::array({});
    for (int i = 0; i < 3; ++i) {
        lists.append(Value::dictionary(
            {{"time", "2026-12-1" + std::to_string(i) + " 10:00"}, {"remark", "后台代充"}, {"money", money}}));
    }
    return Value::dictionary(
        {{"a", 1},
         {"b", "ok"},
         {"c", Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", total}})}});
}

// A page of `rows` coin records, page `page` of `total`.
Value coinPage(int rows, int page, int total) {
    // All `rows` records are identical, so the tests check only counts and page codes.
    Value lists = Value::array({});
    for (int i = 0; i < rows; ++i) {
        lists.append(
            Value::dictionary({{"time", "2026-12-01 10:00"}, {"remark", "平台币充值"}, {"money", "100"}}));
    }
    return Value::dictionary(
        {{"a", 1},
         {"b", "ok"},
         {"c", Value::dictionary({{"lists", lists}, {"now_page", page}, {"total_page", total}})}});
}

// Maps onto the page's two flags in `open`: Coins sets `isPtb`, Stars sets `isStars`, and Vouchers
// sets neither.
enum class Kind { Coins, Stars, Vouchers };

class MoneyRecordsTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        for (const char* path : kRecordPaths) {
            server.reply(path, records(1, 1));
        }
    }
    // Runs `action`, waits for the one request it sends and returns it.
    tavix::test::FakePlatformServer::Received sent(const std::function<void()>& action) {
        // Counting from the current size, rather than clearing the log, lets earlier requests stay
        // for later checks.
        const std::size_t before = server.received().size();
        action();
        // Exactly one more request is expected; a second one sent by the same action fails the
        // wait.
        EXPECT_TRUE(pumpUntil([&] { return server.received().size() == before + 1; }));
        // Settling lets the reply be applied before the caller inspects rows or menus.
        settle();
        return server.received().back();
    }
    DVSuBillVC& open(Kind kind) {
        auto page = std::make_shared<DVSuBillVC>();
        // Both flags are set on every open, so a case never inherits the previous kind.
        page->setIsPtb(kind == Kind::Coins);
        page->setIsStars(kind == Kind::Stars);
        // Keeps the opening request for the parameter and path checks in the tests.
        opened = sent([&] { show(page); });
        return *page;
    }
    // The menu is found by its identifier, so an absent menu reads as false rather than as a
    // hidden one.
    bool menuShows() { return driver->findIdentified("bill_menu") != nullptr; }

    tavix::test::FakePlatformServer::Received opened;
};

// Every balance: the path and "screen" of the opening, of each change of side and of a menu choice,
// with the menu shown or not and its title.
TEST_F(MoneyRecordsTest, EachActionAsksForItsPathAndScreenAndTheMenuFollowsTheSide) {
    struct Step {
        const char* action;  // "income", "spending" or an option title to choose in the menu
        const char* path;
        const char* screen;
        const char* menuTitle;  // nullptr: no menu shows
    };
    // Each side tap sends screen "1" and each menu choice its own number. Coins never show a menu,
    // stars show one only on income, and vouchers on both sides. A side change resets the title to
    // that side's first option: after choosing "代理撤回" (screen 2), tapping income sends screen 1
    // with "后台代充".
    const struct {
        const char* name;
        Kind kind;
        const char* title;
        Step opening;
        std::vector<Step> steps;
    } cases[] = {
        {"platform coins",
         Kind::Coins,
         "平台币明细",
         {"", DVPath::kCoinIncomeRecords, "0", nullptr},
         {{"spending", DVPath::kCoinSpendingRecords, "1", nullptr}, {"income", DVPath::kCoinIncomeRecords, "1", nullptr}}},
        {"star coins",
         Kind::Stars,
         "星币明细",
         {"", DVPath::kStarCoinIncomeRecords, "0", "后台发放"},
         {{"金币兑换", DVPath::kStarCoinIncomeRecords, "2", "金币兑换"},
          {"spending", DVPath::kStarCoinSpendingRecords, "1", nullptr},
          {"income", DVPath::kStarCoinIncomeRecords, "1", "后台发放"}}},
        {"cash vouchers",
         Kind::Vouchers,
         "代金券明细",
         {"", DVPath::kVoucherIncomeRecords, "0", "后台代充"},
         {{"渠道代充", DVPath::kVoucherIncomeRecords, "3", "渠道代充"},
          {"spending", DVPath::kVoucherSpendingRecords, "1", "游戏充值"},
          {"代理撤回", DVPath::kVoucherSpendingRecords, "2", "代理撤回"},
          {"income", DVPath::kVoucherIncomeRecords, "1", "后台代充"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DVSuBillVC& page = open(c.kind);
        EXPECT_EQ(page.navTitleL()->text(), c.title);
        // The opening sends screen "0" and pagecode "1" for every kind, whatever path it uses.
        EXPECT_EQ(opened.parameters, Value::dictionary({{"username", "alice"},
                                                        {"appid", "a9"},
                                                        {"type", "ios"},
                                                        {"screen", "0"},
                                                        {"pagecode", "1"}}));
        EXPECT_EQ(opened.path, c.opening.path);
        EXPECT_EQ(menuShows(), c.opening.menuTitle != nullptr);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.action);
            const std::string action = step.action;
            const auto request = sent([&] {
                // Income taps the first button and spending the second; any other action opens the
                // menu and taps the option by its text. A failing ASSERT leaves only the lambda,
                // so the wait in `sent` then fails too.
                if (action == "income" || action == "spending") {
                    ASSERT_TRUE(driver->tap(action == "income" ? page.oneBtn() : page.twoBtn()));
                } else {
                    ASSERT_TRUE(driver->tap(page.menu()));
                    ASSERT_TRUE(page.menu().isOpen());
                    ASSERT_TRUE(driver->tapText(action));
                }
            });
            EXPECT_EQ(request.path, step.path);
            EXPECT_EQ(request.parameters["screen"].description(), step.screen);
            EXPECT_EQ(request.parameters["pagecode"].description(), "1");
            EXPECT_EQ(menuShows(), step.menuTitle != nullptr);
            if (step.menuTitle) {
                EXPECT_EQ(page.menu().currentTitle(), step.menuTitle);
            }
        }
        // The selected side again sends nothing.
        const std::size_t before = server.received().size();
        // `nowBtn` is the side already selected, so the tap must not reload.
        ASSERT_TRUE(driver->tap(*page.nowBtn()));
        settle();
        EXPECT_EQ(server.received().size(), before);
        // Dismissing gives the next case a freshly opened page.
        stack->dismiss(false);
        settle();
    }
}

TEST_F(MoneyRecordsTest, IncomeShowsPlusSpendingMinusAndARefusedFirstPageKeepsTheRows) {
    // Replaces the `SetUp` reply: page 1 of 2, so the footer stays able to load more.
    server.reply(DVPath::kVoucherIncomeRecords, records(1, 2, "30.00"));
    DVSuBillVC& page = open(Kind::Vouchers);
    ASSERT_EQ(page.tableView().numberOfRows(0), 3);
    auto cell = std::dynamic_pointer_cast<DVSuBillCell>(page.tableView().cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->numL().text(), "+30.00");
    EXPECT_EQ(cell->extL().text(), "后台代充");
    EXPECT_EQ(cell->timeL().text(), "2026-12-10 10:00");
    // The table sits `kSideInset` from the left and 5 points below the background view.
    EXPECT_EQ(page.tableView().frame().origin.x, DVSuBillVC::kSideInset);
    EXPECT_EQ(page.tableView().frame().minY(), page.bgView().frame().maxY() + 5);
    // One page of two: more can load.
    ASSERT_NE(page.refreshFooter(), nullptr);
    EXPECT_NE(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);

    // The menu open over the records.
    ASSERT_TRUE(driver->tap(page.menu()));
    // Lets the menu finish appearing before its colours and the screenshot are taken.
    driver->advance(1);
    // The options in dark grey on white.
    auto* option = dynamic_cast<Label*>(driver->findText("金币兑换"));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->textColor(), Color::gray(1.0 / 3));
    // An option label sits two views below its table cell.
    auto* row = dynamic_cast<TableViewCell*>(option->superview()->superview());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->backgroundColor(), Color::white());
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-records-menu.png")));
    page.menu().close();
    settle();

    // Page 1 of 1, so after the switch the footer reads NoMoreData.
    server.reply(DVPath::kVoucherSpendingRecords, records(1, 1, "8.00"));
    sent([&] { ASSERT_TRUE(driver->tap(page.twoBtn())); });
    // Row 2 is the third of the three rows.
    cell = std::dynamic_pointer_cast<DVSuBillCell>(page.tableView().cellForRow({0, 2}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->numL().text(), "-8.00");
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    // The indicator has moved under the spending button, within half a point.
    EXPECT_NEAR(page.indicator().center().x, page.twoBtn().center().x, 0.5);

    // A refused first page: its message, and the rows stay.
    server.reply(DVPath::kVoucherSpendingRecords, Value::dictionary({{"a", 0}, {"b", "暂无权限"}}));
    sent([&] {
        ASSERT_TRUE(driver->tap(page.menu()));
        ASSERT_TRUE(driver->tapText("代理撤回"));
    });
    EXPECT_TRUE(pumpUntil([&] { return toastShows("暂无权限"); }));
    EXPECT_EQ(page.tableView().numberOfRows(0), 3);
}

// A flick up to the end of the records loads the next page once: the scroll that goes on past the
// rows it added asks for no other; the next drag asks for the page after; and a second load while
// one is on its way asks for nothing.
TEST_F(MoneyRecordsTest, OnePullUpAsksForOnePage) {
    const char* path = DVPath::kCoinIncomeRecords;
    // Twelve rows per page and four pages, so the loads give 24, 36 and 48 rows.
    server.reply(path, coinPage(12, 1, 4));
    DVSuBillVC& page = open(Kind::Coins);
    const Rect table = page.tableView().frameInWindow();
    // A flick whose page lands while the list still moves; the motion then runs out.
    const auto flickUp = [&](std::size_t rows) {
        // Drags from near the bottom to near the top, so the scroll keeps moving after the finger
        // lifts.
        driver->drag({table.midX(), table.maxY() - 10}, {table.midX(), table.minY() + 10}, 6, 0.1);
        ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == rows; }));
        settle();
        // The new page must land while the list still moves; this is the case in which a second
        // request could be sent.
        ASSERT_TRUE(page.tableView().isMoving());
        // Lets the motion run out past the added rows; `askedPages` then shows no extra request.
        driver->advance(2);
    };
    const auto askedPages = [&] {
        std::vector<std::string> pages;
        for (const auto& request : server.received(path)) {
            pages.push_back(request.parameters["pagecode"].description());
        }
        return pages;
    };
    for (int next = 2; next <= 3; ++next) {
        SCOPED_TRACE(next);
        server.reply(path, coinPage(12, next, 4));
        flickUp(12u * static_cast<std::size_t>(next));
        EXPECT_FALSE(page.tableView().isMoving());
        settle();
        EXPECT_EQ(askedPages().size(), static_cast<std::size_t>(next));
        EXPECT_EQ(askedPages().back(), std::to_string(next));
        EXPECT_EQ(page.page(), next);
        EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::Idle);
    }

    server.reply(path, coinPage(12, 4, 4));
    // Two direct triggers: the page number reads 4 as soon as it is asked for, and the second
    // trigger sends nothing, so "4" appears once.
    page.tableViewDidTriggerFooterRefresh();
    page.tableViewDidTriggerFooterRefresh();
    EXPECT_EQ(page.page(), 4);
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == 48; }));
    settle();
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
}

// A page with a record whose members are not of their types fails as a lost page does: the
// records shown stay.
TEST_F(MoneyRecordsTest, APageWithARecordOfTheWrongShapeKeepsTheRecordsShown) {
    // `SetUp`'s reply gives three good rows to keep.
    DVSuBillVC& page = open(Kind::Coins);
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == 3; }));
    const struct {
        const char* key;
        Value value;
        const char* refusal;
    } cases[] = {
        {"money", Value::array({100}), "row 0.money is an array, not a text"},
        {"remark", Value::dictionary({}), "row 0.remark is an object, not a text"},
        {"time", Value(false), "row 0.time is a boolean, not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Value good = records(1, 1);
        // Each case swaps one text member of row 0 for a non-text value.
        const Value record = tavix::test::withMember(good["c"]["lists"].at(0), {c.key}, c.value);
        // The reply is the good page with its list cut down to the one altered record.
        server.reply(DVPath::kCoinIncomeRecords,
                     tavix::test::withMember(good, {"c", "lists"}, Value::array({record})));
        // Asks for the first page again, as a pull at the top does.
        page.tableViewDidTriggerHeaderRefresh();
        // Waits for the logged refusal naming the row and member, then checks the three rows stay.
        ASSERT_TRUE(pumpUntil([&] { return logged(c.refusal); }));
        settle();
        EXPECT_EQ(page.dataSource().size(), 3u);
    }
}

}  // namespace
