#include <gtest/gtest.h>

#include "platform_sdk/views/DVLoginRzView.h"
#include "platform_sdk/views/DVNoticeVC.h"
#include "platform_sdk/views/DVSubView.h"
#include "tests/platform_sdk/views/LoginScreenFixture.h"

using oskit::Value;

namespace {

// Depth-first and pre-order: the root is tested first, and the first match found is returned, or
// null when there is none.
template <typename Found>
Found* find(oskit::ui::View& root) {
    if (auto* found = dynamic_cast<Found*>(&root)) {
        return found;
    }
    for (const auto& child : root.subviews()) {
        if (Found* found = find<Found>(*child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// The login road with the real steps of the platform SDK: real-name form, notice and chooser, as
// the product runs them; the game gets the chosen sub-account. Pictures of each step are kept.
TEST_F(LoginScreenTest, ChainThroughTheRealStepScreens) {
    DVLoginLinks& links = DVLoginLinks::shared();
    // A copy of the defaults supplies the real factories; notice is wrapped so the test can keep
    // the controller it makes.
    const DVLoginLinks defaults = DVLoginLinks::defaults();
    links.realNameForm = defaults.realNameForm;
    std::shared_ptr<DVNoticeVC> noticeVC;
    links.notice = [&](const std::string& content, DVLoginLinks::Block closed) {
        // dynamic_pointer_cast gives null when the made controller is not a DVNoticeVC, and the
        // wait below would then never end.
        auto made = defaults.notice(content, std::move(closed));
        noticeVC = std::dynamic_pointer_cast<DVNoticeVC>(made);
        return made;
    };
    links.chooser = defaults.chooser;
    links.floatingButton = defaults.floatingButton;
    // rz "1" sends the chain through the real-name form after the pause.
    server.reply("login/dologin", loginReply("alice", "1"));
    server.reply("login/idcheck", Value::dictionary({{"z", 1}, {"b", "认证成功"}, {"frz", 1}, {"nrz", "1"}}));
    server.reply("Sdkmsg/getmsg", notice(Value("今日22:00停服维护，请提前下线。"), 1, 12));
    // Two sub-accounts; the second is the one picked below.
    const Value accounts = Value::array(
        {Value::dictionary({{"id", 501}, {"nickname", "小号一"}, {"username", "alice-sub1"}, {"sign", "s1"},
                            {"login_time", "1700000111"}, {"lasttime", 0}}),
         Value::dictionary({{"id", 502}, {"nickname", "小号二"}, {"username", "alice-sub2"}, {"sign", "sub-sign"},
                            {"login_time", "1700000555"}, {"lasttime", 1}})});
    server.reply("loginxiao/xiaohao", Value::dictionary({{"data", accounts}, {"headimage", ""}, {"msg", "ok"}}));
    server.reply("Index/adddllog", Value::dictionary({{"a", 1}, {"b", "ok"}}));
    open();
    screen->pwdLoginWithName("alice", "secret-pw-1");
    // The login data must be in before advancing 1.1 s, past the one-second pause.
    ASSERT_TRUE(pumpUntil([&] { return !screen->loginData().userName.isAbsent(); }));
    advance(1.1);

    auto* form = find<DVLoginRzView>(screen->loginView());
    ASSERT_TRUE(form);
    ASSERT_TRUE(oskit::writePng(artifact("sdk-login-realname.png"), screen->captureImageFromView()));
    form->nameF().setText("张三");
    form->codeF().setText("110101199003070011");
    // The commit sends the verification, and its reply leads on to the notice request.
    form->doCommit();
    ASSERT_TRUE(waitForRequest("Sdkmsg/getmsg"));
    ASSERT_TRUE(pumpUntil([&] { return noticeVC != nullptr; }));
    settle();
    EXPECT_TRUE(noticeVC->view().isDescendantOf(screen->view()));
    ASSERT_TRUE(oskit::writePng(artifact("sdk-login-notice.png"), screen->captureImageFromView()));
    EXPECT_EQ(noticeVC->textView().text(), "今日22:00停服维护，请提前下线。");
    // Closing the notice takes its view off the window, after which the chooser is found on the
    // card.
    noticeVC->doCloseBtnClick();
    EXPECT_FALSE(noticeVC->view().superview());

    auto* chooser = find<DVSubView>(screen->loginView());
    ASSERT_TRUE(chooser);
    // The chooser fills its list from the sub-account reply asynchronously, so the test waits for
    // both entries.
    ASSERT_TRUE(pumpUntil([&] { return chooser->dataSource().size() == 2; }));
    settle();
    ASSERT_TRUE(oskit::writePng(artifact("sdk-login-chooser.png"), screen->captureImageFromView()));
    // Picks the second entry; the values handed back are that entry's, not the platform login's.
    chooser->checkLoginDataWithModel(chooser->dataSource()[1]);
    ASSERT_TRUE(pumpUntil([&] { return ShareVale::sharedInstance()->subUserName() == Value("alice-sub2"); }));
    advance(0.4);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].values, (std::vector<std::string>{"1700000555", "alice-sub2", "sub-sign", "1"}));

    // The floating button is up with its online-time timer and the window's failure block.
    EXPECT_FALSE(QZNHelperBtn::isHidden());
    EXPECT_TRUE(QZNHelperBtn::shared().isTimerRunning());
    // The button keeps the platform login's name, not the sub-account's.
    EXPECT_EQ(QZNHelperBtn::shared().loginData().userName, Value("alice"));
    ASSERT_TRUE(QZNHelperBtn::shared().failedBlock());
    // The kept block passes its arguments through to the window's failure block, which records
    // them in outcomes.
    QZNHelperBtn::shared().failedBlock()("注销", "-9");
    EXPECT_EQ(outcomes.back().values, (std::vector<std::string>{"注销", "-9"}));
}
