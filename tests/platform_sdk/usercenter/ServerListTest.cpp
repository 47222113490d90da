/*
 * Tests the game's server list page: each row's opening time and status badge, the explanatory
 * header tied to each first page's "auto" flag, and paging through the footer. serverRow and
 * listPage build reply bodies. The fixture's open shows a new page and waits for the footer that
 * the first reply installs. loadNext drives the footer and waits for both the request and the end
 * of loading. A failed or malformed page must leave the page number, rows and footer state
 * unchanged, so the same page is asked for again.
 */
#include <gtest/gtest.h>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/usercenter/DVServerCell.h"
#include "platform_sdk/usercenter/DVServerVC.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ValueEdit.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// Status is sent as 1 for an open server and 0 otherwise.
Value serverRow(const std::string& name, const std::string& day, const std::string& hour, bool open) {
    return Value::dictionary({{"servername", name}, {"day", day}, {"hour", hour}, {"status", open ? 1 : 0}});
}

// Unlike the review replies, a list page is a bare dictionary with no status or message wrapper.
Value listPage(bool automatic, std::initializer_list<Value> rows, int now, int total) {
    return Value::dictionary(
        {{"auto", automatic}, {"lists", Value::array(rows)}, {"now_page", now}, {"total_page", total}});
}

class ServerListTest : public UserCentrePageTest {
protected:
    DVServerVC& open() {
        auto page = std::make_shared<DVServerVC>();
        DVServerVC& shown = show(page);
        // The first page's reply installs the footer.
        EXPECT_TRUE(pumpUntil([&] { return shown.footer() != nullptr; }));
        settle();
        return shown;
    }
    // The last request's page number.
    std::string lastPageCode() {
        const auto seen = server.received(DVPath::kServerList);
        // description renders the pagecode value as text, such as "2".
        return seen.empty() ? std::string() : seen.back().parameters["pagecode"].description();
    }
    void loadNext(DVServerVC& page) {
        const std::size_t before = server.count(DVPath::kServerList);
        ASSERT_NE(page.footer(), nullptr);
        // Starting the footer's refresh is what sends the next-page request.
        page.footer()->beginRefreshing();
        ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kServerList) == before + 1; }));
        // Settled once the footer is no longer loading.
        ASSERT_TRUE(pumpUntil([&] { return !page.footer()->isRefreshing(); }));
        settle();
    }
};

TEST_F(ServerListTest, RowsShowTheirOpeningAndTheHeaderFollowsEachFirstPage) {
    // With "auto" true the page shows its explanatory header. One page of one means there is no
    // more data.
    server.reply(DVPath::kServerList, listPage(true,
                                               {serverRow("双线1服", "12月13日", "10:00", true),
                                                serverRow("双线2服", "12月14日", "10:00", false)},
                                               1, 1));
    DVServerVC& page = open();
    // The game's list: no user in the request.
    EXPECT_EQ(server.received(DVPath::kServerList).back().parameters,
              Value::dictionary({{"gid", "g7"}, {"pagecode", "1"}}));
    ASSERT_EQ(page.tableView().tableHeaderView().get(), &page.headView());
    EXPECT_EQ(page.headView().frame().size.height, DVServerVC::kHeadHeight);
    ASSERT_EQ(page.tableView().numberOfRows(0), 2);
    const struct {
        int row;
        const char* time;
        const char* status;
        Color badge;
    } rows[] = {{0, "12月13日 10:00", DVServerCell::kOpenText, DVServerCell::openColour()},
                {1, "12月14日 10:00", DVServerCell::kComingText, UIColorDVHex::colorWithHexString("#6137E7")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        auto cell = std::dynamic_pointer_cast<DVServerCell>(page.tableView().cellForRow({0, row.row}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->timeL().text(), row.time);
        EXPECT_EQ(cell->statusL().text(), row.status);
        EXPECT_EQ(cell->statusL().backgroundColor(), row.badge);
    }
    EXPECT_EQ(page.footer()->state(), RefreshFooter::State::NoMoreData);
    EXPECT_EQ(page.footer()->stateLabel().text(), DVServerVC::kNoMoreDataText);
    // UI scripts find the footer by the identifier every list's footer has.
    EXPECT_EQ(driver->findIdentified("refresh_footer"), page.footer());
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-server-list.png")));

    // A later first page without "auto" takes the explanation away and replaces the rows.
    server.reply(DVPath::kServerList, listPage(false, {serverRow("双线3服", "12月15日", "10:00", false)}, 1, 1));
    // A refreshed first page replaces the rows. With "auto" false it also removes the header.
    page.tableViewDidTriggerHeaderRefresh();
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == 1; }));
    settle();
    EXPECT_EQ(page.tableView().tableHeaderView(), nullptr);
    EXPECT_EQ(page.dataSource().size(), 1u);
}

