/*
 * Tests the message centre list against a fake server. The fixture scripts a first page of three
 * messages with the second one read, then shows DVUserMsgVC with a refresh callback that counts
 * its calls. It then waits until the refresh footer exists. The tests check the list request's
 * parameters, the unread dots, and the web page a row opens. They check which selections report a
 * read and what a confirmed, refused or lost report changes. They also check that a page holding a
 * mistyped member leaves the shown rows alone.
 */
#include <gtest/gtest.h>

#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/usercenter/DVSuWebVC.h"
#include "platform_sdk/usercenter/DVUserMsgCell.h"
#include "platform_sdk/usercenter/DVUserMsgVC.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"

using namespace oskit::ui;
using oskit::Value;

namespace {

// Status "1" marks a read message and "0" an unread one; the title, summary and link all carry the
// id, so rows can be told apart.
Value message(int id, bool read) {
    return Value::dictionary({{"id", id},
                              {"status", read ? "1" : "0"},
                              {"title", "消息" + std::to_string(id)},
                              {"content", "第" + std::to_string(id) + "条消息的摘要"},
                              {"addtime", "2026-12-1" + std::to_string(id) + " 10:00"},
                              {"url", "http://127.0.0.1:1/news/" + std::to_string(id)}});
}

class MessagesTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        // Registers the web page's interfaces before any test opens a message page.
        DVSuWebVC::registerInterfaces();
    }
    DVUserMsgVC& open() {
        // Scripted before the page is shown so its first load gets this reply; nowpage 1 with
        // allnum 1 makes it the last page.
        server.reply(DVPath::kMessageList,
                     Value::dictionary({{"a", 1},
                                        {"b", "ok"},
                                        {"c", Value::array({message(1, false), message(2, true), message(3, false)})},
                                        {"nowpage", 1},
                                        {"allnum", 1}}));
        auto page = std::make_shared<DVUserMsgVC>();
        // Counts calls; the tests read it to see how many confirmed reads reached the page.
        page->setRefreshBlock([this] { ++refreshed; });
        show(page);
        // The test waits for the footer as the sign that the first load has been handled.
        EXPECT_TRUE(pumpUntil([&] { return page->refreshFooter() != nullptr; }));
        settle();
        return *page;
    }
    std::shared_ptr<DVUserMsgCell> cell(DVUserMsgVC& page, int row) {
        // Null when the row has no cell or its cell is not a DVUserMsgCell.
        return std::dynamic_pointer_cast<DVUserMsgCell>(page.tableView().cellForRow({0, row}));
    }
    // Taps a row: the message's page comes on top; back to the list.
    void tapRow(DVUserMsgVC& page, int row) {
        // Calls the selection handler directly instead of tapping the cell.
        page.didSelectRow(page.tableView(), {0, row});
        auto* web = dynamic_cast<DVSuWebVC*>(stack->topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->name(), "消息" + std::to_string(row + 1));
        EXPECT_EQ(web->url(), "http://127.0.0.1:1/news/" + std::to_string(row + 1));
        EXPECT_TRUE(web->isShowSuperVc());
        // Pops without animation, so the list is on top before the next step.
        stack->popViewController(false);
        settle();
    }

    int refreshed = 0;
};

