#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVRefreshViewController.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ValueEdit.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// The smallest paged page: a bare-list path, one row per entry, the table filling the page.
class ScriptedListPage : public DVRefreshViewController {
public:
    static constexpr const char* kPath = DVPath::kMyCoupons;
    int headerLoads = 0;
    // The page's filter, as a tab of a real page sets it.
    std::string status = "1";

    void tableViewDidTriggerHeaderRefresh() override {
        ++headerLoads;
        loadListPage(kPath, Value::dictionary({{"status", status}}), true);
    }
    void tableViewDidTriggerFooterRefresh() override {
        loadListPage(kPath, Value::dictionary({{"status", status}}), false);
    }
    int numberOfRows(TableView&, int) override { return static_cast<int>(dataSource().size()); }
    TableViewCellPtr cellForRow(TableView& table, IndexPath indexPath) override {
        TableViewCellPtr cell = DVRefreshViewController::cellForRow(table, indexPath);
        cell->textLabel().setText("第 " + std::to_string(indexPath.row + 1) + " 行");
        return cell;
    }

protected:
    void viewDidLoad() override {
        DVRefreshViewController::viewDidLoad();
        navTitleL()->setText("列表");
        navTitleL()->sizeToFit();
        tableView().setRowHeight(44);
        tableViewDidTriggerHeaderRefresh();
    }
    void viewWillLayoutSubviews() override { tableView().setFrame(view().bounds()); }
};

Value listPage(int rows, int now, int total) {
    Value list = Value::array({});
    for (int i = 0; i < rows; ++i) {
        list.append(Value::dictionary({{"id", i}}));
    }
    return Value::dictionary({{"lists", list}, {"now_page", now}, {"total_page", total}});
}

class RefreshListTest : public UserCentrePageTest {
protected:
    ScriptedListPage& open(const Value& firstReply) {
        server.reply(ScriptedListPage::kPath, firstReply);
        ScriptedListPage& page = show(std::make_shared<ScriptedListPage>());
        EXPECT_TRUE(pumpUntil([&] { return page.refreshFooter() != nullptr; }));
        settle();
        return page;
    }
    std::size_t requests() { return server.count(ScriptedListPage::kPath); }
    std::string lastPageCode() {
        return server.received(ScriptedListPage::kPath).back().parameters["pagecode"].description();
    }
    // Scrolls the table to its end from the top, as a player does to see more.
    void scrollToEnd(ScriptedListPage& page) {
        TableView& table = page.tableView();
        table.setContentOffset({0, 0});
        const double bottom =
            table.contentSize().height + table.contentInset().bottom - table.bounds().size.height;
        table.setContentOffset({0, std::max(0.0, bottom)});
        settle();
    }
    // Loads the next page by scrolling to the end and waits for the footer to settle.
    void loadMore(ScriptedListPage& page) {
        const std::size_t before = requests();
        scrollToEnd(page);
        ASSERT_TRUE(pumpUntil([&] { return requests() == before + 1; }));
        ASSERT_TRUE(pumpUntil([&] { return !page.refreshFooter()->isRefreshing(); }));
        settle();
    }
};

