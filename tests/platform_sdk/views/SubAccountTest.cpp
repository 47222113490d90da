/*
 * Exercises the sub-account chooser on the login card: loading the list, choosing an entry, and
 * adding one through an alert. SetUp builds the chooser from its nib and hands it the root
 * controller, so its alerts are presented there. It also records every model passed to the login
 * callback and every logout. load installs a list reply, asks the chooser to load and waits for
 * exactly that request; loadTwo supplies two entries with the first marked as last used. Results
 * are read back from the chooser's data source, the visible text, the presented alert and the
 * progress HUD.
 */
#include <gtest/gtest.h>

#include "oskit/ui/AlertController.h"
#include "oskit/ui/ProgressHUD.h"
#include "oskit/ui/TextField.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/views/DVSubView.h"
#include "platform_sdk/views/DVSubViewCell.h"
#include "tests/platform_sdk/views/StepViewsFixture.h"
#include "tests/support/ValueEdit.h"

using oskit::Value;

// The sub-account chooser on the login card, as the login window puts it there.
class SubAccountTest : public StepViewsTest {
protected:
    void SetUp() override {
        StepViewsTest::SetUp();
        chooser = std::static_pointer_cast<DVSubView>(UIViewExtension::ViewFromXib(DVSubView::kNibName));
        ASSERT_TRUE(chooser);
        // Alerts come up on root, which is where alert() looks for them.
        chooser->setMyVC(root);
        chooser->setLoginBlock([this](const DVSubViewModel& model) { chosen.push_back(model); });
        chooser->setLogoutBlock([this] { ++logouts; });
        card->addSubview(chooser);
    }

    // The sign is the username with a "sign-" prefix, and lasttime is "1" only for the entry
    // marked as last used.
    static Value sub(int id, const char* nickname, const char* username, bool last = false) {
        return Value::dictionary({{"id", id},
                                  {"nickname", nickname},
                                  {"username", username},
                                  {"sign", std::string("sign-") + username},
                                  {"login_time", "1765600000"},
                                  {"lasttime", last ? "1" : "0"}});
    }
    void load(const Value& reply) {
        // Counting first makes answered wait for this load's own request rather than an earlier
        // one.
        const std::size_t before = server.count(DVPath::kLoginSubAccounts);
        server.reply(DVPath::kLoginSubAccounts, reply);
        chooser->loadData();
        answered(DVPath::kLoginSubAccounts, before + 1);
    }
    void loadTwo() {
        // The head image URL points at the fake server, so the chooser's image load stays local.
        load(Value::dictionary({{"data", Value::array({sub(11, "小号一", "alice_1", true), sub(12, "打金号", "alice_2")})},
                                {"headimage", server.origin() + "/head.png"},
                                {"msg", "ok"}}));
    }
    oskit::ui::AlertController* alert() const {
        // This returns null when nothing is presented or when what is presented is not an alert.
        return dynamic_cast<oskit::ui::AlertController*>(root->presentedViewController());
    }
    DVSubViewCell* cellShowing(const std::string& nickname) const {
        oskit::ui::View* label = driver->findText(nickname);
        // Walks up from the found label to the cell holding it. It returns null when the text is
        // not on screen or sits outside any cell.
        for (oskit::ui::View* view = label; view; view = view->superview()) {
            if (auto* cell = dynamic_cast<DVSubViewCell*>(view)) {
                return cell;
            }
        }
        return nullptr;
    }

    std::shared_ptr<DVSubView> chooser;
    std::vector<DVSubViewModel> chosen;
    int logouts = 0;
};

TEST_F(SubAccountTest, TheListShowsNicknamesAndTheLastUsedMark) {
    loadTwo();
    EXPECT_EQ(sent(DVPath::kLoginSubAccounts),
              Value::dictionary({{"z", "alice"}, {"c", "g7"}, {"e", "ch3"}, {"f", "a9"}, {"t", "ios"}}));
    EXPECT_TRUE(shows("alice"));
    ASSERT_EQ(chooser->dataSource().size(), 2u);
    EXPECT_EQ(chooser->tableView().rowHeight(), 55);
    DVSubViewCell* first = cellShowing("小号一");
    DVSubViewCell* second = cellShowing("打金号");
    ASSERT_TRUE(first && second) << tree();
    // Only the entry with lasttime "1" shows its mark.
    EXPECT_FALSE(first->lastL().isHidden());
    EXPECT_TRUE(second->lastL().isHidden());
    ASSERT_TRUE(driver->writePng(artifact("sdk-sub-accounts.png"), 2.0));
}

