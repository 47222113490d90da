/*
 * Drives the three account pages of the login window and the password-reset form directly, setting
 * their fields, calling their click handlers and reading the toast each view shows. The aim is to
 * pin down the order of field checks, the SMS code buttons' countdown, the reset request's
 * outcomes and the one-tap name request. Each test starts from the fixture's open(), and time
 * passes only through advance() on the virtual clock. Canned replies are queued on the fixture's
 * server before the action that sends the request, and lastSent() reads back the parameters of the
 * latest request on a path.
 */
#include <gtest/gtest.h>

#include "tests/platform_sdk/views/LoginScreenFixture.h"

using oskit::Value;

namespace {

// One field-check case: the two texts typed into a view's two fields, the agreement box state, and
// the toast expected after the press.
struct Check {
    const char* name;
    const char* first;
    const char* second;
    // Given to the page's protocol button with setSelected before the press, so the handler sees
    // the box as the player left it.
    bool agreed;
    // The toast; empty when the check passes and the texts are handed on.
    const char* toast;
};

}  // namespace

// Each page checks its fields in its own order, in UTF-16 units, and stops at the first failure.
TEST_F(LoginScreenTest, PageChecksStopAtTheFirstFailureWithItsToast) {
    open();
    // One page under test: its view, its two text fields, the handler call that presses its main
    // button, and the checks run on it in order.
    struct PageCase {
        const char* page;
        DVAccountPage* view;
        oskit::ui::TextField* first;
        oskit::ui::TextField* second;
        std::function<void()> press;
        std::vector<Check> checks;
    };
    DVPwdLoginView& pwd = screen->pwdView();
    DVPhoneLoginView& phone = screen->phoneView();
    DVRandomLoginView& random = screen->randomView();
    // The click handlers take a sender button, and the same one is passed to all three pages.
    oskit::ui::Button& any = pwd.protocolBtn();
    // Worked lengths in UTF-16 units: five CJK characters are 5 units and fail the 6-unit minimum
    // even with a password and a ticked box, while three astral characters take 2 units each, 6 in
    // all, and pass. The password page checks the name, then the password, then the box. The phone
    // page checks the box first, then wants exactly 11 characters of number (10 and 12 both fail),
    // then a code. The one-tap page checks the box, then 6 characters each of name and password.
    const PageCase pages[] = {
        {"password",
         &pwd,
         &pwd.nameF(),
         &pwd.pwdF(),
         [&] { pwd.loginBtnClick(any); },
         {{"five characters", "alice", "", false, "用户名不少于6位"},
          {"five CJK characters", "张三李四王", "pw", true, "用户名不少于6位"},
          {"empty password before the box", "alice1", "", false, "请输入密码"},
          {"box last", "alice1", "x", false, "请确认用户协议"},
          {"three astral characters are six units", "𠀀𠀁𠀂", "x", true, ""},
          {"all good", "alice1", "x", true, ""}}},
        {"phone",
         &phone,
         &phone.phoneF(),
         &phone.codeF(),
         [&] { phone.loginBtnClick(any); },
         {{"box first, even when empty", "", "", false, "请确认用户协议"},
          {"ten digits", "1380013800", "", true, "请检查手机号"},
          {"twelve digits", "138001380001", "1", true, "请检查手机号"},
          {"no code", "13800138000", "", true, "输入验证码"},
          {"all good", "13800138000", "1234", true, ""}}},
        {"one-tap",
         &random,
         &random.nameF(),
         &random.pwdF(),
         [&] { random.doLoginBtnClick(any); },
         {{"box first", "", "", false, "请确认用户协议"},
          {"short name", "dv881", "123456", true, "用户名不少于6位"},
          {"short password", "dv8812", "12345", true, "密码不能少于6位"},
          {"all good", "dv8812", "123456", true, ""}}},
    };
    for (const PageCase& page : pages) {
        std::vector<std::pair<std::string, std::string>> handed;
        // Replaces the page's login hand-off with a recorder, so a passing check shows up as one
        // (first, second) pair in this page's vector rather than as a network login.
        page.view->setLoginBlock(
            [&](const std::string& first, const std::string& second) { handed.emplace_back(first, second); });
        for (const Check& check : page.checks) {
            SCOPED_TRACE(std::string(page.page) + ": " + check.name);
            // Emptied for each check so a pair left by an earlier passing check cannot satisfy
            // this one.
            handed.clear();
            advance(3);  // the last toast is gone
            page.first->setText(check.first);
            page.second->setText(check.second);
            // The box is set directly rather than tapped, so its state does not depend on what it
            // was before.
            page.view->protocolBtn().setSelected(check.agreed);
            page.press();
            // toastIn returns an empty string when no toast is present, so an empty expected toast
            // also asserts that no toast appeared.
            EXPECT_EQ(toastIn(*page.view), check.toast);
            // A non-empty toast means the check fails, and then nothing may be handed on.
            if (*check.toast) {
                EXPECT_TRUE(handed.empty());
            } else {
                // ASSERT stops this check before handed[0] is read when no pair arrived.
                ASSERT_EQ(handed.size(), 1u);
                EXPECT_EQ(handed[0], std::make_pair(std::string(check.first), std::string(check.second)));
            }
        }
    }
    // Nothing was sent by the pages themselves.
    EXPECT_EQ(server.count("login/dologin"), 0u);
    EXPECT_EQ(server.count("Login/telregister"), 0u);
    EXPECT_EQ(server.count("login/register"), 0u);
}