TEST_F(RefreshListTest, AOnePageListShowsTheEndTextAndAsksNoMore) {
    // A total of 0 or 1 ends the list at once: scrolling to the end sends nothing.
    for (int total : {0, 1}) {
        SCOPED_TRACE(total);
        ScriptedListPage& page = open(listPage(30, 1, total));
        EXPECT_EQ(page.headerLoads, 1);
        EXPECT_EQ(page.refreshHeader(), nullptr);
        EXPECT_EQ(lastPageCode(), "1");
        EXPECT_EQ(page.tableView().numberOfRows(0), 30);
        ASSERT_EQ(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
        EXPECT_EQ(page.refreshFooter()->stateLabel().text(), "已全部加载完毕");
        const std::size_t before = requests();
        scrollToEnd(page);
        EXPECT_EQ(requests(), before);
        EXPECT_NE(driver->findText("已全部加载完毕"), nullptr);
        if (total == 1) {
            driver->advance(1);
            ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-refresh-list-end.png")));
        }
        stack->dismiss(false);
        settle();
    }
}

TEST_F(RefreshListTest, NextPagesAppendUntilTheReplyReachesTheTotal) {
    ScriptedListPage& page = open(listPage(20, 1, 3));
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::Idle);
    // A reply for page 2 of 3 leaves the footer ready; page 3 of 3 ends the list.
    const struct {
        int replyPage;
        const char* asked;
        RefreshFooter::State after;
    } steps[] = {{2, "2", RefreshFooter::State::Idle}, {3, "3", RefreshFooter::State::NoMoreData}};
    std::size_t rows = 20;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.replyPage);
        server.reply(ScriptedListPage::kPath, listPage(5, step.replyPage, 3));
        loadMore(page);
        rows += 5;
        EXPECT_EQ(lastPageCode(), step.asked);
        EXPECT_EQ(page.page(), step.replyPage);
        EXPECT_EQ(page.dataSource().size(), rows);
        EXPECT_EQ(page.tableView().numberOfRows(0), static_cast<int>(rows));
        EXPECT_EQ(page.refreshFooter()->state(), step.after);
    }
    // A first page again (a pull at the top or a filter change) replaces the rows and can load
    // more again.
    page.tableView().setContentOffset({0, 0});
    server.reply(ScriptedListPage::kPath, listPage(20, 1, 2));
    page.tableViewDidTriggerHeaderRefresh();
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == 20; }));
    settle();
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::Idle);
    EXPECT_EQ(page.totalPage(), 2);
}

TEST_F(RefreshListTest, AFailedNextPageIsAskedForAgain) {
    ScriptedListPage& page = open(listPage(20, 1, 3));
    server.closeConnection(ScriptedListPage::kPath);
    loadMore(page);
    EXPECT_EQ(lastPageCode(), "2");
    EXPECT_EQ(page.page(), 1);
    EXPECT_EQ(page.dataSource().size(), 20u);
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::Idle);

    server.reply(ScriptedListPage::kPath, listPage(5, 2, 3));
    loadMore(page);
    EXPECT_EQ(lastPageCode(), "2");
    EXPECT_EQ(page.page(), 2);
    EXPECT_EQ(page.dataSource().size(), 25u);
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::Idle);
}

// A next page whose rows or counters are not of their types fails as a lost page does: the rows
// stay, and the page is asked for again.
TEST_F(RefreshListTest, ANextPageOfTheWrongShapeFailsAsALostOne) {
    ScriptedListPage& page = open(listPage(20, 1, 3));
    using tavix::test::withMember;
    const Value good = listPage(5, 2, 3);
    const struct {
        const char* name;
        Value reply;
    } cases[] = {
        {"rows an object", withMember(good, {"lists"}, Value::dictionary({{"id", 1}}))},
        {"a row a text", withMember(good, {"lists"}, Value::array({Value("row")}))},
        {"page with letters", withMember(good, {"now_page"}, Value("2x"))},
        {"page a list", withMember(good, {"now_page"}, Value::array({2}))},
        {"total beyond 32 bits", withMember(good, {"total_page"}, Value(static_cast<long long>(1) << 40))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(ScriptedListPage::kPath, c.reply);
        loadMore(page);
        EXPECT_EQ(lastPageCode(), "2");
        EXPECT_EQ(page.page(), 1);
        EXPECT_EQ(page.totalPage(), 3);
        EXPECT_EQ(page.dataSource().size(), 20u);
        EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::Idle);
    }
}