TEST_F(SubAccountTest, AnAccountWithoutSubAccountsGetsThePlaceholderAndTheMessage) {
    loadTwo();
    // One case has an empty list; the other has no data member at all.
    for (const Value& data : {Value::array({}), Value()}) {
        Value reply = Value::dictionary({{"msg", "暂无小号，请先添加"}, {"headimage", "x"}});
        // An absent value means the data key is left out of the reply.
        if (!data.isAbsent()) {
            reply.set("data", data);
        }
        load(reply);
        EXPECT_TRUE(shows("暂无小号，请先添加")) << tree();
        // The placeholder image is set and the server message is shown, while the two entries
        // loaded before remain.
        EXPECT_TRUE(chooser->iconView().image());
        // The list stays as it was.
        EXPECT_EQ(chooser->dataSource().size(), 2u);
        // Lets the message toast go before the next case.
        driver->advance(3);
    }
    // The add button still works.
    driver->tap(chooser->addBtn());
    // The add alert still comes up after the empty replies.
    ASSERT_TRUE(alert());
}

TEST_F(SubAccountTest, TheChosenSubAccountReachesTheCallerAfterTheServerAcceptsIt) {
    loadTwo();
    // The reply is held for 0.4 seconds, so the HUD and the stored nickname can be checked before
    // the server answers.
    server.stall(DVPath::kSubAccountCheck, 0.4, Value::dictionary({{"a", 1}, {"b", "ok"}}));
    ASSERT_TRUE(driver->tapText("打金号"));
    // Stored before the server confirms.
    EXPECT_EQ(ShareVale::sharedInstance()->xiaohao_nickName, Value("打金号"));
    // The progress HUD stays on the chooser while the check is out.
    EXPECT_TRUE(oskit::ui::ProgressHUD::forView(*chooser));
    EXPECT_TRUE(chosen.empty());
    answered(DVPath::kSubAccountCheck);
    // The callback runs only after the accepting reply is handled.
    ASSERT_TRUE(pumpUntil([&] { return !chosen.empty(); }, 5));

    EXPECT_EQ(sent(DVPath::kSubAccountCheck), Value::dictionary({{"username", "alice"},
                                                                 {"cpsId", "ch3"},
                                                                 {"gid", "g7"},
                                                                 {"xh", "alice_2"},
                                                                 {"login_device", "3"},
                                                                 {"version", "4"},
                                                                 {"imeil", "LIVE-ID"}}));
    ASSERT_EQ(chosen.size(), 1u);
    // Every model field comes from the second entry built by sub.
    EXPECT_EQ(chosen[0].xiaohao_id, Value(12));
    EXPECT_EQ(chosen[0].username, Value("alice_2"));
    EXPECT_EQ(chosen[0].sign, Value("sign-alice_2"));
    EXPECT_EQ(chosen[0].login_time, Value("1765600000"));
    EXPECT_EQ(chosen[0].nickname, Value("打金号"));
    EXPECT_FALSE(oskit::ui::ProgressHUD::forView(*chooser));
    // Accepting removes the HUD and leaves the chooser on the card.
    EXPECT_EQ(chooser->superview(), card.get());
}

TEST_F(SubAccountTest, ARefusedChoiceEndsTheChooserThroughAnAlert) {
    // Both 0 and a negative value count as a refusal; the accepting reply above used 1.
    for (int accepted : {0, -3}) {
        SCOPED_TRACE(accepted);
        // The previous case's refusal took the chooser off the card, so it is put back first.
        card->addSubview(chooser);
        loadTwo();
        server.reply(DVPath::kSubAccountCheck, Value::dictionary({{"a", accepted}, {"b", "该小号已被封禁"}}));
        const std::size_t before = server.count(DVPath::kSubAccountCheck);
        ASSERT_TRUE(driver->tapText("小号一"));
        answered(DVPath::kSubAccountCheck, before + 1);
        ASSERT_TRUE(alert()) << tree();
        EXPECT_EQ(alert()->title(), "提示");
        EXPECT_EQ(alert()->message(), "该小号已被封禁");
        // Confirming the alert removes the chooser, empties its list and calls the logout
        // callback.
        driver->tapText("确定");
        driver->advance(1);
        EXPECT_EQ(chooser->superview(), nullptr);
        EXPECT_TRUE(chooser->dataSource().empty());
        EXPECT_TRUE(chosen.empty());
    }
    // One logout per refused case.
    EXPECT_EQ(logouts, 2);
}