TEST_F(MessagesTest, UnreadRowsShowADotAndTheLastPageEndsTheList) {
    DVUserMsgVC& page = open();
    EXPECT_EQ(server.received(DVPath::kMessageList).back().parameters,
              Value::dictionary({{"username", "alice"}, {"channel", "ch3"}, {"pagecode", "1"}}));
    EXPECT_EQ(page.navTitleL()->text(), "消息中心");
    ASSERT_EQ(page.tableView().numberOfRows(0), 3);
    for (int row = 0; row < 3; ++row) {
        auto shown = cell(page, row);
        ASSERT_NE(shown, nullptr);
        // Only row 1, message 2 with status "1", hides its dot.
        EXPECT_EQ(shown->pointView().isHidden(), row == 1) << row;
    }
    EXPECT_EQ(cell(page, 0)->nameL().text(), "消息1");
    EXPECT_EQ(cell(page, 0)->showL().text(), "第1条消息的摘要");
    EXPECT_EQ(cell(page, 0)->timeL().text(), "2026-12-11 10:00");
    // "allnum" 1 with "nowpage" 1: nothing more.
    EXPECT_EQ(page.refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    // The table reaches exactly to the bottom of the page's view.
    EXPECT_EQ(page.tableView().frame().size.height + page.tableView().frame().minY(), page.view().bounds().size.height);
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-messages.png")));
}

TEST_F(MessagesTest, OnlyUnreadMessagesAreReportedAndAConfirmedReadHidesTheDot) {
    DVUserMsgVC& page = open();
    // A read message opens and reports nothing.
    tapRow(page, 1);
    // Waits 0.3 s on a condition that never holds, giving any stray report time to reach the
    // server.
    pumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(server.count(DVPath::kReadMessage), 0u);

    // Refused or lost reports change nothing.
    server.reply(DVPath::kReadMessage, Value::dictionary({{"a", 0}, {"b", "失败"}}));
    tapRow(page, 0);
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kReadMessage) == 1; }));
    // The second report to message 1 gets a closed connection instead of a reply.
    server.closeConnection(DVPath::kReadMessage);
    tapRow(page, 0);
    ASSERT_TRUE(pumpUntil([&] { return server.count(DVPath::kReadMessage) == 2; }));
    pumpUntil([] { return false; }, 0.3);
    settle();
    // Neither failure hides the dot or calls the refresh block.
    EXPECT_FALSE(cell(page, 0)->pointView().isHidden());
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(server.received(DVPath::kReadMessage).back().parameters,
              Value::dictionary({{"id", "1"}, {"username", "alice"}}));

    // Confirmed: the dot goes and the callback runs once per reply; a second tap before the
    // reply reports again.
    server.reply(DVPath::kReadMessage, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    // Two selections before any reply: both send a report, so two confirmations call back twice.
    page.didSelectRow(page.tableView(), {0, 2});
    page.didSelectRow(page.tableView(), {0, 2});
    ASSERT_TRUE(pumpUntil([&] { return refreshed == 2; }));
    settle();
    // Four reports in all: two for message 1 and two for message 3.
    EXPECT_EQ(server.count(DVPath::kReadMessage), 4u);
    // Back to the list so its cells show the new read state.
    stack->popToRootViewController(false);
    settle();
    // Only message 3 loses its dot; message 1 stays unread after its failed reports.
    EXPECT_TRUE(cell(page, 2)->pointView().isHidden());
    EXPECT_FALSE(cell(page, 0)->pointView().isHidden());
}

// A page with a message whose members are not of their types fails as a lost page does: the
// messages shown stay.
TEST_F(MessagesTest, APageWithAMessageOfTheWrongShapeKeepsTheRowsShown) {
    DVUserMsgVC& page = open();
    const struct {
        const char* key;
        Value value;
        const char* refusal;
    } cases[] = {
        {"title", Value::array({"消息"}), "row 0.title is an array, not a text"},
        {"url", Value::dictionary({{"href", "x"}}), "row 0.url is an object, not a text"},
        {"status", Value(true), "row 0.status is a boolean, not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Message 4 with one member replaced by a value of the wrong kind, next to a sound message
        // 5.
        Value bad = message(4, false);
        bad.set(c.key, c.value);
        server.reply(DVPath::kMessageList, Value::dictionary({{"a", 1},
                                                              {"b", "ok"},
                                                              {"c", Value::array({bad, message(5, false)})},
                                                              {"nowpage", 1},
                                                              {"allnum", 1}}));
        // A header refresh loads the broken page.
        page.tableViewDidTriggerHeaderRefresh();
        // Waits for the logged refusal naming the row and the member.
        ASSERT_TRUE(pumpUntil([&] { return logged(c.refusal); }));
        settle();
        // The three rows from the first load stay, and neither message 4 nor message 5 is added.
        EXPECT_EQ(page.dataSource().size(), 3u);
        EXPECT_EQ(page.tableView().numberOfRows(0), 3);
    }
}

}  // namespace
