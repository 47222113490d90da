/*
 * Phone page: a phone field and a code field, chained, with the SMS count-down button as the code
 * field's right view, plus the main button and agreement row from the page base. Login hands
 * (number, code) on only after the checks pass.
 */
#include "platform_sdk/views/DVPhoneLoginView.h"

#include "platform_sdk/views/DVSmsCode.h"
#include "platform_sdk/views/DVToast.h"

using namespace oskit::ui;

DVPhoneLoginView::DVPhoneLoginView() {
    m_phoneF = addField("请输入手机号", kFirstRowY, false);
    m_codeF = addField("请输入验证码", kSecondRowY, false);
    m_codeBtn = DVSmsCode::makeButton();
    m_codeBtn->addTarget(this, &DVPhoneLoginView::getCode, TouchUpInside);
    m_codeF->setRightView(m_codeBtn);
    chain(*m_phoneF, *m_codeF);
    addMainButton("登录", kMainButtonY, &DVPhoneLoginView::loginBtnClick);
    addProtocolRow(kProtocolRowY);
}

bool DVPhoneLoginView::isOK() {
    // The checks: agreement box ticked, a number of exactly 11 characters, and a non-empty code.
    return DVCheckFields(*this, {{protocolBtn().isSelected(), "请确认用户协议"},
                                 {length(*m_phoneF) == 11, "请检查手机号"},
                                 {length(*m_codeF) > 0, "输入验证码"}});
}

void DVPhoneLoginView::loginBtnClick(Control&) {
    // Ends editing first, so the keyboard is gone before any check message shows.
    endEditing();
    if (isOK()) {
        handOn(m_phoneF->text(), m_codeF->text());
    }
}

void DVPhoneLoginView::getCode(Control&) {
    // Only the length is checked here, not whether the characters are digits.
    if (length(*m_phoneF) != 11) {
        toast("请检查手机号");
        return;
    }
    DVSmsCode::request(*this, *m_codeBtn, m_phoneF->text(), "8");
}
