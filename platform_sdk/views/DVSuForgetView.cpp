/*
 * Builds the forgot-password form in code: phone, new password and SMS code fields stacked 52
 * points apart, a close button and a commit button. The code button asks for a reset code (type
 * "5") through DVSmsCode. Commit checks the fields, posts phone, code and password, always toasts
 * the reply's "b" and closes the form kCloseDelay later when "a" reports success. The form is its
 * fields' delegate, so Return moves from phone to password to code. Closing goes through
 * DVFormStyle::dismiss with the cover flag and the three fields.
 */
#include "platform_sdk/views/DVSuForgetView.h"

#include "oskit/text/TextLayout.h"
#include "oskit/ui/Label.h"
#include "oskit/ui/Window.h"
#include "platform_sdk/core/DVEndpoints.h"
#include "platform_sdk/core/DVReply.h"
#include "platform_sdk/core/NetWorkManager.h"
#include "platform_sdk/core/QZNMessage.h"
#include "platform_sdk/core/UIColorDVHex.h"
#include "platform_sdk/views/DVEyeButton.h"
#include "platform_sdk/views/DVFormStyle.h"
#include "platform_sdk/views/DVSmsCode.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

namespace {

Color forgetViewHex(const char* text) {
    return UIColorDVHex::colorWithHexString(text);
}

// Counts UTF-16 code units, so the 11 of a phone number means 11 units, not bytes.
std::size_t length(const TextField& field) {
    return oskit::text::utf16Length(field.text());
}

}  // namespace

DVSuForgetView::DVSuForgetView() : View(Rect(0, 0, kWidth, kHeight)) {
    setBackgroundColor(Color::white());
    auto title = std::make_shared<Label>(Rect(0, 16, kWidth, 24));
    title->setText("忘记密码");
    title->setFont(Font::boldSystem(17));
    title->setTextAlignment(TextAlignment::Center);
    addSubview(title);
    auto close = std::make_shared<Button>(Rect(kWidth - 44, 8, 36, 36));
    close->setTitle("×");
    close->setFont(Font::system(24));
    close->setTitleColor(forgetViewHex("#999999"));
    // doClose is overloaded, so the cast picks the Control& form that a target action needs.
    close->addTarget(this, static_cast<void (DVSuForgetView::*)(Control&)>(&DVSuForgetView::doClose),
                     TouchUpInside);
    addSubview(close);

    m_numF = addField("请输入手机号", 60, false);
    m_pwdF = addField("请输入新密码", 112, true);
    m_eyeBtn = DVEyeButton::make();
    m_eyeBtn->addTarget(this, &DVSuForgetView::showPwdOrHide, TouchUpInside);
    m_pwdF->setRightView(m_eyeBtn);
    m_codeF = addField("请输入验证码", 164, false);
    m_codeBtn = DVSmsCode::makeButton();
    m_codeBtn->addTarget(this, &DVSuForgetView::doSendCode, TouchUpInside);
    m_codeF->setRightView(m_codeBtn);

    auto commit = DVFormStyle::mainButton("确认修改", Rect(25, 232, kWidth - 50, 42));
    commit->addTarget(this, &DVSuForgetView::doCommit, TouchUpInside);
    addSubview(commit);
}

std::shared_ptr<TextField> DVSuForgetView::addField(const char* placeholder, double y, bool secure) {
    auto field = DVFormStyle::field(placeholder, Rect(25, y, kWidth - 50, 40), secure, this);
    addSubview(field);
    return field;
}

void DVSuForgetView::toast(const std::string& text) {
    QZNMessage::showMessage(text, *this);
}

bool DVSuForgetView::isOK() {
    // Checked in this order: phone exactly 11 units, password at least 6, code not empty.
    return DVCheckFields(*this, {{length(*m_numF) == 11, "请输入正确的手机号"},
                                 {length(*m_pwdF) >= 6, "密码不少于6位"},
                                 {length(*m_codeF) > 0, "请输入验证码"}});
}

void DVSuForgetView::doSendCode(Control&) {
    // Sends whatever the phone field holds; the 11-unit check runs only on commit.
    DVSmsCode::request(*this, *m_codeBtn, m_numF->text(), "5");
}

void DVSuForgetView::doCommit(Control&) {
    endEditing();
    if (!isOK()) {
        return;
    }
    oskit::Value request = oskit::Value::dictionary({});
    request.set("phone", oskit::Value(m_numF->text()));
    request.set("yzm", oskit::Value(m_codeF->text()));
    request.set("password", oskit::Value(m_pwdF->text()));
    // Weak holds let a closed form drop both the reply and the delayed close.
    std::weak_ptr<DVSuForgetView> weak = std::static_pointer_cast<DVSuForgetView>(shared_from_this());
    NetWorkManager::sharedInstance().PostCouponURL(
        DVPath::kForgetPassword, request,
        [weak](const oskit::Value& reply) {
            auto form = weak.lock();
            if (!form) {
                return;
            }
            DVToast(*form, DVReply::message(reply, "b"));
            if (DVReply::isSuccess(reply, "a")) {
                Window* window = form->window();
                // The delay runs on the run loop of the form's window, or on the main one when the
                // form has no window.
                oskit::RunLoop& loop = window ? window->runLoop() : oskit::RunLoop::main();
                loop.postDelayed(kCloseDelay, [weak] {
                    if (auto later = weak.lock()) {
                        later->doClose();
                    }
                });
            }
        },
        [weak](const oskit::net::HttpError&) {
            if (auto form = weak.lock()) {
                form->toast(DVReply::kServerErrorText);
            }
        });
}

void DVSuForgetView::showPwdOrHide(Control&) {
    DVEyeButton::toggle(*m_eyeBtn, *m_pwdF);
}

void DVSuForgetView::doClose() {
    // Holds the form while dismiss takes it from its superview, which may hold the last reference.
    auto keep = shared_from_this();
    DVFormStyle::dismiss(*this, m_isShowCover, {m_numF.get(), m_pwdF.get(), m_codeF.get()});
}

bool DVSuForgetView::textFieldShouldReturn(TextField& field) {
    // Return on the code field only ends editing.
    field.resignFirstResponder();
    if (&field == m_numF.get()) {
        m_pwdF->becomeFirstResponder();
    } else if (&field == m_pwdF.get()) {
        m_codeF->becomeFirstResponder();
    }
    return true;
}