TEST_F(SubAccountTest, AChoiceWithoutAReplyShowsServerError) {
    loadTwo();
    // The connection is dropped, so no reply comes at all.
    server.closeConnection(DVPath::kSubAccountCheck);
    ASSERT_TRUE(driver->tapText("小号一"));
    answered(DVPath::kSubAccountCheck);
    EXPECT_TRUE(pumpUntil([&] { return shows("服务器错误"); }, 5)) << tree();
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(oskit::ui::ProgressHUD::forView(*chooser));
    // With no reply the HUD goes away, nothing is handed on and the chooser stays on the card.
    EXPECT_EQ(chooser->superview(), card.get());
}

TEST_F(SubAccountTest, NamesOfOneToEightUtf16UnitsAreSent) {
    server.reply(DVPath::kAddSubAccount, Value::dictionary({{"code", 0}, {"msg", "名称已存在"}}));
    struct Case {
        const char* name;
        bool sent;
    };
    // Eight CJK characters are eight UTF-16 units and nine are too many, just as nine letters are.
    // A single character is enough.
    const std::vector<Case> cases = {
        {"", false},          {"一二三四五六七八", true}, {"一二三四五六七八九", false},
        {"abcdefgh", true},   {"abcdefghi", false},      {"😀😀😀😀", true},  // four surrogate pairs: 8 units
        {"😀😀😀😀a", false}, {"号", true},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // confirmAddName checks the length before any request is made.
        chooser->confirmAddName(c.name);
        if (c.sent) {
            ++expected;
            // answered waits for the running total, since exactly one request is expected per
            // accepted name.
            answered(DVPath::kAddSubAccount, expected);
            EXPECT_EQ(server.received(DVPath::kAddSubAccount).back().parameters["x"], Value(c.name));
        } else {
            // An empty name gets its own prompt, while a too-long one gets the chooser's name
            // rule.
            EXPECT_TRUE(shows(*c.name ? DVSubView::kNameRule : "请输入有效字符"));
        }
        // Lets the toast go so the next case's check does not see it.
        driver->advance(3);
    }
    loop.runOnce(0.1);
    // A final run catches any request a refused name might still send.
    EXPECT_EQ(server.count(DVPath::kAddSubAccount), expected);
}

TEST_F(SubAccountTest, AddingThroughTheAlertReplacesTheList) {
    loadTwo();
    server.reply(DVPath::kAddSubAccount,
                 Value::dictionary({{"code", 1},
                                    {"data", Value::array({sub(11, "小号一", "alice_1"), sub(12, "打金号", "alice_2"),
                                                           sub(13, "新号", "alice_3")})}}));
    // The add button opens the alert; its single field and two actions are checked before typing.
    driver->tap(chooser->addBtn());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "添加新小号");
    ASSERT_EQ(alert()->textFields().size(), 1u);
    EXPECT_EQ(alert()->textFields()[0]->placeholder(), "名称不能超过8个字符");
    ASSERT_EQ(alert()->actions().size(), 2u);
    EXPECT_EQ(alert()->actions()[0].title, "取消");
    driver->tap(*alert()->textFields()[0]);
    ASSERT_TRUE(driver->keyboard().type("新号"));
    driver->advance(0.5);
    ASSERT_TRUE(driver->writePng(artifact("sdk-sub-account-add.png"), 2.0));
    // Confirming sends the typed name, and the reply with code 1 replaces the list with its three
    // entries.
    driver->tapText("确认");
    answered(DVPath::kAddSubAccount);
    EXPECT_EQ(sent(DVPath::kAddSubAccount), Value::dictionary({{"z", "alice"},
                                                              {"c", "g7"},
                                                              {"e", "ch3"},
                                                              {"f", "a9"},
                                                              {"x", "新号"},
                                                              {"t", "ios"}}));
    ASSERT_EQ(chooser->dataSource().size(), 3u);
    EXPECT_TRUE(shows("新号"));
    EXPECT_FALSE(oskit::ui::ProgressHUD::forView(*chooser));
}

