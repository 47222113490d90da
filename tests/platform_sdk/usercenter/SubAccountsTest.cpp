/*
 * Tests the sub-account management page against a fake server whose list handler answers from a
 * test-owned list guarded by listMutex, the same lock setList takes. SetUp installs three accounts
 * and that handler. open shows the page and waits until its first rows arrive. toggle taps a row's
 * arrow, alert and confirm find and fill the alert on top of the presented chain, and
 * serverReachable points DVSettings at the server or at a closed local port so requests fail. The
 * tests cover the expandable rows, add and rename validation and replies, failed and malformed
 * reloads, the demo server's shared list, and reaching the page and its log-out from the Mine
 * page.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "oskit/ui/AlertController.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/TextField.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/ShareVale.h"
#include "platform_sdk/usercenter/DVSuSuNameCell.h"
#include "platform_sdk/usercenter/DVSuSubNameVC.h"
#include "tests/platform_sdk/usercenter/UserCentreFixture.h"
#include "tests/platform_sdk/usercenter/UserCentrePageFixture.h"
#include "tests/support/ValueEdit.h"
#include "tools/tavix-demo-servers/DemoPlatform.h"

using namespace oskit::ui;
using oskit::Value;
using tavix::test::FakePlatformServer;

namespace {

// Builds one list entry in the shape the page accepts, with every field a string. lasttime "1"
// marks the last used account, and the zone and level are the same for every entry.
Value sub(const std::string& nickname, const std::string& username, bool last, const std::string& role) {
    return Value::dictionary({{"rolename", role},
                              {"zonename", "双线1服"},
                              {"rolelevel", "36"},
                              {"lasttime", last ? "1" : "0"},
                              {"nickname", nickname},
                              {"username", username}});
}

class SubAccountsTest : public UserCentrePageTest {
protected:
    void SetUp() override {
        UserCentrePageTest::SetUp();
        // The third account has an empty role name and a name that starts with an emoji.
        setList(Value::array({sub("主号", "alice", true, "星海旅人"), sub("打野号", "alice-2", false, "夜行者"),
                              sub("😀小号", "alice-3", false, "")}));
        // Every list request is answered with the current list, wrapped as a = 1 with the rows
        // under c; AFailedReloadKeepsTheRows shows that a = 0 is refused.
        server.replyWith(DVPath::kMySubAccounts, [this](const FakePlatformServer::Received&) {
            // Reads the list under the same mutex that setList takes, so the handler never sees a
            // list that is only half assigned.
            std::lock_guard lock(listMutex);
            return tavix::test::valueReply(Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", list}}));
        });
    }
    void setList(Value rows) {
        std::lock_guard lock(listMutex);
        list = std::move(rows);
    }
    DVSuSubNameVC& open() {
        auto made = std::make_shared<DVSuSubNameVC>();
        DVSuSubNameVC& page = show(made);
        // This is EXPECT, not ASSERT, because an ASSERT cannot be used in a function that returns
        // a reference; the page is returned even if its rows never arrive.
        EXPECT_TRUE(pumpUntil([&] { return !page.dataSource().empty(); }));
        settle();
        return page;
    }
    // Sends the page's requests to the server or to a port nobody listens on.
    void serverReachable(bool reachable) {
        DVSettings settings = DVSettings::current();
        // Nothing listens on port 1 of the local host, so every request made after this fails to
        // connect until serverReachable(true) sets the origin back.
        settings.platformOrigin = reachable ? server.origin() : "http://127.0.0.1:1";
        DVSettings::setCurrent(settings);
    }
    std::size_t lists() { return server.count(DVPath::kMySubAccounts); }
    // The height comes from the table's layout; in these tests a closed row is 66 and an open row
    // is 96.
    double height(DVSuSubNameVC& page, int row) { return page.tableView().rectForRow({0, row}).size.height; }
    std::shared_ptr<DVSuSuNameCell> cell(DVSuSubNameVC& page, int row) {
        return std::dynamic_pointer_cast<DVSuSuNameCell>(page.tableView().cellForRow({0, row}));
    }
    // Taps the cell's arrow button rather than the row, so the row-selection handler that opens
    // the rename alert does not run.
    void toggle(DVSuSubNameVC& page, int row) {
        auto shown = cell(page, row);
        // An ASSERT that fails here returns only from this helper; the calling test goes on unless
        // it checks for the failure.
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(driver->tap(shown->btn()));
        settle();
    }
    AlertController* alert() {
        const auto chain = driver->presentedChain();
        // Returns the top of the presented chain only when it is an alert; otherwise it returns
        // null.
        return chain.empty() ? nullptr : dynamic_cast<AlertController*>(chain.back());
    }
    // Types `name` into the open alert and confirms it.
    void confirm(const std::string& name) {
        AlertController* shown = alert();
        ASSERT_NE(shown, nullptr);
        // The alert's shape is checked before typing: one text field, and two actions with cancel
        // first and destructive, so action 1 is the confirm button.
        ASSERT_EQ(shown->textFields().size(), 1u);
        EXPECT_EQ(shown->textFields()[0]->placeholder(), "名称不能超过8个字符");
        ASSERT_EQ(shown->actions().size(), 2u);
        EXPECT_EQ(shown->actions()[0].title, "取消");
        EXPECT_EQ(shown->actions()[0].style, AlertActionStyle::Destructive);
        shown->textFields()[0]->setText(name);
        ASSERT_NE(shown->buttonForAction(1), nullptr);
        ASSERT_TRUE(driver->tap(*shown->buttonForAction(1)));
        // Half a second lets the alert close and the request go out.
        driver->advance(0.5);
    }

    std::mutex listMutex;
    Value list;
};

}  // namespace

// Each row shows its name and (for the last used) the mark; its arrow opens only that row from 66
// to 96 with role, level and server, and closes it again. The toggle sends nothing.
TEST_F(SubAccountsTest, TheArrowOpensOneRowFrom66To96WithItsRole) {
    DVSuSubNameVC& page = open();
    // The list request carries only the session's fields, with no page code.
    EXPECT_EQ(server.received(DVPath::kMySubAccounts).back().parameters,
              Value::dictionary({{"username", "alice"}, {"gid", "g7"}, {"cpsId", "ch3"}, {"appid", "a9"}}));
    EXPECT_EQ(page.title(), "小号管理");
    EXPECT_EQ(page.nameL().text(), "alice");
    EXPECT_NE(page.iconView().image(), nullptr) << "the placeholder without an avatar";
    ASSERT_EQ(page.tableView().numberOfRows(0), 3);
    const struct {
        const char* name;
        bool last;
    } rows[] = {{"主号", true}, {"打野号", false}, {"😀小号", false}};
    // Every row starts closed: role lines hidden, arrow unselected and 10 from the bottom, height
    // 66.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto shown = cell(page, row);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->nameL().text(), rows[row].name);
        EXPECT_EQ(shown->lastL().isHidden(), !rows[row].last);
        EXPECT_TRUE(shown->titlesView().isHidden());
        EXPECT_FALSE(shown->btn().isSelected());
        EXPECT_EQ(shown->btnBottom(), 10);
        EXPECT_EQ(height(page, row), 66);
    }
    // Counts every request so far, so that the end of the test can show that toggling sent
    // nothing.
    const std::size_t requests = server.received().size();

    // Opening row 1 leaves rows 0 and 2 at their closed height.
    toggle(page, 1);
    EXPECT_EQ(height(page, 0), 66);
    EXPECT_EQ(height(page, 1), 96);
    EXPECT_EQ(height(page, 2), 66);
    auto opened = cell(page, 1);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->btn().isSelected());
    // The arrow moves up from 10 to 40 from the bottom, the same 30 by which the row grew from 66
    // to 96.
    EXPECT_EQ(opened->btnBottom(), 40);
    EXPECT_FALSE(opened->titlesView().isHidden());
    // The open row shows the role, level and zone from that row's entry, each behind its label.
    EXPECT_EQ(opened->roleL().text(), "角色名：夜行者");
    EXPECT_EQ(opened->levelL().text(), "等级：36");
    EXPECT_EQ(opened->serverL().text(), "区服：双线1服");
    // The open arrow is the closed one turned a quarter: its width is the other's height.
    ImagePtr closed = opened->btn().image(Normal), open = opened->btn().image(Selected);
    ASSERT_TRUE(closed && open);
    EXPECT_EQ(open->size().width, closed->size().height);
    EXPECT_NE(open, closed);
    EXPECT_EQ(alert(), nullptr) << "the toggle is not a row tap";
    driver->advance(1);
    ASSERT_TRUE(driver->writePng(artifact("sdk-user-centre-sub-accounts.png")));

    toggle(page, 1);
    EXPECT_EQ(height(page, 1), 66);
    EXPECT_TRUE(cell(page, 1)->titlesView().isHidden());
    EXPECT_EQ(server.received().size(), requests);
}

// Names of 1 to 8 UTF-16 units are sent; others are refused here. Add answers under "code" (a
// refusal shows "小号" and the message), rename under "a" (a refusal shows "b"); a success of
// either fetches the list again and every row comes back closed, anything else leaves the list
// (and the open row) as it was.
TEST_F(SubAccountsTest, AddAndRenameSendValidNamesAndReloadClosedOnSuccess) {
    DVSuSubNameVC& page = open();
    enum Action { Add, Rename };
    const Value lost = Value::null();  // no reply
    const struct {
        const char* what;
        Action action;
        const char* name;
        Value reply;  // null: the server is out of reach
        bool sent;  // reaches the server
        const char* toast;  // nullptr: none
        bool reloads;
    } cases[] = {
        {"add, 8 units", Add, "一二三四五六七八", Value::dictionary({{"code", 1}, {"msg", "ok"}}), true, nullptr, true},
        {"add, 9 units", Add, "一二三四五六七八九", lost, false, "请输入有效字符", false},
        {"add, empty", Add, "", lost, false, "请输入有效字符", false},
        {"add, 4 pairs", Add, "😀😀😀😀", Value::dictionary({{"code", 0}, {"msg", "数量已达上限"}}), true,
         "小号数量已达上限", false},
        {"add, 4 pairs and 1", Add, "😀😀😀😀a", lost, false, "请输入有效字符", false},
        {"add, rename's key", Add, "号", Value::dictionary({{"a", 1}, {"msg", "?"}}), true, "小号?", false},
        {"add, lost", Add, "号", lost, false, "服务器错误", false},
        {"rename", Rename, "辅助号", Value::dictionary({{"a", 1}, {"b", "ok"}}), true, nullptr, true},
        {"rename, 9 units", Rename, "abcdefghi", lost, false, "请输入有效字符", false},
        {"rename, add's key", Rename, "辅助", Value::dictionary({{"code", 1}, {"b", "昵称已存在"}}), true, "昵称已存在",
         false},
        {"rename, lost", Rename, "辅助", lost, false, "服务器错误", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* path = c.action == Add ? DVPath::kAddSubAccount : DVPath::kRenameSubAccount;
        server.reply(path, c.reply);
        // Row 0 is opened first, so the height check at the end can tell a reload, which brings
        // every row back closed, from no reload.
        toggle(page, 0);
        ASSERT_EQ(height(page, 0), 96);
        // Counts before the action, so each case checks only its own add or rename request and
        // list reload.
        const std::size_t sentBefore = server.count(path), listsBefore = lists();

        if (c.action == Add) {
            ASSERT_TRUE(driver->tap(page.addBtn()));
        } else {
            // A rename starts from a tap on row 1 itself; the request then names that row's
            // account under xiaohao.
            page.didSelectRow(page.tableView(), {0, 1});
        }
        driver->advance(0.5);
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->title(), c.action == Add ? "添加新小号" : "修改小号昵称");
        // No reply: the server is out of reach when the request goes.
        serverReachable(!c.reply.isNull());
        confirm(c.name);
        if (c.sent) {
            ASSERT_TRUE(pumpUntil([&] { return server.count(path) == sentBefore + 1; }));
        }
        if (c.reloads) {
            ASSERT_TRUE(pumpUntil([&] { return lists() == listsBefore + 1; }));
        }
        if (c.toast) {
            EXPECT_TRUE(pumpUntil([&] { return toastShows(c.toast); }, 5));
        }
        settle();
        // Points back at the server before the checks and the next case.
        serverReachable(true);
        EXPECT_EQ(server.count(path), sentBefore + (c.sent ? 1 : 0));
        EXPECT_EQ(lists(), listsBefore + (c.reloads ? 1 : 0));
        // No progress indicator is left on the page, whatever the outcome.
        EXPECT_EQ(ProgressHUD::forView(page.view()), nullptr);
        if (c.sent && c.action == Add) {
            // Add sends single-letter keys with the name under x, while rename sends named keys
            // with the name under nickname.
            EXPECT_EQ(server.received(path).back().parameters,
                      Value::dictionary({{"z", "alice"}, {"c", "g7"}, {"e", "ch3"}, {"f", "a9"}, {"x", c.name}}));
        } else if (c.sent) {
            EXPECT_EQ(server.received(path).back().parameters, Value::dictionary({{"username", "alice"},
                                                                                  {"gid", "g7"},
                                                                                  {"appid", "a9"},
                                                                                  {"xiaohao", "alice-2"},
                                                                                  {"nickname", c.name}}));
        }
        // After a reload row 0 is back at 66; otherwise it is still open, and it is closed by hand
        // so the next case starts the same way.
        EXPECT_EQ(height(page, 0), c.reloads ? 66 : 96);
        if (!c.reloads) {
            toggle(page, 0);
        }
        // Three seconds pass before the next case, so this case's toast has time to go before the
        // next toast check.
        driver->advance(3);
    }
}

// A list refused or lost leaves the rows there are; a lost one says so.
TEST_F(SubAccountsTest, AFailedReloadKeepsTheRows) {
    DVSuSubNameVC& page = open();
    // A reply with a = 0 is a refusal; the three rows from SetUp stay.
    server.reply(DVPath::kMySubAccounts, Value::dictionary({{"a", 0}, {"b", "no"}}));
    page.loadData();
    // A count of 2 means the list request sent on opening plus this reload.
    ASSERT_TRUE(pumpUntil([&] { return lists() == 2; }));
    settle();
    EXPECT_EQ(page.tableView().numberOfRows(0), 3);
    // Then the list cannot be reached at all, which is told as a server error.
    serverReachable(false);
    page.loadData();
    EXPECT_TRUE(pumpUntil([&] { return toastShows("服务器错误"); }, 5));
    serverReachable(true);
    EXPECT_EQ(page.tableView().numberOfRows(0), 3);
}

// A list whose entries are not of their types is told as a lost request is; the rows stay.
TEST_F(SubAccountsTest, AListOfTheWrongShapeIsAServerErrorThatKeepsTheRows) {
    DVSuSubNameVC& page = open();
    const Value good = sub("新号", "alice-4", false, "剑客");
    using tavix::test::withMember;
    const struct {
        const char* name;
        Value list;
    } cases[] = {
        {"list an object", Value::dictionary({{"0", good}})},
        {"an entry a text", Value::array({good, Value("alice-5")})},
        {"a nickname a list", Value::array({withMember(good, {"nickname"}, Value::array({"新号"}))})},
        {"a level an object", Value::array({withMember(good, {"rolelevel"}, Value::dictionary({}))})},
        {"a last-used mark a boolean", Value::array({withMember(good, {"lasttime"}, Value(true))})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each broken list comes inside a reply that is otherwise a success, so only the list's
        // shape can cause the error.
        server.reply(DVPath::kMySubAccounts, Value::dictionary({{"a", 1}, {"b", "ok"}, {"c", c.list}}));
        page.loadData();
        ASSERT_TRUE(pumpUntil([&] { return toastShows("服务器错误"); }, 5));
        // The three rows from SetUp are kept in both the data source and the table.
        EXPECT_EQ(page.dataSource().size(), 3u);
        EXPECT_EQ(page.tableView().numberOfRows(0), 3);
        driver->advance(3);
    }
}

// The demo server keeps one list per account: what the page adds and renames is what the login
// chooser offers.
TEST_F(SubAccountsTest, TheDemoListIsTheLoginChoosersList) {
    tavix::demo::DemoPlatform demo(server);
    // Setting the user name to demo01 makes the page ask for the demo server's list for that
    // account, which holds one entry.
    ShareVale::sharedInstance()->setUserName(Value("demo01"));
    DVSuSubNameVC& page = open();
    ASSERT_EQ(page.tableView().numberOfRows(0), 1);
    toggle(page, 0);
    EXPECT_EQ(cell(page, 0)->roleL().text(), "角色名：星海旅人");

    ASSERT_TRUE(driver->tap(page.addBtn()));
    driver->advance(0.5);
    confirm("打野号");
    // After a successful add, the page reloads and shows the new account as a second row.
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource().size() == 2; }));
    settle();
    page.didSelectRow(page.tableView(), {0, 1});
    driver->advance(0.5);
    confirm("辅助号");
    ASSERT_TRUE(pumpUntil([&] { return page.dataSource()[1].nickname == "辅助号"; }));
    // The demo server now holds the renamed entry after the first one, in the same order the page
    // shows.
    EXPECT_EQ(demo.subAccountsOf("demo01"), (std::vector<std::string>{"主号", "辅助号"}));
}

namespace {

// The page as the Mine page opens it, on a logged-in session with an avatar.
class SubAccountsFromMineTest : public UserCentreTest {};

}  // namespace

// The 小号管理 row pushes the page with the account's avatar; its log-out is the Mine page's: the
// game hears ("注销", "-9") once and the user centre closes.
TEST_F(SubAccountsFromMineTest, ItsLogOutReachesTheGameOnce) {
    // The avatar path is on the fake server itself.
    const std::string avatar = server.origin() + "/pics/none.png";
    server.reply(DVPath::kUserHome,
                 Value::dictionary({{"a", 1},
                                    {"b", "ok"},
                                    {"c", Value::dictionary({{"uinfo", Value::dictionary({{"avatar", avatar},
                                                                                          {"user_login", "alice"},
                                                                                          {"money", "0"}})}})}}));
    // This list reply has a = 1 and rows under c but no b message, and the page still shows its
    // one row.
    server.reply(DVPath::kMySubAccounts,
                 Value::dictionary({{"a", 1}, {"c", Value::array({sub("主号", "alice", true, "星海旅人")})}}));
    DVSuUserVC* mine = openMinePage();
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(driver->tap(*mine->scene().subRow));
    driver->advance(1);
    auto* stack = mine->navigationController();
    ASSERT_NE(stack, nullptr);
    auto* page = dynamic_cast<DVSuSubNameVC*>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    // The page gets the avatar URL that the Mine page read from the user home reply.
    EXPECT_EQ(page->iconUrl(), avatar);
    ASSERT_TRUE(pumpUntil([&] { return page->dataSource().size() == 1; }));
    settle();
    ASSERT_TRUE(driver->tap(page->logoutBtn()));
    driver->advance(1);
    // The game hears exactly one pair, ("注销", "-9").
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    // The whole user centre closes, leaving only the root in the presented chain.
    EXPECT_EQ(driver->presentedChain().size(), 1u);
}