TEST_F(ServerListTest, AFailedNextPageIsAskedForAgainNotSkipped) {
    // Page 1 of 3 leaves the footer idle, so more can load.
    server.reply(DVPath::kServerList, listPage(false, {serverRow("1服", "1日", "8:00", true)}, 1, 3));
    DVServerVC& page = open();
    EXPECT_EQ(page.footer()->state(), RefreshFooter::State::Idle);

    server.closeConnection(DVPath::kServerList);
    // The lost request asked for page 2, but the page stays at 1 with its one row, so the footer
    // can try again.
    loadNext(page);
    EXPECT_EQ(lastPageCode(), "2");
    EXPECT_EQ(page.page(), 1);
    EXPECT_EQ(page.dataSource().size(), 1u);
    EXPECT_EQ(page.footer()->state(), RefreshFooter::State::Idle);

    server.reply(DVPath::kServerList, listPage(false, {serverRow("2服", "2日", "8:00", true)}, 2, 3));
    loadNext(page);
    // The retry asks for "2" again rather than 3, and on success the page advances to 2.
    EXPECT_EQ(lastPageCode(), "2");
    EXPECT_EQ(page.page(), 2);
    EXPECT_EQ(page.footer()->state(), RefreshFooter::State::Idle);

    server.reply(DVPath::kServerList, listPage(false, {serverRow("3服", "3日", "8:00", false)}, 3, 3));
    loadNext(page);
    EXPECT_EQ(lastPageCode(), "3");
    EXPECT_EQ(page.dataSource().size(), 3u);
    // Page 3 of 3 brings the rows to 3 and ends paging.
    EXPECT_EQ(page.footer()->state(), RefreshFooter::State::NoMoreData);
}

// A page whose members are not of their types fails as a lost page does.
TEST_F(ServerListTest, APageWithAMemberOfTheWrongTypeFailsAsALostOne) {
    server.reply(DVPath::kServerList, listPage(false, {serverRow("1服", "1日", "8:00", true)}, 1, 3));
    DVServerVC& page = open();
    using tavix::test::withMember;
    // Each case breaks one member of an otherwise valid page 2 of 3.
    const Value good = listPage(false, {serverRow("2服", "2日", "8:00", true)}, 2, 3);
    const struct {
        const char* name;
        Value reply;
    } cases[] = {
        {"rows a text", withMember(good, {"lists"}, Value("2服"))},
        {"a row a list", withMember(good, {"lists"}, Value::array({Value::array({"2服"})}))},
        {"a name an object", withMember(good, {"lists"},
                                        Value::array({withMember(serverRow("2服", "2日", "8:00", true),
                                                                 {"servername"}, Value::dictionary({}))}))},
        {"an opening flag a list", withMember(good, {"lists"},
                                              Value::array({withMember(serverRow("2服", "2日", "8:00", true),
                                                                       {"status"}, Value::array({1}))}))},
        {"page with letters", withMember(good, {"now_page"}, Value("2x"))},
        {"explanation flag an object", withMember(good, {"auto"}, Value::dictionary({}))},
    };
    // Each failure leaves the page at 1, so every case in turn requests pagecode "2" again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(DVPath::kServerList, c.reply);
        loadNext(page);
        EXPECT_EQ(lastPageCode(), "2");
        EXPECT_EQ(page.page(), 1);
        EXPECT_EQ(page.dataSource().size(), 1u);
        EXPECT_EQ(page.footer()->state(), RefreshFooter::State::Idle);
    }
}

}  // namespace