// build/test-artifacts/sdk-sub-account-add-limit.png: the field full at eight characters.
TEST_F(SubAccountTest, TheAddFieldStopsAtEightUtf16Units) {
    loadTwo();
    driver->tap(chooser->addBtn());
    ASSERT_TRUE(alert());
    // A reference to the alert's only field, reused across the cases.
    oskit::ui::TextField& field = *alert()->textFields()[0];
    driver->tap(field);
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Input past eight units is cut, and a surrogate pair that would cross the limit is dropped
    // whole. Seven characters plus a pair would make nine units, while six plus a pair make
    // exactly eight.
    const Case cases[] = {
        {"abcdefghij", "abcdefgh"},
        {"一二三四五六七😀", "一二三四五六七"},  // the pair would make nine units
        {"一二三四五六😀", "一二三四五六😀"},
    };
    for (const Case& c : cases) {
        field.setText("");
        driver->keyboard().type(c.typed);
        EXPECT_EQ(field.text(), c.kept) << c.typed;
    }
    field.setText("");
    // Nine characters are typed and the first eight are kept.
    driver->keyboard().type("我的第二个小号名称");
    EXPECT_EQ(field.text(), "我的第二个小号名");
    driver->advance(0.5);
    ASSERT_TRUE(driver->writePng(artifact("sdk-sub-account-add-limit.png"), 2.0));
}

TEST_F(SubAccountTest, ARefusedAddShowsTheMessageOnTheTopWindowAndKeepsTheList) {
    loadTwo();
    server.reply(DVPath::kAddSubAccount, Value::dictionary({{"code", 0}, {"msg", "小号数量已达上限"}}));
    // addSubNameWithName skips the alert and sends the name directly.
    chooser->addSubNameWithName("三号");
    answered(DVPath::kAddSubAccount);
    // A code of 0 shows the server's message and leaves the list as it was.
    EXPECT_TRUE(shows("小号数量已达上限")) << tree();
    EXPECT_EQ(chooser->dataSource().size(), 2u);
    EXPECT_FALSE(oskit::ui::ProgressHUD::forView(*chooser));
}

// Sub-accounts whose members are not of their types are no list: the chooser keeps the one it
// shows (a list reply is dropped as a lost one is, an add reply is told as a server error), and a
// game is never handed a half-read sub-account.
TEST_F(SubAccountTest, AListWithAMemberOfTheWrongTypeIsRefused) {
    loadTwo();
    using tavix::test::withMember;
    // A valid entry, from which each case below breaks one part of the reply's structure.
    const Value good = sub(13, "新号", "alice_3");
    const struct {
        const char* name;
        Value data;
    } cases[] = {
        {"list an object", Value::dictionary({{"0", good}})},
        {"list a text", Value("alice_3")},
        {"an entry a text", Value::array({good, Value("alice_4")})},
        {"an id a list", Value::array({withMember(good, {"id"}, Value::array({13}))})},
        {"a nickname an object", Value::array({withMember(good, {"nickname"}, Value::dictionary({}))})},
        {"a sign a list", Value::array({withMember(good, {"sign"}, Value::array({"s"}))})},
        {"a last-used mark a boolean", Value::array({withMember(good, {"lasttime"}, Value(true))})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list reply is dropped outright, so neither its message nor its entry appears.
        load(Value::dictionary({{"data", c.data}, {"headimage", "x"}, {"msg", "暂无小号"}}));
        // The add reply carries the same bad data and ends in the server error toast.
        server.reply(DVPath::kAddSubAccount, Value::dictionary({{"code", 1}, {"data", c.data}}));
        const std::size_t adds = server.count(DVPath::kAddSubAccount);
        chooser->addSubNameWithName("新号");
        answered(DVPath::kAddSubAccount, adds + 1);
        ASSERT_TRUE(pumpUntil([&] { return shows("服务器错误"); }, 5)) << tree();
        EXPECT_FALSE(shows("暂无小号"));
        EXPECT_FALSE(shows("新号"));
        // The two entries from loadTwo survive every case.
        EXPECT_EQ(chooser->dataSource().size(), 2u);
        EXPECT_FALSE(oskit::ui::ProgressHUD::forView(*chooser));
        // Lets the error toast go before the next case.
        driver->advance(3);
    }
    // The avatar URL too.
    load(Value::dictionary({{"data", Value::array({good})}, {"headimage", Value::array({"x"})}}));
    // A valid list with a head image of the wrong type is dropped whole.
    EXPECT_EQ(chooser->dataSource().size(), 2u);
}