// A filter changed while the former list's pages are on their way: when they come last they are
// dropped, and the list shows the new filter's rows only.
TEST_F(RefreshListTest, RepliesOfAnEarlierListAreDropped) {
    ScriptedListPage& page = open(listPage(20, 1, 3));
    // The former filter's pages are held until the new list has come.
    std::mutex gateMutex;
    std::condition_variable gate;
    bool released = false;
    server.replyWith(ScriptedListPage::kPath, [&](const tavix::test::FakePlatformServer::Received& request) {
        tavix::test::FakePlatformServer::Reply reply;
        if (request.parameters["status"].description() == "2") {
            reply.value = listPage(3, 1, 1);
            return reply;
        }
        std::unique_lock lock(gateMutex);
        gate.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        reply.value = request.parameters["pagecode"].description() == "1" ? listPage(20, 1, 3) : listPage(20, 2, 3);
        return reply;
    });
    scrollToEnd(page);  // the former list's second page
    ASSERT_TRUE(pumpUntil([&] { return requests() == 2; }));
    page.tableViewDidTriggerHeaderRefresh();  // the former list again (a pull-down)
    page.status = "2";
    page.tableViewDidTriggerHeaderRefresh();
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == 3; }));
    const std::size_t dropped = logLines().size();
    {
        std::lock_guard lock(gateMutex);
        released = true;
    }
    gate.notify_all();
    const auto droppedCount = [&] {
        const std::vector<std::string> lines = logLines();
        return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(std::min(dropped, lines.size())),
                             lines.end(), [](const std::string& line) {
                                 return line.find("asked for before the one shown is dropped") != std::string::npos;
                             });
    };
    EXPECT_TRUE(pumpUntil([&] { return droppedCount() == 2; }));
    settle();
    EXPECT_EQ(page.dataSource().size(), 3u);
    EXPECT_EQ(page.page(), 1);
    EXPECT_EQ(page.totalPage(), 1);
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
}

TEST_F(RefreshListTest, ControlsAreMadeOnceAndTheFinishWaitsOneTurn) {
    server.reply(ScriptedListPage::kPath, listPage(3, 1, 3));
    auto shared = std::make_shared<ScriptedListPage>();
    ScriptedListPage& page = *shared;
    // A failing first page: the finish routine ends only what there is; no footer appears.
    server.closeConnection(ScriptedListPage::kPath);
    show(shared);
    ASSERT_TRUE(pumpUntil([&] { return requests() == 1; }));
    settle();
    EXPECT_FALSE(page.showRefreshFooter());
    EXPECT_EQ(page.refreshFooter(), nullptr);
    EXPECT_EQ(page.tableView().tableFooterView().get(), &page.defaultFooterView());

    // Setting a value twice makes one control, found by its identifier.
    for (int i = 0; i < 2; ++i) {
        page.setShowRefreshHeader(true);
        page.setShowRefreshFooter(true);
    }
    RefreshHeader* header = page.refreshHeader();
    RefreshFooter* footer = page.refreshFooter();
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(page.refreshControl(DVRefreshViewController::kHeaderIdentifier), header);
    EXPECT_EQ(page.refreshControl(DVRefreshViewController::kFooterIdentifier), footer);
    int headers = 0;
    int footers = 0;
    for (const auto& subview : page.tableView().subviews()) {
        headers += dynamic_cast<RefreshHeader*>(subview.get()) != nullptr;
        footers += dynamic_cast<RefreshFooter*>(subview.get()) != nullptr;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(footers, 1);

    // The header's pull loads the first page; the finish waits for the main queue's next turn.
    server.reply(ScriptedListPage::kPath, listPage(3, 1, 1));
    header->beginRefreshing();
    EXPECT_EQ(page.headerLoads, 2);
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == 3; }));
    settle();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_EQ(footer->state(), RefreshFooter::State::NoMoreData);
    page.setTotalPage(2);
    page.tableViewDidFinishTriggerHeader(true, false);
    EXPECT_EQ(footer->state(), RefreshFooter::State::NoMoreData);
    loop.runOnce(0);
    EXPECT_EQ(footer->state(), RefreshFooter::State::Idle);

    // Switched off, the controls leave the table.
    page.setShowRefreshHeader(false);
    page.setShowRefreshFooter(false);
    EXPECT_EQ(page.refreshControl(DVRefreshViewController::kHeaderIdentifier), nullptr);
    EXPECT_EQ(page.refreshFooter(), nullptr);
}

}  // namespace