// The reset form checks the number (10 digits fail), then a 6-character password, then the code;
// each case passes the checks before the one it targets.
TEST_F(LoginScreenTest, ForgotPasswordChecks) {
    open();
    // Opens the reset form, which forgetView() then returns.
    screen->pwdView().forgetPwd(screen->pwdView().protocolBtn());
    DVSuForgetView& form = *screen->pwdView().forgetView();
    const Check checks[] = {
        {"ten digits", "1380013800", "123456", true, "请输入正确的手机号"},
        {"short password", "13800138000", "12345", true, "密码不少于6位"},
        {"no code", "13800138000", "123456", true, "请输入验证码"},
    };
    oskit::ui::Button& any = screen->pwdView().protocolBtn();
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        advance(3);
        form.numF().setText(check.first);
        form.pwdF().setText(check.second);
        // The code field is emptied every time, so the third case reaches the code check and no
        // case depends on a code left from before.
        form.codeF().setText("");
        form.doCommit(any);
        EXPECT_EQ(toastIn(form), check.toast);
    }
    // Lets any request in flight land, so a count of zero shows that no reset request went out,
    // not merely that one is still pending.
    settle();
    EXPECT_EQ(server.count("Sdkhome/forgetpassword"), 0u);
}

// The code buttons: the phone page needs 11 characters, the reset form sends what it has; a sent
// code counts 30 s down, a refusal gives the button back at once.
TEST_F(LoginScreenTest, SmsCodeButtonsCountDown) {
    open();
    DVPhoneLoginView& phone = screen->phoneView();
    // Both numbers fail before any request, so the phone page wants exactly 11 characters.
    for (const char* number : {"1380013800", "138001380001"}) {
        advance(3);
        phone.phoneF().setText(number);
        phone.getCode(phone.codeBtn());
        EXPECT_EQ(toastIn(phone), "请检查手机号");
    }
    settle();
    EXPECT_EQ(server.count("Sdkhome/yzm"), 0u);

    // A reply with a = 1 is taken as sent, which starts the countdown.
    server.reply("Sdkhome/yzm", Value::dictionary({{"a", 1}, {"b", "ok"}}));
    phone.phoneF().setText("13800138000");
    phone.getCode(phone.codeBtn());
    // The request completes asynchronously, so the test pumps until the reply has started the
    // countdown.
    ASSERT_TRUE(pumpUntil([&] { return phone.codeBtn().isCounting(); }));
    const Value sent = lastSent("Sdkhome/yzm");
    EXPECT_EQ(sent["sj"], Value("13800138000"));
    // The phone page sends an empty user name and type "8"; the reset form below sends type "5".
    EXPECT_EQ(sent["username"], Value(""));
    EXPECT_EQ(sent["type"], Value("8"));
    EXPECT_EQ(toastIn(phone), "验证码已发送");
    // Worked countdown: the title starts at 30 with the button disabled, reads 29 after 1 s and 1
    // after 28 more. At the 30th second it changes to the retry title and the button is enabled
    // again.
    EXPECT_EQ(phone.codeBtn().currentTitle(), "剩余30秒");
    EXPECT_FALSE(phone.codeBtn().isEnabled());
    advance(1);
    EXPECT_EQ(phone.codeBtn().currentTitle(), "剩余29秒");
    advance(28);
    EXPECT_EQ(phone.codeBtn().currentTitle(), "剩余1秒");
    advance(1);
    EXPECT_EQ(phone.codeBtn().currentTitle(), "重新获取");
    EXPECT_TRUE(phone.codeBtn().isEnabled());

    // The reset form sends whatever the field holds, as type 5; a refusal resets the button.
    server.reply("Sdkhome/yzm", Value::dictionary({{"a", 0}, {"b", "发送太频繁"}}));
    // The phone page's code button is only the sender here.
    screen->pwdView().forgetPwd(phone.codeBtn());
    DVSuForgetView& form = *screen->pwdView().forgetView();
    // A three-digit number: the reset form's code button sends it without a length check.
    form.numF().setText("123");
    form.doSendCode(form.codeBtn());
    // Count 2 because the phone page's request was the first one on this path.
    ASSERT_TRUE(waitForRequest("Sdkhome/yzm", 2));
    settle();
    EXPECT_EQ(lastSent("Sdkhome/yzm")["sj"], Value("123"));
    EXPECT_EQ(lastSent("Sdkhome/yzm")["type"], Value("5"));
    // With a = 0 the server's text is toasted, and the button goes back to its first title,
    // enabled and not counting, without a countdown.
    ASSERT_TRUE(pumpUntil([&] { return toastIn(form) == "发送太频繁"; }));
    EXPECT_EQ(form.codeBtn().currentTitle(), "获取验证码");
    EXPECT_TRUE(form.codeBtn().isEnabled());
    EXPECT_FALSE(form.codeBtn().isCounting());
}

