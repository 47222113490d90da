/*
 * Tests the notice controller in two parts. The first is a case table for the rule that decides
 * whether a notice is shown, given the response's status, content and id and the id stored from
 * before. The second is a set of fixture tests on the controller's view: its text can't be edited,
 * a long text scrolls to its end when dragged, and the close button calls the hidden block only
 * when one is set.
 */
#include <gtest/gtest.h>

#include "platform_sdk/views/DVNoticeVC.h"
#include "tests/platform_sdk/views/StepViewsFixture.h"

using oskit::Value;

namespace {

// Wraps the case's data in the code, msg and data dictionary that responseWithDic reads, so each
// case only has to give the data part.
GetNotice noticeOf(const Value& data) {
    return GetNotice::responseWithDic(Value::dictionary({{"code", 1}, {"msg", "ok"}, {"data", data}}));
}

}  // namespace

TEST(NoticeRule, ShownForANewIdOrAStatusOfOneButNeverForNullContent) {
    struct Case {
        const char* what;
        Value data;
        Value stored;
        bool shown;
    };
    const Value null = Value::null();
    // Per the table, a stored 7 matches an id of 7 or "7" in either type and hides the notice,
    // status 1 or "1" shows it anyway, null content always hides it, a missing content key does
    // not, and with nothing stored a notice shows only if it has an id.
    const std::vector<Case> cases = {
        {"new id", Value::dictionary({{"status", 0}, {"content", "维护公告"}, {"id", 8}}), Value("7"), true},
        {"same id", Value::dictionary({{"status", 0}, {"content", "维护公告"}, {"id", 7}}), Value("7"), false},
        {"same id as text", Value::dictionary({{"status", "0"}, {"content", "x"}, {"id", "7"}}), Value(7), false},
        {"same id, status 1", Value::dictionary({{"status", 1}, {"content", "维护公告"}, {"id", 7}}), Value("7"), true},
        {"status text 1", Value::dictionary({{"status", "1"}, {"content", "x"}, {"id", 7}}), Value("7"), true},
        {"null content, status 1", Value::dictionary({{"status", 1}, {"content", null}, {"id", 9}}), Value("7"), false},
        {"null content, new id", Value::dictionary({{"status", 0}, {"content", null}, {"id", 9}}), Value(), false},
        {"no content counts as empty", Value::dictionary({{"status", 0}, {"id", 9}}), Value("7"), true},
        {"nothing stored yet", Value::dictionary({{"status", 0}, {"content", "x"}, {"id", 1}}), Value(), true},
        {"no id, nothing stored", Value::dictionary({{"status", 0}, {"content", "x"}}), Value(), false},
    };
    for (const Case& c : cases) {
        // The case name goes into the failure message so a failing row can be told apart.
        EXPECT_EQ(DVNoticeVC::shouldShowNotice(noticeOf(c.data), c.stored), c.shown) << c.what;
    }
}

class NoticeTest : public StepViewsTest {};

TEST_F(NoticeTest, TheTextCannotBeEditedAndCloseReportsTheController) {
    auto notice = DVNoticeVC::instantiate();
    ASSERT_TRUE(notice);
    // Both the view and the controller are attached to root, the same pair of links the close
    // block below undoes.
    root->view().addSubview(notice->view().shared_from_this());
    root->addChild(notice);
    notice->textView().setText("亲爱的玩家：\n本服将于今晚 23:00 停机维护两小时，维护期间无法登录。");
    driver->settle();
    EXPECT_FALSE(notice->textView().isEditable());
    // Tapping the text must not start editing, and typed text must have nowhere to go.
    driver->tap(notice->textView());
    EXPECT_FALSE(notice->textView().isEditing());
    EXPECT_FALSE(driver->keyboard().type("x"));
    ASSERT_TRUE(driver->writePng(artifact("sdk-login-notice.png"), 2.0));

    DVNoticeVC* reported = nullptr;
    // The block detaches the controller itself, so the test can check that the close button passes
    // the same controller and that its text is then gone.
    notice->setNoticeHiddenBlock([&](DVNoticeVC& controller) {
        reported = &controller;
        controller.view().removeFromSuperview();
        controller.removeFromParent();
    });
    driver->tap(notice->closeBtn());
    EXPECT_EQ(reported, notice.get());
    EXPECT_FALSE(shows("我知道了"));
}

TEST_F(NoticeTest, ALongNoticeIsReadToItsEndByDragging) {
    auto notice = DVNoticeVC::instantiate();
    root->view().addSubview(notice->view().shared_from_this());
    std::string text;
    // Thirty lines are enough to overflow the view, which the assertion below requires before
    // dragging means anything.
    for (int i = 1; i <= 30; ++i) {
        text += "第" + std::to_string(i) + "条：活动期间每日登录可领取奖励。\n";
    }
    notice->textView().setText(text);
    driver->settle();
    oskit::ui::TextView& view = notice->textView();
    ASSERT_GT(view.maxTextOffsetY(), 0);
    const oskit::ui::Rect frame = driver->frameOf(view);
    // The drag overshoots by 2000 points in 10 steps, so the offset must stop at its maximum.
    driver->drag({frame.midX(), frame.maxY() - 10}, {frame.midX(), frame.minY() - 2000}, 10);
    EXPECT_DOUBLE_EQ(view.textOffsetY(), view.maxTextOffsetY());
    EXPECT_FALSE(view.isEditing());
}

TEST_F(NoticeTest, CloseWithoutABlockDoesNothing) {
    auto notice = DVNoticeVC::instantiate();
    root->view().addSubview(notice->view().shared_from_this());
    driver->settle();
    // With no hidden block set, the tap must leave the notice on screen.
    driver->tap(notice->closeBtn());
    EXPECT_TRUE(shows("我知道了"));
}