TEST_F(LoginScreenTest, PasswordResetClosesOnlyWhenAccepted) {
    open();
    screen->pwdView().forgetPwd(screen->pwdView().protocolBtn());
    DVSuForgetView& form = *screen->pwdView().forgetView();
    // All three fields are valid, so each commit passes the field checks and reaches the server.
    auto fill = [&] {
        form.numF().setText("13800138000");
        form.pwdF().setText("new-pw-99");
        form.codeF().setText("4321");
    };
    oskit::ui::Button& any = form.codeBtn();

    // a = 0 is a refusal: its text is toasted and the form must stay open.
    server.reply("Sdkhome/forgetpassword", Value::dictionary({{"a", 0}, {"b", "验证码错误"}}));
    fill();
    form.doCommit(any);
    ASSERT_TRUE(pumpUntil([&] { return toastIn(form) == "验证码错误"; }));
    // The reset request names its parameters phone, yzm and password.
    const Value sent = lastSent("Sdkhome/forgetpassword");
    EXPECT_EQ(sent["phone"], Value("13800138000"));
    EXPECT_EQ(sent["yzm"], Value("4321"));
    EXPECT_EQ(sent["password"], Value("new-pw-99"));
    // A second later the form is still on the card and keeps the typed number, so the player can
    // correct the code.
    advance(1);
    EXPECT_TRUE(form.isDescendantOf(screen->loginView()));
    EXPECT_EQ(form.numF().text(), "13800138000");

    // Lets the last toast go so the next wait sees a new one.
    advance(3);
    // A closed connection gives the generic server-error toast, not a refusal's text.
    server.closeConnection("Sdkhome/forgetpassword");
    form.doCommit(any);
    ASSERT_TRUE(pumpUntil([&] { return toastIn(form) == "服务器错误"; }));

    advance(3);
    // a = 1: the toast shows, then the form leaves the card between 0.4 s and 0.6 s later and its
    // fields are emptied.
    server.reply("Sdkhome/forgetpassword", Value::dictionary({{"a", 1}, {"b", "修改成功"}}));
    form.doCommit(any);
    ASSERT_TRUE(pumpUntil([&] { return toastIn(form) == "修改成功"; }));
    // Still attached at 0.4 s, detached by 0.6 s.
    advance(0.4);
    EXPECT_TRUE(form.isDescendantOf(screen->loginView()));
    advance(0.2);
    EXPECT_FALSE(form.superview());
    EXPECT_EQ(form.numF().text(), "");
    EXPECT_EQ(form.pwdF().text(), "");
    EXPECT_EQ(form.codeF().text(), "");
    // The same form comes back.
    screen->pwdView().forgetPwd(any);
    EXPECT_EQ(screen->pwdView().forgetView(), &form);
}

TEST_F(LoginScreenTest, OneTapNameProposalAndPasswordEye) {
    // z = 0 takes the place of the fixture's successful name reply, so the name asked for while
    // opening is not written and the field stays empty.
    server.reply("login/oneRegister", Value::dictionary({{"z", 0}, {"b", "ignored"}}));
    open();
    ASSERT_TRUE(waitForRequest("login/oneRegister"));
    settle();
    EXPECT_EQ(lastSent("login/oneRegister")["z"], Value("a9"));
    EXPECT_EQ(screen->randomView().nameF().text(), "");
    DVRandomLoginView& page = screen->randomView();
    // The password field starts secure, and each showOrHidePwd call flips it.
    EXPECT_TRUE(page.pwdF().isSecureTextEntry());
    page.showOrHidePwd(page.eyeBtn());
    EXPECT_FALSE(page.pwdF().isSecureTextEntry());
    page.showOrHidePwd(page.eyeBtn());
    EXPECT_TRUE(page.pwdF().isSecureTextEntry());
}

// The proposed name is a text (or a number, read as its text); a name of another type is dropped as
// a lost reply is, never written into the field as the printout of a list.
TEST_F(LoginScreenTest, OneTapNameOfTheWrongTypeLeavesTheFieldEmpty) {
    // The first reply, to the request made while opening, fills nothing, so the name field changes
    // only in the loop's cases.
    server.reply("login/oneRegister", Value::dictionary({{"z", 0}}));
    open();
    ASSERT_TRUE(waitForRequest("login/oneRegister"));
    DVRandomLoginView& page = screen->randomView();
    const struct {
        Value name;
        const char* shown;
        // The refusal's log line, for a name that is refused.
        const char* refusal;
    } cases[] = {
        {Value("tv_a8k2m1"), "tv_a8k2m1", ""},
        {Value(20261215), "20261215", ""},
        {Value::array({"tv_a8k2m1"}), "", "the reply.b is an array, not a text"},
        {Value::dictionary({{"name", "tv"}}), "", "the reply.b is an object, not a text"},
        {Value(true), "", "the reply.b is a boolean, not a text"},
    };
    // Requests on this path so far: one from open(), plus one per case, which waitForRequest waits
    // for.
    std::size_t sent = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.description());
        // Emptied so a case expecting an empty field cannot pass on the previous case's name.
        page.nameF().setText("");
        server.reply("login/oneRegister", Value::dictionary({{"z", 1}, {"b", c.name}}));
        page.loadAccountName();
        ASSERT_TRUE(waitForRequest("login/oneRegister", ++sent));
        // A refused type leaves the field as it was, so the wait is on the refusal's log line; an
        // accepted name is waited for in the field.
        ASSERT_TRUE(
            pumpUntil([&] { return *c.refusal ? logged(c.refusal) : page.nameF().text() == c.shown; }));
        // After the replies settle, the field must still hold the expected text.
        settle();
        EXPECT_EQ(page.nameF().text(), c.shown);
    }
}

// Without an app id (no DV.plist) the one-tap page still asks for a name with an empty dictionary:
// the request was left no dictionary at all, which the JSON writer refused ("JSON序列化失败----
// Invalid top-level type in JSON write") and an empty body went out.
TEST_F(LoginScreenTest, OneTapNameRequestWithoutAnAppIdIsAnEmptyDictionary) {
    // The resource directory has no plist, and the app id is cleared as well, so the window opens
    // with no app id at all.
    oskit::AppPaths::setResourceDirectory(scratch / "bundle");  // no DV.plist there
    ShareVale::sharedInstance()->setAppID(Value());
    ASSERT_TRUE(ShareVale::sharedInstance()->appID().isAbsent());
    open();
    ASSERT_TRUE(waitForRequest("login/oneRegister"));
    settle();
    // The body must be a dictionary, and the JSON writer's failure text must not appear in the
    // log.
    EXPECT_TRUE(lastSent("login/oneRegister").isDictionary());
    EXPECT_FALSE(logged("JSON序列化失败"));
}
